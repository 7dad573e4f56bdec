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

#include "standin/common/import_table.h"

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

// Points the module's entry for `function` at `replacement`, keeping the
// original in `original`; an entry patched before (the same module watched
// twice) is left as it is. False when the module does not import it.
template <class Function>
bool Patch(HMODULE module, const char* function, Function replacement, Function* original) {
  ULONG_PTR* entry = standin::ImportEntry(module, function);
  if (entry == nullptr) return false;
  if (*entry == reinterpret_cast<ULONG_PTR>(replacement)) return true;
  *original = reinterpret_cast<Function>(
      standin::SetImportEntry(entry, reinterpret_cast<ULONG_PTR>(replacement)));
  return true;
}

}  // namespace

namespace bench {

bool WatchAllocations(const std::string& fileName) {
  HMODULE module = GetModuleHandleA(fileName.c_str());
  if (module == nullptr) return false;
  const bool watchesMalloc = Patch(module, "malloc", &CountedMalloc, &realMalloc);
  const bool watchesCalloc = Patch(module, "calloc", &CountedCalloc, &realCalloc);
  const bool watchesRealloc = Patch(module, "realloc", &CountedRealloc, &realRealloc);
  return watchesMalloc || watchesCalloc || watchesRealloc;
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
