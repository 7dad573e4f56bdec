// A module file loaded the way the hosts load one: by its file name through
// the system's search (dlopen, LoadLibrary), its entry points looked up by
// their plain names. Each stand-in's LoadedModule is one, with the entry
// points of its own interface.
#pragma once

#include <string>

namespace standin {

class ModuleLibrary {
 public:
  // Loads `fileName` through the system's search (the program's folder
  // first; on Linux the program's run path). Every symbol is bound at once,
  // so a module that needs one the program does not give fails here.
  explicit ModuleLibrary(const std::string& fileName);
  ~ModuleLibrary();  // unloads it
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  // The address of the entry point `name`, or null. A required one that is
  // missing makes the first error, unless loading already failed.
  void* Find(const char* name, bool required = true);

  // True when the file was loaded and every required entry point found so
  // far; else the first error.
  bool IsLoaded() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // The system's handle of the loaded file (an HMODULE on Windows).
  void* Handle() const { return handle_; }
  // The full path of the loaded file in the system's own form, and the
  // folder it lies in.
  const std::string& Path() const { return path_; }
  std::string Folder() const;

 private:
  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace standin
