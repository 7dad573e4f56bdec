// The module's entry points for far2l's wide interface, and the module-wide
// state they own. Each export checks what it is handed and hands the
// binding contract's steps (core/binding.h) this host's adapter.
#include <cstring>

#include "abi/far2l.h"
#include "core/binding.h"
#include "core/messages.h"
#include "far2l/adapter.h"
#include "far2l/settings.h"

namespace dentaro_far2l {
namespace {

using namespace far2l;

// The host's startup record as SetStartupInfoW accepted it, in far2l 2.7's
// layout; all zero until then, so that no service is called before.
PluginStartupInfo HostInfo;

// The one setting: blank lines take the reference line's indentation.
bool CopySpaces;

// Where the setting is kept; empty when no folder could be named.
char SettingsPath[kMaxPathSize];

// Whether the host's record has a layout the module knows.
dentaro::HostRecord Record;

// The configuration menu list handed to the host; it reads it after
// GetPluginInfoW has returned, so it lives as long as the module.
const wchar_t* ConfigMenuStrings[1];

// far2l 2.5 and 2.6's record in 2.7's layout: the same services, with no
// AdvControlAsync and no ColorDialog.
PluginStartupInfo FromRelease25(const PluginStartupInfo25& old) {
  PluginStartupInfo info{};
  std::memcpy(&info, &old, kStartupInfoCommonSize);
  info.StructSize = sizeof info;
  info.InputBox = old.InputBox;
  info.DialogInit = old.DialogInit;
  info.DialogRun = old.DialogRun;
  info.DialogFree = old.DialogFree;
  info.SendDlgMessage = old.SendDlgMessage;
  info.DefDlgProc = old.DefDlgProc;
  info.Reserved = old.Reserved;
  info.ViewerControl = old.ViewerControl;
  info.PluginsControl = old.PluginsControl;
  info.FileFilterControl = old.FileFilterControl;
  info.RegExpControl = old.RegExpControl;
  return info;
}

}  // namespace
}  // namespace dentaro_far2l

using namespace dentaro_far2l;
using namespace far2l;

int GetMinFarVersionW() noexcept { return kMinFarVersion; }

// Takes the host's record by the layout its StructSize names: far2l 2.7's,
// or 2.5 and 2.6's, converted to 2.7's. A record of any other size is never
// guessed at: no service beyond the part every release lays out alike is
// taken, and the module then tells the user why BackSpace keeps its usual
// meaning. The setting is read once, here.
void SetStartupInfoW(const PluginStartupInfo* Info) noexcept {
  std::memset(&HostInfo, 0, sizeof HostInfo);
  Record = {};
  if (Info == nullptr) return;
  int size;
  std::memcpy(&size, Info, sizeof size);
  if (size == static_cast<int>(sizeof(PluginStartupInfo))) {
    std::memcpy(&HostInfo, Info, sizeof HostInfo);
  } else if (size == static_cast<int>(sizeof(PluginStartupInfo25))) {
    HostInfo = FromRelease25(*reinterpret_cast<const PluginStartupInfo25*>(Info));
  } else {
    if (size >= static_cast<int>(kStartupInfoCommonSize)) {
      HostInfo.ModuleNumber = Info->ModuleNumber;
      HostInfo.Message = Info->Message;
      HostInfo.GetMsg = Info->GetMsg;
    }
    Record.unusable = true;
    return;
  }
  SettingsFilePathFromEnvironment(SettingsPath, sizeof SettingsPath);
  CopySpaces = false;  // what a file without the value means
  Host host(HostInfo, SettingsPath);
  dentaro::LoadSetting(host, CopySpaces);
}

void GetPluginInfoW(PluginInfo* Info) noexcept {
  if (Info == nullptr) return;
  std::memset(Info, 0, sizeof *Info);
  Info->StructSize = sizeof *Info;
  // One entry in the configuration menu, the same in the editor's F11 menu.
  Info->Flags = PF_DISABLEPANELS | PF_EDITOR;
  Host host(HostInfo, SettingsPath);
  ConfigMenuStrings[0] = dentaro::MenuEntry(host);
  Info->PluginMenuStrings = ConfigMenuStrings;
  Info->PluginMenuStringsNumber = 1;
  Info->PluginConfigStrings = ConfigMenuStrings;
  Info->PluginConfigStringsNumber = 1;
}

// There is one menu entry, so the item number says nothing.
int ConfigureW(int /*ItemNumber*/) noexcept {
  Host host(HostInfo, SettingsPath);
  return dentaro::Configure(host, CopySpaces, Record);
}

// The editor's F11 menu entry opens the settings dialog; no panel comes of
// it, whichever way the host calls.
HANDLE OpenPluginW(int /*OpenFrom*/, INT_PTR /*Item*/) noexcept {
  ConfigureW(0);
  return reinterpret_cast<HANDLE>(-1);
}

int ProcessEditorInputW(const INPUT_RECORD* Rec) noexcept {
  if (Rec == nullptr) return 0;
  Host host(HostInfo, SettingsPath);
  return dentaro::AnswerEditorInput(host, *Rec, CopySpaces, Record);
}
