#include "standin/far3/loaded_module.h"

#include "standin/far3/host.h"

namespace standin_far3 {

LoadedModule::LoadedModule(const std::string& fileName) : ModuleLibrary(fileName) {
  if (Handle() == nullptr) return;
#ifdef _WIN32
  // The wide path, as FAR hands it over: the narrow one may have lost
  // characters to the code page.
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(static_cast<HMODULE>(Handle()), path, MAX_PATH);
  for (const wchar_t* unit = path; *unit != L'\0'; ++unit) path_ += static_cast<char16_t>(*unit);
#else
  path_ = FromUtf8(ModuleLibrary::Path());
#endif
  GetGlobalInfoW = reinterpret_cast<far3::GetGlobalInfoWFunction>(Find("GetGlobalInfoW"));
  SetStartupInfoW = reinterpret_cast<far3::SetStartupInfoWFunction>(Find("SetStartupInfoW"));
  GetPluginInfoW = reinterpret_cast<far3::GetPluginInfoWFunction>(Find("GetPluginInfoW"));
  ConfigureW = reinterpret_cast<far3::ConfigureWFunction>(Find("ConfigureW"));
  OpenW = reinterpret_cast<far3::OpenWFunction>(Find("OpenW"));
  ProcessEditorInputW =
      reinterpret_cast<far3::ProcessEditorInputWFunction>(Find("ProcessEditorInputW"));
  ExitFARW = Find("ExitFARW", false);
}

}  // namespace standin_far3
