#include "try/hosted_module.h"

#include <cstring>
#include <exception>

#include "abi/registry.h"
#include "core/stored_setting.h"
#include "try/dialog.h"

namespace dentaro_try {
namespace {

// The plugins' key of this host; the module keeps its settings below it.
constexpr const char* kRootKey = "Software\\Dentaro Try\\Plugins";
constexpr const char* kSettingsKey = "Software\\Dentaro Try\\Plugins\\Dentaro";

// The CopySpaces state as the module stored it: exactly the text "1" means
// on, as the module reads it. Nothing when it cannot be read.
std::optional<bool> StoredCopySpaces() {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, kSettingsKey, &key) != ERROR_SUCCESS)
    return std::nullopt;
  BYTE data[64];
  DWORD size = sizeof data;
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, "CopySpaces", nullptr, &type, data, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return dentaro::StoredTextIsOn(data, size > sizeof data ? sizeof data : size);
}

}  // namespace

HostedModule::HostedModule(standin_far170::LoadedModule& module, standin::Editor& editor,
                           StatusLine& status)
    : module_(module), host_(editor), status_(status) {}

void HostedModule::Start() {
  const std::string folder = module_.Folder();
  helpFile_ = folder + "/DentaroEng.hlf";
  if (!host_.LoadMessages(folder + "/DentaroEng.lng"))
    status_.Tell("The plugin's texts (" + folder + "/DentaroEng.lng) cannot be read.");

  // The call log is for tests; here it would only cost time and memory.
  host_.SetCallLogging(false);
  const PluginStartupInfo info = host_.StartupInfo(kRootKey, module_.Path());
  module_.SetStartupInfo(&info);
  PluginInfo plugin;
  std::memset(&plugin, 0, sizeof plugin);
  plugin.StructSize = sizeof plugin;
  module_.GetPluginInfo(&plugin);
  for (int i = 0; i < plugin.PluginConfigStringsNumber && plugin.PluginConfigStrings; ++i) {
    const char* entry = plugin.PluginConfigStrings[i];
    configEntries_.push_back(entry != nullptr ? entry : "(untitled)");
  }
  copySpaces_ = StoredCopySpaces();

  // The module's dialog is drawn for real. Nothing may be thrown back
  // through the module, so a failure here cancels the dialog.
  host_.SetDialogRunner([this](const standin_far170::DialogCall& call, FarDialogItem* items) {
    try {
      return RunDialog(*terminal_, call, items, helpFile_);
    } catch (const std::exception& error) {
      status_.Tell(std::string("The dialog failed: ") + error.what());
    } catch (...) {
      status_.Tell("The dialog failed.");
    }
    return -1;
  });
}

bool HostedModule::Offer(const Key& key) {
  if (!IsConsoleKey(key)) return true;
  const INPUT_RECORD press = ConsoleEvent(key, true);
  const bool taken = module_.ProcessEditorInput(&press) != 0;
  if (taken) {
    const INPUT_RECORD release = ConsoleEvent(key, false);
    module_.ProcessEditorInput(&release);
  } else {
    pendingRelease_ = key;
  }
  ReportHostProblems();
  return !taken;
}

void HostedModule::ReleasePending() {
  if (!pendingRelease_) return;
  const INPUT_RECORD release = ConsoleEvent(*pendingRelease_, false);
  pendingRelease_.reset();
  module_.ProcessEditorInput(&release);
  ReportHostProblems();
}

void HostedModule::ReportHostProblems() {
  host_.ClearCallLog();
  const std::vector<std::string>& problems = host_.Problems();
  if (problems.size() > problemsSeen_) {
    status_.Tell("Host: " + problems.back());
    problemsSeen_ = problems.size();
  }
}

void HostedModule::ConfigMenu() {
  if (configEntries_.empty()) {
    status_.Tell("The plugin has no settings.");
    return;
  }
  RunMenu(*terminal_, "Plugins configuration", configEntries_, [this](int entry) {
    if (module_.Configure(entry) == 1) copySpaces_ = StoredCopySpaces();
    ReportHostProblems();
  });
}

}  // namespace dentaro_try
