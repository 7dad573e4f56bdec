// The fault hook of faults.h: RegCreateKeyA ("open"), RegQueryValueExA
// ("query") and RegSetValueExA ("set") of the test program, in front of the
// library's, which they find with dlsym(RTLD_NEXT).
#include "standin/registry/faults.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace {

std::atomic<LONG> open_fails{ERROR_SUCCESS};
std::atomic<LONG> query_fails{ERROR_SUCCESS};
std::atomic<LONG> set_fails{ERROR_SUCCESS};

// The library's function of this name, the next one after the program's.
template <typename Function>
Function* next(const char* name) {
  void* const found = ::dlsym(RTLD_NEXT, name);
  if (found == nullptr) std::abort();  // the program does not link the library
  return reinterpret_cast<Function*>(found);
}

}  // namespace

void StandinRegistryFail(const char* Operation, LONG Code) noexcept {
  if (Operation == nullptr) return;
  const std::string_view operation = Operation;
  if (operation == "open") open_fails = Code;
  if (operation == "query") query_fails = Code;
  if (operation == "set") set_fails = Code;
}

STANDIN_REGISTRY_API LONG RegCreateKeyA(HKEY Key, const char* SubKey, HKEY* Result) noexcept {
  if (const LONG code = open_fails; code != ERROR_SUCCESS) return code;
  static auto* const library = next<decltype(RegCreateKeyA)>("RegCreateKeyA");
  return library(Key, SubKey, Result);
}

STANDIN_REGISTRY_API LONG RegQueryValueExA(HKEY Key, const char* ValueName, DWORD* Reserved,
                                           DWORD* Type, BYTE* Data, DWORD* DataSize) noexcept {
  if (const LONG code = query_fails; code != ERROR_SUCCESS) return code;
  static auto* const library = next<decltype(RegQueryValueExA)>("RegQueryValueExA");
  return library(Key, ValueName, Reserved, Type, Data, DataSize);
}

STANDIN_REGISTRY_API LONG RegSetValueExA(HKEY Key, const char* ValueName, DWORD Reserved,
                                         DWORD Type, const BYTE* Data, DWORD DataSize) noexcept {
  if (const LONG code = set_fails; code != ERROR_SUCCESS) return code;
  static auto* const library = next<decltype(RegSetValueExA)>("RegSetValueExA");
  return library(Key, ValueName, Reserved, Type, Data, DataSize);
}
