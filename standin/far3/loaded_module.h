// An interface-3 module loaded the way the host loads it: by file name, its
// entry points looked up by their plain names. On Windows the DLL; natively
// the same sources built as a shared module, loaded with dlopen.
#pragma once

#include <string>

#include "abi/far3.h"
#include "standin/common/module_library.h"

namespace standin_far3 {

// The module's file name: the host's dentaro.dll on Windows, its native
// twin dentaro.so elsewhere.
#ifdef _WIN32
inline constexpr char kModuleFile[] = "dentaro.dll";
#else
inline constexpr char kModuleFile[] = "dentaro.so";
#endif

class LoadedModule : public standin::ModuleLibrary {
 public:
  // Loads `fileName` through the system's search (the program's folder
  // first: on Linux the program's run path, which holds it); it is
  // unloaded with this object.
  explicit LoadedModule(const std::string& fileName = kModuleFile);
  // IsLoaded(): loaded, with every required entry point. Handle(): an
  // HMODULE on Windows. Folder(): the folder it lies in, for opening files
  // there.

  // The full path of the loaded file, as the startup record's ModuleName
  // holds it (ModuleLibrary::Path() holds it in the system's own form).
  const std::u16string& Path() const { return path_; }

  far3::GetGlobalInfoWFunction GetGlobalInfoW = nullptr;
  far3::SetStartupInfoWFunction SetStartupInfoW = nullptr;
  far3::GetPluginInfoWFunction GetPluginInfoW = nullptr;
  far3::ConfigureWFunction ConfigureW = nullptr;
  far3::OpenWFunction OpenW = nullptr;
  far3::ProcessEditorInputWFunction ProcessEditorInputW = nullptr;
  // Optional: null when the module does not export it.
  void* ExitFARW = nullptr;

 private:
  std::u16string path_;
};

}  // namespace standin_far3
