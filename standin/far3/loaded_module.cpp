#include "standin/far3/loaded_module.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <link.h>
#endif

#include "standin/far3/host.h"

namespace standin3 {

LoadedModule3::LoadedModule3(const std::string& fileName) {
#ifdef _WIN32
  HMODULE module = LoadLibraryA(fileName.c_str());
  if (module == nullptr) {
    error_ = "cannot load " + fileName + ": error " + std::to_string(GetLastError());
    return;
  }
  handle_ = module;
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  for (const wchar_t* unit = path; *unit != L'\0'; ++unit) path_ += static_cast<char16_t>(*unit);
  char narrow[MAX_PATH] = {};
  GetModuleFileNameA(module, narrow, MAX_PATH);
  filePath_ = narrow;
#else
  handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    error_ = "cannot load " + fileName + ": " + dlerror();
    return;
  }
  link_map* map = nullptr;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) filePath_ = map->l_name;
  path_ = FromUtf8(filePath_);
#endif
  GetGlobalInfoW = reinterpret_cast<far3::GetGlobalInfoWFunction>(Find("GetGlobalInfoW"));
  SetStartupInfoW = reinterpret_cast<far3::SetStartupInfoWFunction>(Find("SetStartupInfoW"));
  GetPluginInfoW = reinterpret_cast<far3::GetPluginInfoWFunction>(Find("GetPluginInfoW"));
  ConfigureW = reinterpret_cast<far3::ConfigureWFunction>(Find("ConfigureW"));
  ProcessEditorInputW =
      reinterpret_cast<far3::ProcessEditorInputWFunction>(Find("ProcessEditorInputW"));
  ExitFARW = Find("ExitFARW", false);
}

LoadedModule3::~LoadedModule3() {
  if (handle_ == nullptr) return;
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

std::string LoadedModule3::Folder() const {
  const std::size_t slash = filePath_.find_last_of("/\\");
  return slash == std::string::npos ? "." : filePath_.substr(0, slash);
}

void* LoadedModule3::Find(const char* name, bool required) {
#ifdef _WIN32
  void* entry = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  void* entry = dlsym(handle_, name);
#endif
  if (entry == nullptr && required && error_.empty())
    error_ = std::string("the module has no entry point ") + name;
  return entry;
}

}  // namespace standin3
