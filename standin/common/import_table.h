// The import address table of a loaded Windows module: the entries through
// which it calls the functions it imports. A test or a benchmark points one
// at a function of its own to watch or ration what that module alone calls.
#pragma once

#include <windows.h>

#include <cstring>

namespace standin {

// The entry through which `module` calls `function`, imported by name from
// any DLL; null when it imports no function of that name.
inline ULONG_PTR* ImportEntry(HMODULE module, const char* function) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return nullptr;
  for (auto* import =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       import->Name != 0; ++import) {
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* entries = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++entries) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name = reinterpret_cast<const char*>(
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
      if (std::strcmp(name, function) == 0)
        return reinterpret_cast<ULONG_PTR*>(&entries->u1.Function);
    }
  }
  return nullptr;
}

// Points `entry` at `value`; returns what it pointed at before.
inline ULONG_PTR SetImportEntry(ULONG_PTR* entry, ULONG_PTR value) {
  DWORD protection;
  VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
  const ULONG_PTR before = *entry;
  *entry = value;
  VirtualProtect(entry, sizeof *entry, protection, &protection);
  return before;
}

}  // namespace standin
