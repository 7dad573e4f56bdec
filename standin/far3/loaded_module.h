// An interface-3 module loaded the way the host loads it: by file name, its
// entry points looked up by their plain names. On Windows the DLL; natively
// the same sources built as a shared module, loaded with dlopen.
#pragma once

#include <string>

#include "abi/far3.h"

namespace standin3 {

// The module's file name: the host's dentaro.dll on Windows, its native
// twin dentaro.so elsewhere.
#ifdef _WIN32
inline constexpr char kModuleFile[] = "dentaro.dll";
#else
inline constexpr char kModuleFile[] = "dentaro.so";
#endif

class LoadedModule3 {
 public:
  // Loads `fileName` through the system's search (the program's folder
  // first: on Linux the program's run path, which holds it).
  explicit LoadedModule3(const std::string& fileName = kModuleFile);
  ~LoadedModule3();  // unloads it
  LoadedModule3(const LoadedModule3&) = delete;
  LoadedModule3& operator=(const LoadedModule3&) = delete;

  // True when the module was loaded and has every required entry point.
  bool IsLoaded() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // The system's handle of the loaded module (an HMODULE on Windows).
  void* Handle() const { return handle_; }
  // The full path of the loaded file, as the startup record's ModuleName
  // holds it.
  const std::u16string& Path() const { return path_; }
  // The folder it lies in, for opening files there.
  std::string Folder() const;

  far3::GetGlobalInfoWFunction GetGlobalInfoW = nullptr;
  far3::SetStartupInfoWFunction SetStartupInfoW = nullptr;
  far3::GetPluginInfoWFunction GetPluginInfoW = nullptr;
  far3::ConfigureWFunction ConfigureW = nullptr;
  far3::ProcessEditorInputWFunction ProcessEditorInputW = nullptr;
  // Optional: null when the module does not export it.
  void* ExitFARW = nullptr;

 private:
  void* Find(const char* name, bool required = true);

  void* handle_ = nullptr;
  std::string filePath_;  // the path in the system's own form
  std::u16string path_;
  std::string error_;
};

}  // namespace standin3
