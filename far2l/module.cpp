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
  return Host(HostInfo, SettingsPath).MessageText(messageNumber);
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
  SettingsFilePathFromEnvironment(SettingsPath, sizeof SettingsPath);
  Host host(HostInfo, SettingsPath);
  dentaro::LoadSetting(host, CopySpaces);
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
  Host host(HostInfo, SettingsPath);
  return dentaro::Configure(host, CopySpaces);
}

int ProcessEditorInputW(const INPUT_RECORD* Rec) noexcept {
  if (Rec == nullptr) return 0;
  Host host(HostInfo, SettingsPath);
  return dentaro::AnswerEditorInput(host, *Rec, CopySpaces);
}
