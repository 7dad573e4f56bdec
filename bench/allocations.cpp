// Counting the allocations a module makes; see harness.h.
#include <cstddef>
#include <cstdlib>
#include <string>

#include "bench/harness.h"

namespace {
bool counting = false;
long long allocations = 0;
}  // namespace

namespace bench {
void SetCounting(bool on) { counting = on; }
long long Allocations() { return allocations; }
}  // namespace bench

#ifdef _WIN32
#include <windows.h>

#include <cstring>

namespace {

void* (*realMalloc)(std::size_t) = nullptr;
void* (*realCalloc)(std::size_t, std::size_t) = nullptr;
void* (*realRealloc)(void*, std::size_t) = nullptr;

void* __cdecl CountedMalloc(std::size_t size) {
  if (counting) ++allocations;
  return realMalloc(size);
}
void* __cdecl CountedCalloc(std::size_t count, std::size_t size) {
  if (counting) ++allocations;
  return realCalloc(count, size);
}
void* __cdecl CountedRealloc(void* block, std::size_t size) {
  if (counting) ++allocations;
  return realRealloc(block, size);
}

// Points one import address table entry at `replacement`, keeping the
// original in `original`; an entry patched before (the same module watched
// twice) is left as it is.
template <class Function>
void Patch(ULONG_PTR* entry, Function replacement, Function* original) {
  if (*entry == reinterpret_cast<ULONG_PTR>(replacement)) return;
  DWORD protection;
  VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
  *original = reinterpret_cast<Function>(*entry);
  *entry = reinterpret_cast<ULONG_PTR>(replacement);
  VirtualProtect(entry, sizeof *entry, protection, &protection);
}

}  // namespace

namespace bench {

bool WatchAllocations(const std::string& fileName) {
  HMODULE module = GetModuleHandleA(fileName.c_str());
  if (module == nullptr) return false;
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return false;
  int patched = 0;
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       import->Name != 0; ++import) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* entries = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++entries) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name = reinterpret_cast<const char*>(
          reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
      ULONG_PTR* entry = reinterpret_cast<ULONG_PTR*>(&entries->u1.Function);
      if (std::strcmp(name, "malloc") == 0) {
        Patch(entry, &CountedMalloc, &realMalloc);
        ++patched;
      } else if (std::strcmp(name, "calloc") == 0) {
        Patch(entry, &CountedCalloc, &realCalloc);
        ++patched;
      } else if (std::strcmp(name, "realloc") == 0) {
        Patch(entry, &CountedRealloc, &realRealloc);
        ++patched;
      }
    }
  }
  return patched > 0;
}

}  // namespace bench

#else

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

extern "C" void* malloc(std::size_t size) {
  if (counting) ++allocations;
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
  if (counting) ++allocations;
  return __libc_realloc(block, size);
}

namespace bench {
bool WatchAllocations(const std::string&) { return true; }
}  // namespace bench

#endif
