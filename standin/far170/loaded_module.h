// A plugin module loaded the way the host loads it: by file name, with its
// four entry points looked up by their plain names.
#pragma once

#include <string>

#include "abi/far170.h"

namespace standin {

// The module's file name on this platform.
#ifdef _WIN32
inline constexpr const char* kModuleFileName = "dentaro.dll";
#else
inline constexpr const char* kModuleFileName = "libdentaro.so";
#endif

class LoadedModule {
 public:
  // Loads `fileName` through the system's search (dlopen, LoadLibrary).
  explicit LoadedModule(const std::string& fileName = kModuleFileName);
  ~LoadedModule();  // unloads it
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // True when the module was loaded and has all four entry points.
  bool IsLoaded() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // The full path of the loaded file, and the folder it lies in.
  const std::string& Path() const { return path_; }
  std::string Folder() const;

  SetStartupInfoFunction SetStartupInfo = nullptr;
  GetPluginInfoFunction GetPluginInfo = nullptr;
  ConfigureFunction Configure = nullptr;
  ProcessEditorInputFunction ProcessEditorInput = nullptr;

 private:
  void* Find(const char* name);

  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace standin
