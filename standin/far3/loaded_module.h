// An interface-3 module loaded the way the host loads it: by file name, its
// entry points looked up by their plain names.
#pragma once

#include <string>

#include "abi/far3.h"

namespace standin3 {

class LoadedModule3 {
 public:
  // Loads `fileName` through the system's search (the program's folder
  // first).
  explicit LoadedModule3(const std::string& fileName = "dentaro.dll");
  ~LoadedModule3();  // unloads it
  LoadedModule3(const LoadedModule3&) = delete;
  LoadedModule3& operator=(const LoadedModule3&) = delete;

  // True when the module was loaded and has every required entry point.
  bool IsLoaded() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // The full path of the loaded file, and the folder it lies in.
  const std::wstring& Path() const { return path_; }
  std::wstring Folder() const;

  far3::GetGlobalInfoWFunction GetGlobalInfoW = nullptr;
  far3::SetStartupInfoWFunction SetStartupInfoW = nullptr;
  far3::GetPluginInfoWFunction GetPluginInfoW = nullptr;
  far3::ConfigureWFunction ConfigureW = nullptr;
  far3::ProcessEditorInputWFunction ProcessEditorInputW = nullptr;
  // Optional: null when the module does not export it.
  void* ExitFARW = nullptr;

 private:
  void* Find(const char* name, bool required = true);

  HMODULE handle_ = nullptr;
  std::wstring path_;
  std::string error_;
};

}  // namespace standin3
