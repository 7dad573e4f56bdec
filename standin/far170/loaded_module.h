// A plugin module loaded the way the host loads it: by file name, with its
// four entry points looked up by their plain names.
#pragma once

#include <string>

#include "abi/far170.h"
#include "standin/common/module_library.h"

namespace standin_far170 {

// The module's file name on this platform.
#ifdef _WIN32
inline constexpr const char* kModuleFileName = "dentaro.dll";
#else
inline constexpr const char* kModuleFileName = "libdentaro.so";
#endif

class LoadedModule : public standin::ModuleLibrary {
 public:
  // Loads `fileName` through the system's search (dlopen, LoadLibrary); it
  // is unloaded with this object.
  explicit LoadedModule(const std::string& fileName = kModuleFileName);
  // IsLoaded(): loaded, with all four entry points. Path(), Folder(): the
  // loaded file's full path and the folder it lies in.

  SetStartupInfoFunction SetStartupInfo = nullptr;
  GetPluginInfoFunction GetPluginInfo = nullptr;
  ConfigureFunction Configure = nullptr;
  ProcessEditorInputFunction ProcessEditorInput = nullptr;
};

}  // namespace standin_far170
