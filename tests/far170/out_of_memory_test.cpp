// When memory runs out the module leaves the editor and the registry alone.
// This test program takes over malloc and realloc, which every module it
// loads then calls, and fails the calls made from the module's own code.
#include <dlfcn.h>

#include <cstddef>
#include <cstring>

#include "tests/far170/module_fixture.h"

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

namespace {

bool moduleMemoryFails = false;
int moduleAllocationsLeft = 0;  // while failing, the calls that still succeed

// Whether a call of the module's is to fail.
bool Fails() {
  if (!moduleMemoryFails) return false;
  if (moduleAllocationsLeft == 0) return true;
  --moduleAllocationsLeft;
  return false;
}

bool CalledFromModule(void* returnAddress) {
  Dl_info info;
  return dladdr(returnAddress, &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, standin_far170::kModuleFileName) != nullptr;
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (CalledFromModule(__builtin_return_address(0)) && Fails()) return nullptr;
  return __libc_malloc(size);
}

extern "C" void* realloc(void* block, std::size_t size) {
  if (CalledFromModule(__builtin_return_address(0)) && Fails()) return nullptr;
  return __libc_realloc(block, size);
}

namespace {

// Makes the module's allocations fail while it lives, after the first
// `succeeding` of them.
struct NoMemory {
  explicit NoMemory(int succeeding = 0) {
    moduleMemoryFails = true;
    moduleAllocationsLeft = succeeding;
  }
  ~NoMemory() { moduleMemoryFails = false; }
};

TEST_F(ModuleTest, WithoutMemoryBackSpaceIsTheEditorsOwn) {
  StartWithCopySpaces(true);
  struct Document {
    const char* name;
    std::vector<std::string> lines;
    int position;   // of the cursor, on line 1
    int succeeding;  // allocations that succeed before the failing one
  };
  const Document documents[] = {
      {"the copy of the line's text", {"  a", "\t\tb"}, 2, 0},
      {"the new line after the copy", {"  a", "\t\tb"}, 2, 1},
      {"the new line of blanks", {"  a", "    "}, 4, 0},
  };
  for (const auto& [name, lines, position, succeeding] : documents) {
    SCOPED_TRACE(name);
    Edit(lines, 1, position);
    {
      NoMemory noMemory(succeeding);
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
