#include "standin/far3/loaded_module.h"

namespace standin3 {

LoadedModule3::LoadedModule3(const std::string& fileName) {
  handle_ = LoadLibraryA(fileName.c_str());
  if (handle_ == nullptr) {
    error_ = "cannot load " + fileName + ": error " + std::to_string(GetLastError());
    return;
  }
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(handle_, path, MAX_PATH);
  path_ = path;
  GetGlobalInfoW = reinterpret_cast<far3::GetGlobalInfoWFunction>(Find("GetGlobalInfoW"));
  SetStartupInfoW = reinterpret_cast<far3::SetStartupInfoWFunction>(Find("SetStartupInfoW"));
  GetPluginInfoW = reinterpret_cast<far3::GetPluginInfoWFunction>(Find("GetPluginInfoW"));
  ConfigureW = reinterpret_cast<far3::ConfigureWFunction>(Find("ConfigureW"));
  ProcessEditorInputW =
      reinterpret_cast<far3::ProcessEditorInputWFunction>(Find("ProcessEditorInputW"));
  ExitFARW = Find("ExitFARW", false);
}

LoadedModule3::~LoadedModule3() {
  if (handle_ != nullptr) FreeLibrary(handle_);
}

std::wstring LoadedModule3::Folder() const {
  const std::size_t slash = path_.find_last_of(L"/\\");
  return slash == std::wstring::npos ? L"." : path_.substr(0, slash);
}

void* LoadedModule3::Find(const char* name, bool required) {
  void* entry = reinterpret_cast<void*>(GetProcAddress(handle_, name));
  if (entry == nullptr && required && error_.empty())
    error_ = std::string("the module has no entry point ") + name;
  return entry;
}

}  // namespace standin3
