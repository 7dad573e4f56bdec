/*
 * Wraps one loaded module for both platforms. The constructor either sets the handle and then the
 * path, or leaves the handle null and records an error; lookups and the destructor test that
 * handle first. Addresses from Find are usable only while the object lives.
 */
#include "standin/common/module_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace standin {

ModuleLibrary::ModuleLibrary(const std::string& fileName) {
#ifdef _WIN32
  HMODULE module = LoadLibraryA(fileName.c_str());
  if (module == nullptr) {
    error_ = "cannot load " + fileName + ": error " + std::to_string(GetLastError());
    return;
  }
  handle_ = module;
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, sizeof path);
  path_ = path;
#else
  handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = "cannot load " + fileName + ": " + (why != nullptr ? why : "?");
    return;
  }
  link_map* map = nullptr;
  // If this query fails the module still counts as loaded; the path stays empty and Folder() gives
  // ".".
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) path_ = map->l_name;
#endif
}

ModuleLibrary::~ModuleLibrary() {
  if (handle_ == nullptr) return;
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

void* ModuleLibrary::Find(const char* name, bool required) {
  if (handle_ == nullptr) return nullptr;
#ifdef _WIN32
  void* entry = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  void* entry = dlsym(handle_, name);
#endif
  // Only the first error is kept, so later misses do not replace it. A missing optional entry
  // leaves IsLoaded() unchanged.
  if (entry == nullptr && required && error_.empty())
    error_ = std::string("the module has no entry point ") + name;
  return entry;
}

std::string ModuleLibrary::Folder() const {
  const std::size_t slash = path_.find_last_of("/\\");
  return slash == std::string::npos ? "." : path_.substr(0, slash);
}

}  // namespace standin
