/*
 * Looks up a module's entry points by name once the base class has loaded the file, and keeps each
 * as a typed function pointer.
 */
#include "standin/far2l/loaded_module.h"

namespace standin_far2l {

LoadedModule::LoadedModule(const std::string& fileName) : ModuleLibrary(fileName) {
  // Nothing checks these casts: each type must match the export named beside it.
  SetStartupInfoW =
      reinterpret_cast<far2l::SetStartupInfoWFunction>(Find("SetStartupInfoW"));
  GetPluginInfoW =
      reinterpret_cast<far2l::GetPluginInfoWFunction>(Find("GetPluginInfoW"));
  ConfigureW = reinterpret_cast<far2l::ConfigureWFunction>(Find("ConfigureW"));
  OpenPluginW = reinterpret_cast<far2l::OpenPluginWFunction>(Find("OpenPluginW"));
  ProcessEditorInputW =
      reinterpret_cast<far2l::ProcessEditorInputWFunction>(Find("ProcessEditorInputW"));
  GetMinFarVersionW =
      reinterpret_cast<far2l::GetMinFarVersionWFunction>(Find("GetMinFarVersionW"));
}

}  // namespace standin_far2l
