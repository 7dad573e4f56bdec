// The fault hook of faults.h: RegCreateKeyA ("open"), RegQueryValueExA
// ("query") and RegSetValueExA ("set") of the test program, in front of the
// library's, which they find with dlsym(RTLD_NEXT).
#include "standin/registry/faults.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace {

std::atomic<LONG> openFails{ERROR_SUCCESS};
std::atomic<LONG> queryFails{ERROR_SUCCESS};
std::atomic<LONG> setFails{ERROR_SUCCESS};

// The library's function of this name, the next one after the program's.
template <typename Function>
Function* Next(const char* name) {
  void* const found = ::dlsym(RTLD_NEXT, name);
  if (found == nullptr) std::abort();  // the program does not link the library
  return reinterpret_cast<Function*>(found);
}

}  // namespace

void StandinRegistryFail(const char* Operation, LONG Code) noexcept {
  if (Operation == nullptr) return;
  const std::string_view operation = Operation;
  if (operation == "open") openFails = Code;
  if (operation == "query") queryFails = Code;
  if (operation == "set") setFails = Code;
}

STANDIN_REGISTRY_API LONG RegCreateKeyA(HKEY Key, const char* SubKey, HKEY* Result) noexcept {
  if (const LONG code = openFails; code != ERROR_SUCCESS) return code;
  static auto* const library = Next<decltype(RegCreateKeyA)>("RegCreateKeyA");
  return library(Key, SubKey, Result);
}

STANDIN_REGISTRY_API LONG RegQueryValueExA(HKEY Key, const char* ValueName, DWORD* Reserved,
                                           DWORD* Type, BYTE* Data, DWORD* DataSize) noexcept {
  if (const LONG code = queryFails; code != ERROR_SUCCESS) return code;
  static auto* const library = Next<decltype(RegQueryValueExA)>("RegQueryValueExA");
  return library(Key, ValueName, Reserved, Type, Data, DataSize);
}

STANDIN_REGISTRY_API LONG RegSetValueExA(HKEY Key, const char* ValueName, DWORD Reserved,
                                         DWORD Type, const BYTE* Data, DWORD DataSize) noexcept {
  if (const LONG code = setFails; code != ERROR_SUCCESS) return code;
  static auto* const library = Next<decltype(RegSetValueExA)>("RegSetValueExA");
  return library(Key, ValueName, Reserved, Type, Data, DataSize);
}
