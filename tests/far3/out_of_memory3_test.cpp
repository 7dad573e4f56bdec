// When memory runs out, the interface-3 module leaves the editor as it was
// and hands the key back to it. The module's own calls of malloc are sent to
// a stand-in that fails, by rewriting the module's import address table.
#include <cstring>
#include <string>
#include <vector>

#include "tests/far3/far3_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Sends the module's imports of `function` from `dll` to `replacement` while
// it lives. Applied() is false when the module imports no such function.
class ImportPatch {
 public:
  ImportPatch(HMODULE module, const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
      if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) continue;
      auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
          base + descriptor->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
        slot_ = reinterpret_cast<void**>(&slots->u1.Function);
        original_ = *slot_;
        Write(replacement);
        return;
      }
    }
  }
  ~ImportPatch() {
    if (slot_ != nullptr) Write(original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  bool Applied() const { return slot_ != nullptr; }

 private:
  void Write(void* value) {
    DWORD protection;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
  }

  void** slot_ = nullptr;
  void* original_ = nullptr;
};

int allocationsLeft = 0;  // malloc calls that still succeed

void* __cdecl RationedMalloc(std::size_t size) {
  if (allocationsLeft == 0) return nullptr;
  --allocationsLeft;
  return std::malloc(size);
}

struct MemoryCase {
  const char* name;
  std::vector<std::wstring> lines;
  std::intptr_t line, position;
  int allocations;  // malloc calls that succeed
  Calls calls;
};

const MemoryCase kCases[] = {
    {"no memory to keep the cursor's line", {L"x", L"    y"}, 1, 4, 0,
     {"GETINFO", "GETSTRING -1"}},
    {"no memory for the new line", {L"x", L"    y"}, 1, 4, 1,
     {"GETINFO", "GETSTRING -1", "GETSTRING 0", "REALTOTAB 0 0"}},
    {"no memory for the new line of a blank line", {L"  x", L"      "}, 1, 6, 0,
     {"GETINFO", "GETSTRING -1", "GETSTRING 0", "REALTOTAB 0 2"}},
};

TEST_F(Far3Test, OutOfMemoryLeavesTheEditorAlone) {
  StartWithCopySpaces(true);
  ImportPatch patch(GetModuleHandleW(module_.Path().c_str()), "msvcrt.dll", "malloc",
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
  Edit({L"x", L"    y"}, 1, 4);
  allocationsLeft = 2;
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[1].text, L"y");
  EXPECT_EQ(allocationsLeft, 0) << "two allocations per handled event";
}

}  // namespace
