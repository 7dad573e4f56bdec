// A far2l wide-interface module loaded the way far2l loads it: dlopen by its
// file name, its entry points looked up by their plain names.
#pragma once

#include <string>

#include "abi/far2l.h"
#include "standin/common/module_library.h"

namespace standin_far2l {

class LoadedModule : public standin::ModuleLibrary {
 public:
  // Loads `fileName` through the dynamic loader's search (for the tests:
  // the program's own folder, through its $ORIGIN run path). Every symbol is
  // bound at once, so a module that needs one far2l does not give fails here.
  // It is unloaded with this object.
  explicit LoadedModule(const std::string& fileName = "dentaro.far-plug-wide");
  // IsLoaded(): loaded, with every entry point. Path(), Folder(): the
  // loaded file's full path and the folder it lies in.

  far2l::SetStartupInfoWFunction SetStartupInfoW = nullptr;
  far2l::GetPluginInfoWFunction GetPluginInfoW = nullptr;
  far2l::ConfigureWFunction ConfigureW = nullptr;
  far2l::OpenPluginWFunction OpenPluginW = nullptr;
  far2l::ProcessEditorInputWFunction ProcessEditorInputW = nullptr;
  far2l::GetMinFarVersionWFunction GetMinFarVersionW = nullptr;
};

}  // namespace standin_far2l
