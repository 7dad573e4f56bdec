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
using dentaro::MessageNumber;
using dentaro::MsgTitle;

constexpr wchar_t kTitle[] = L"Dentaro";

// The host's startup record as SetStartupInfoW accepted it, in far2l 2.7's
// layout; all zero until then, so that no service is called before.
PluginStartupInfo HostInfo;

// The one setting: blank lines take the reference line's indentation.
bool CopySpaces;

// Where the setting is kept; empty when no folder could be named.
char SettingsPath[kMaxPathSize];

// The host's startup record has a layout this module does not know, so it
// cannot be used: the module then leaves every key and the dialog alone. The user is told so at the first
// BackSpace and whenever the dialog is asked for.
bool HostRecordUnusable;
bool ToldHostRecordUnusable;

// The configuration menu list handed to the host; it reads it after
// GetPluginInfoW has returned, so it lives as long as the module.
const wchar_t* ConfigMenuStrings[1];

// The host's text for a message number, valid until the user switches the
// host's language; null when the host gives none.
const wchar_t* GetMessageText(MessageNumber messageNumber) {
  return Host(HostInfo, SettingsPath).MessageText(messageNumber);
}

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
  HostRecordUnusable = ToldHostRecordUnusable = false;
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
    HostRecordUnusable = true;
    return;
  }
  SettingsFilePathFromEnvironment(SettingsPath, sizeof SettingsPath);
  Host host(HostInfo, SettingsPath);
  dentaro::LoadSetting(host, CopySpaces);
}

void GetPluginInfoW(PluginInfo* Info) noexcept {
  if (Info == nullptr) return;
  std::memset(Info, 0, sizeof *Info);
  Info->StructSize = sizeof *Info;
  // One entry in the configuration menu, the same in the editor's F11 menu.
  Info->Flags = PF_DISABLEPANELS | PF_EDITOR;
  const wchar_t* entry = GetMessageText(MsgTitle);
  ConfigMenuStrings[0] = entry != nullptr ? entry : kTitle;
  Info->PluginMenuStrings = ConfigMenuStrings;
  Info->PluginMenuStringsNumber = 1;
  Info->PluginConfigStrings = ConfigMenuStrings;
  Info->PluginConfigStringsNumber = 1;
}

// There is one menu entry, so the item number says nothing.
int ConfigureW(int /*ItemNumber*/) noexcept {
  Host host(HostInfo, SettingsPath);
  if (HostRecordUnusable) {
    dentaro::TellHostUnknown(host);
    return 0;
  }
  return dentaro::Configure(host, CopySpaces);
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
  if (HostRecordUnusable)
    return dentaro::AnswerWithoutTheHost(host, *Rec, ToldHostRecordUnusable);
  return dentaro::AnswerEditorInput(host, *Rec, CopySpaces);
}
