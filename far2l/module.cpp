// The module's entry points for far2l's wide interface, and the module-wide
// state they own. Subsystems get what they need of it as arguments.
#include <cstring>

#include "abi/far2l.h"
#include "core/messages.h"
#include "far2l/dialog.h"
#include "far2l/outdent.h"
#include "far2l/settings.h"

namespace dentaro_far2l {
namespace {

using namespace far2l;
using dentaro::MessageNumber;
using dentaro::MsgCancel;
using dentaro::MsgCopySpaces;
using dentaro::MsgOk;
using dentaro::MsgTitle;

constexpr wchar_t kTitle[] = L"Dentaro";

// The host's startup record as SetStartupInfoW accepted it; all zero until
// then, so that no service is called before.
PluginStartupInfo HostInfo;

// The one setting: blank lines take the reference line's indentation.
bool CopySpaces;

// Where the setting is kept; empty when no folder could be named.
char SettingsPath[kMaxPathSize];

// The configuration menu list handed to the host; it reads it after
// GetPluginInfoW has returned, so it lives as long as the module.
const wchar_t* ConfigMenuStrings[1];

// The host's text for a message number, valid until the user switches the
// host's language; null when the host gives none.
const wchar_t* GetMessageText(MessageNumber messageNumber) {
  if (HostInfo.GetMsg == nullptr) return nullptr;
  return HostInfo.GetMsg(HostInfo.ModuleNumber, messageNumber);
}

}  // namespace
}  // namespace dentaro_far2l

using namespace dentaro_far2l;
using namespace far2l;

// The records declared in abi/far2l.h are far2l's from this version of its
// interface on.
int GetMinFarVersionW() noexcept { return kInterfaceVersion; }

// Copies the host's record, but never more than it says it has; a record
// too short to reach every service used is not taken at all, and the module
// then stays idle. The setting is read once, here.
void SetStartupInfoW(const PluginStartupInfo* Info) noexcept {
  std::memset(&HostInfo, 0, sizeof HostInfo);
  if (Info == nullptr) return;
  int size;
  std::memcpy(&size, Info, sizeof size);
  if (size < 0 || static_cast<std::size_t>(size) < kStartupInfoUsedSize) return;
  std::memcpy(&HostInfo, Info,
              static_cast<std::size_t>(size) < sizeof HostInfo ? size : sizeof HostInfo);
  CopySpaces = SettingsFilePathFromEnvironment(SettingsPath, sizeof SettingsPath) &&
               LoadSettings(SettingsPath);
}

void GetPluginInfoW(PluginInfo* Info) noexcept {
  if (Info == nullptr) return;
  std::memset(Info, 0, sizeof *Info);
  Info->StructSize = sizeof *Info;
  Info->Flags = PF_DISABLEPANELS;
  const wchar_t* entry = GetMessageText(MsgTitle);
  ConfigMenuStrings[0] = entry != nullptr ? entry : kTitle;
  Info->PluginConfigStrings = ConfigMenuStrings;
  Info->PluginConfigStringsNumber = 1;
}

// There is one menu entry, so the item number says nothing.
int ConfigureW(int /*ItemNumber*/) noexcept {
  const DialogTexts texts{GetMessageText(MsgTitle), GetMessageText(MsgCopySpaces),
                          GetMessageText(MsgOk), GetMessageText(MsgCancel)};
  bool checked = CopySpaces;
  if (!ShowSettingsDialog(HostInfo, texts, &checked)) return 0;
  // A setting that cannot be stored still holds until far2l ends.
  if (SettingsPath[0] != '\0') SaveSettings(SettingsPath, checked);
  CopySpaces = checked;
  return 1;
}

int ProcessEditorInputW(const INPUT_RECORD* Rec) noexcept {
  if (Rec == nullptr) return 0;
  return OutdentOnBackSpace(*Rec, HostInfo.EditorControl, CopySpaces);
}
