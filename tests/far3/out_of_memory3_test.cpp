// When memory runs out, the interface-3 module leaves the editor as it was
// and hands the key back to it. The module's own calls of malloc are sent to
// a stand-in that fails, through the module's import address table.
#include <string>
#include <vector>

#include "standin/far170/import_table.h"
#include "tests/far3/far3_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Sends the module's calls of `function` to `replacement` while it lives.
// Applied() is false when the module imports no such function.
class ImportPatch {
 public:
  ImportPatch(HMODULE module, const char* function, void* replacement)
      : entry_(standin::ImportEntry(module, function)) {
    if (entry_ != nullptr)
      original_ = standin::SetImportEntry(entry_, reinterpret_cast<ULONG_PTR>(replacement));
  }
  ~ImportPatch() {
    if (entry_ != nullptr) standin::SetImportEntry(entry_, original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  bool Applied() const { return entry_ != nullptr; }

 private:
  ULONG_PTR* entry_;
  ULONG_PTR original_ = 0;
};

int allocationsLeft = 0;  // malloc calls that still succeed

void* __cdecl RationedMalloc(std::size_t size) {
  if (allocationsLeft == 0) return nullptr;
  --allocationsLeft;
  return std::malloc(size);
}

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
  ImportPatch patch(static_cast<HMODULE>(module_.Handle()), "malloc",
                    reinterpret_cast<void*>(&RationedMalloc));
  ASSERT_TRUE(patch.Applied());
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
