// When memory runs out, the interface-3 module leaves the editor as it was
// and hands the key back to it. The module's own calls of malloc are sent to
// a stand-in that fails after a given number: under Windows through the
// DLL's import address table; natively this program takes over malloc,
// which the module then calls, and rations the calls made from the module.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include "standin/common/import_table.h"
#else
#include <dlfcn.h>
#endif
#include "tests/far3/module_fixture.h"

namespace {

using Calls = std::vector<std::string>;

int allocationsLeft = 0;  // the module's malloc calls that still succeed

}  // namespace

#ifdef _WIN32
namespace {

void* __cdecl RationedMalloc(std::size_t size) {
  if (allocationsLeft == 0) return nullptr;
  --allocationsLeft;
  return std::malloc(size);
}

// Rations the module's calls of malloc while it lives. Applied() is false
// when the module imports no malloc.
class Rationing {
 public:
  explicit Rationing(const standin_far3::LoadedModule& module)
      : entry_(standin::ImportEntry(static_cast<HMODULE>(module.Handle()), "malloc")) {
    if (entry_ != nullptr)
      original_ = standin::SetImportEntry(entry_, reinterpret_cast<ULONG_PTR>(&RationedMalloc));
  }
  ~Rationing() {
    if (entry_ != nullptr) standin::SetImportEntry(entry_, original_);
  }
  Rationing(const Rationing&) = delete;
  Rationing& operator=(const Rationing&) = delete;

  bool Applied() const { return entry_ != nullptr; }

 private:
  ULONG_PTR* entry_;
  ULONG_PTR original_ = 0;
};

}  // namespace
#else
extern "C" void* __libc_malloc(std::size_t size);

namespace {

bool rationing = false;

// Whether the code at `address` is the module's: the file it lies in is
// named as the module's.
bool InModule(void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  const char* slash = std::strrchr(info.dli_fname, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : info.dli_fname, standin_far3::kModuleFile) == 0;
}

class Rationing {
 public:
  explicit Rationing(const standin_far3::LoadedModule&) { rationing = true; }
  ~Rationing() { rationing = false; }
  Rationing(const Rationing&) = delete;
  Rationing& operator=(const Rationing&) = delete;

  bool Applied() const { return true; }
};

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (rationing && InModule(__builtin_return_address(0))) {
    if (allocationsLeft == 0) return nullptr;
    --allocationsLeft;
  }
  return __libc_malloc(size);
}
#endif

namespace {

struct MemoryCase {
  const char* name;
  std::vector<std::u16string> lines;
  std::intptr_t line, position;
  int allocations;  // malloc calls that succeed
  Calls calls;
};

const MemoryCase kCases[] = {
    {"no memory to keep the cursor's line", {u"x", u"    y"}, 1, 4, 0,
     {"GETINFO", "GETSTRING -1"}},
    {"no memory for the new line", {u"x", u"    y"}, 1, 4, 1,
     {"GETINFO", "GETSTRING -1", "GETSTRING 0", "REALTOTAB 0 0"}},
    {"no memory for the new line of a blank line", {u"  x", u"      "}, 1, 6, 0,
     {"GETINFO", "GETSTRING -1", "GETSTRING 0", "REALTOTAB 0 2"}},
};

TEST_F(Far3Test, OutOfMemoryLeavesTheEditorAlone) {
  StartWithCopySpaces(true);
  Rationing rationing(module_);
  ASSERT_TRUE(rationing.Applied());
  for (const MemoryCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Edit(c.lines, c.line, c.position);
    allocationsLeft = c.allocations;
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(editor_.Texts(), c.lines);
    EXPECT_EQ(editor_.cursorPosition, c.position);
    EXPECT_EQ(host_.CallLog(), c.calls);
  }
  // With memory again, the same key is handled.
  Edit({u"x", u"    y"}, 1, 4);
  allocationsLeft = 2;
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[1].text, u"y");
  EXPECT_EQ(allocationsLeft, 0) << "two allocations per handled event";
}

}  // namespace
