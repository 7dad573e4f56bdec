// A far2l wide-interface module loaded the way far2l loads it: dlopen by its
// file name, its entry points looked up by their plain names.
#pragma once

#include <string>

#include "abi/far2l.h"

namespace standin_far2l {

class LoadedModule {
 public:
  // Loads `fileName` through the dynamic loader's search (for the tests:
  // the program's own folder, through its $ORIGIN run path). Every symbol is
  // bound at once, so a module that needs one far2l does not give fails here.
  explicit LoadedModule(const std::string& fileName = "dentaro.far-plug-wide");
  ~LoadedModule();  // unloads it
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // True when the module was loaded and has every required entry point.
  bool IsLoaded() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // The full path of the loaded file, and the folder it lies in.
  const std::string& Path() const { return path_; }
  std::string Folder() const;

  far2l::SetStartupInfoWFunction SetStartupInfoW = nullptr;
  far2l::GetPluginInfoWFunction GetPluginInfoW = nullptr;
  far2l::ConfigureWFunction ConfigureW = nullptr;
  far2l::ProcessEditorInputWFunction ProcessEditorInputW = nullptr;
  far2l::GetMinFarVersionWFunction GetMinFarVersionW = nullptr;

 private:
  void* Find(const char* name);

  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace standin_far2l
