#include "standin/far170/loaded_module.h"

namespace standin {

LoadedModule::LoadedModule(const std::string& fileName) : ModuleLibrary(fileName) {
  SetStartupInfo = reinterpret_cast<SetStartupInfoFunction>(Find("SetStartupInfo"));
  GetPluginInfo = reinterpret_cast<GetPluginInfoFunction>(Find("GetPluginInfo"));
  Configure = reinterpret_cast<ConfigureFunction>(Find("Configure"));
  ProcessEditorInput =
      reinterpret_cast<ProcessEditorInputFunction>(Find("ProcessEditorInput"));
}

}  // namespace standin
