#include "standin/far2l/loaded_module.h"

#include <dlfcn.h>

namespace standin_far2l {

LoadedModule::LoadedModule(const std::string& fileName) {
  handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = "cannot load " + fileName + ": " + (why != nullptr ? why : "?");
    return;
  }
  SetStartupInfoW = reinterpret_cast<far2l::SetStartupInfoWFunction>(Find("SetStartupInfoW"));
  GetPluginInfoW = reinterpret_cast<far2l::GetPluginInfoWFunction>(Find("GetPluginInfoW"));
  ConfigureW = reinterpret_cast<far2l::ConfigureWFunction>(Find("ConfigureW"));
  ProcessEditorInputW =
      reinterpret_cast<far2l::ProcessEditorInputWFunction>(Find("ProcessEditorInputW"));
  GetMinFarVersionW =
      reinterpret_cast<far2l::GetMinFarVersionWFunction>(Find("GetMinFarVersionW"));
  Dl_info info{};
  if (SetStartupInfoW != nullptr &&
      dladdr(reinterpret_cast<void*>(SetStartupInfoW), &info) != 0 && info.dli_fname != nullptr)
    path_ = info.dli_fname;
}

LoadedModule::~LoadedModule() {
  if (handle_ != nullptr) dlclose(handle_);
}

std::string LoadedModule::Folder() const {
  const std::size_t slash = path_.find_last_of('/');
  return slash == std::string::npos ? "." : path_.substr(0, slash);
}

void* LoadedModule::Find(const char* name) {
  void* entry = dlsym(handle_, name);
  if (entry == nullptr && error_.empty())
    error_ = std::string("the module has no entry point ") + name;
  return entry;
}

}  // namespace standin_far2l
