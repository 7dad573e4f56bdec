// When memory runs out the module leaves the editor and the registry alone.
// This test program takes over malloc and realloc, which every module it
// loads then calls, and fails the calls made from the module's own code.
#include <dlfcn.h>

#include <cstddef>
#include <cstring>

#include "tests/module_fixture.h"

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

namespace {

bool moduleMemoryFails = false;

bool CalledFromModule(void* returnAddress) {
  Dl_info info;
  return dladdr(returnAddress, &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, standin::kModuleFileName) != nullptr;
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (moduleMemoryFails && CalledFromModule(__builtin_return_address(0)))
    return nullptr;
  return __libc_malloc(size);
}

extern "C" void* realloc(void* block, std::size_t size) {
  if (moduleMemoryFails && CalledFromModule(__builtin_return_address(0)))
    return nullptr;
  return __libc_realloc(block, size);
}

namespace {

// Makes the module's allocations fail while it lives.
struct NoMemory {
  NoMemory() { moduleMemoryFails = true; }
  ~NoMemory() { moduleMemoryFails = false; }
};

TEST_F(ModuleTest, WithoutMemoryBackSpaceIsTheEditorsOwn) {
  StartWithCopySpaces(true);
  struct Document {
    std::vector<std::string> lines;
    int position;  // of the cursor, on line 1
  };
  const Document documents[] = {
      {{"  a", "\t\tb"}, 2},  // the line's own text is to be copied
      {{"  a", "    "}, 4},   // the indentation is to be copied
  };
  for (const auto& [lines, position] : documents) {
    Edit(lines, 1, position);
    {
      NoMemory noMemory;
      EXPECT_EQ(PressBackSpace(), 0);
    }
    EXPECT_EQ(editor_.Lines(), lines);
    for (const std::string& call : host_.CallLog())
      EXPECT_EQ(call.rfind("SET", 0), std::string::npos) << call;
  }
}

TEST_F(ModuleTest, WithoutMemoryForTheKeyPathNothingIsStored) {
  {
    NoMemory noMemory;
    Start();
  }
  EXPECT_FALSE(StoredCopySpaces().has_value());
  // Nor anywhere else: HKEY_CURRENT_USER itself has no such value.
  EXPECT_FALSE(testing_registry::Read("", "CopySpaces").has_value());
}

}  // namespace
