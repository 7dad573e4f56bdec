/*
 * Lets the base class load the module first, then casts each address that Find returns to its
 * function type, ready for calls through the members.
 */
#include "standin/far170/loaded_module.h"

namespace standin_far170 {

LoadedModule::LoadedModule(const std::string& fileName) : standin::ModuleLibrary(fileName) {
  SetStartupInfo = reinterpret_cast<SetStartupInfoFunction>(Find("SetStartupInfo"));
  GetPluginInfo = reinterpret_cast<GetPluginInfoFunction>(Find("GetPluginInfo"));
  Configure = reinterpret_cast<ConfigureFunction>(Find("Configure"));
  ProcessEditorInput =
      reinterpret_cast<ProcessEditorInputFunction>(Find("ProcessEditorInput"));
}

}  // namespace standin_far170
