// The module's entry points for the host's interface 3, and the module-wide
// state they own. Each export checks what it is handed and hands the
// binding contract's steps (core/binding.h) this host's adapter.
#include <cstring>

#include "abi/far3.h"
#include "core/binding.h"
#include "core/messages.h"
#include "far3/adapter.h"

namespace dentaro_far3 {
namespace {

using namespace far3;

constexpr VersionInfo kVersion = {DENTARO_VERSION_MAJOR, DENTARO_VERSION_MINOR,
                                  DENTARO_VERSION_PATCH, 0, VS_RELEASE};
constexpr Char kDescription[] = u"BackSpace outdents lines in the editor";
constexpr Char kAuthor[] = u"The Dentaro authors";

// The host's startup record as SetStartupInfoW accepted it; all zero until
// then, so that no service is called before.
PluginStartupInfo HostInfo;

// The one setting: blank lines take the reference line's indentation.
bool CopySpaces;

// Whether the host's record reaches every service the module uses.
dentaro::HostRecord Record;

// The settings database's path; empty when the host names no profile.
Char DatabaseFile[kMaxPathSize];

// The configuration menu list handed to the host; it reads it after
// GetPluginInfoW has returned, so it lives as long as the module.
const Char* ConfigMenuStrings[1];

// The size a host record states, read as bytes: a short record need not be
// aligned as the whole one is.
std::size_t StatedSize(const void* record) {
  std::size_t size;
  std::memcpy(&size, record, sizeof size);
  return size;
}

// Sets a field of a record the host handed in, only when the field lies
// wholly within the `statedSize` bytes the host says the record has: an
// older host's record ends before the newer fields.
template <class Record, class Field, class Value>
void SetField(Record* record, std::size_t statedSize, Field Record::*member, const Value& value) {
  Field& field = record->*member;
  const std::size_t end = static_cast<std::size_t>(reinterpret_cast<const char*>(&field) -
                                                   reinterpret_cast<const char*>(record)) +
                          sizeof field;
  if (end <= statedSize) field = value;
}

}  // namespace
}  // namespace dentaro_far3

using namespace dentaro_far3;
using namespace far3;

// The host fills in its record's StructSize, which is shorter in builds
// before 3596 (no Instance): the module writes only the fields that lie
// wholly within it, and never StructSize itself.
void FAR3API GetGlobalInfoW(GlobalInfo* Info) noexcept {
  if (Info == nullptr) return;
  const std::size_t size = StatedSize(Info);
  SetField(Info, size, &GlobalInfo::MinFarVersion, kMinFarVersion);
  SetField(Info, size, &GlobalInfo::Version, kVersion);
  SetField(Info, size, &GlobalInfo::Guid, kPluginGuid);
  SetField(Info, size, &GlobalInfo::Title, Host::kTitle);
  SetField(Info, size, &GlobalInfo::Description, kDescription);
  SetField(Info, size, &GlobalInfo::Author, kAuthor);
  SetField(Info, size, &GlobalInfo::Instance, static_cast<void*>(nullptr));
}

// Copies the host's record, but never more than it says it has; of a record
// too short to reach every service used only GetMsg and Message are taken,
// to tell the user why every event is left to the editor.
void FAR3API SetStartupInfoW(const PluginStartupInfo* Info) noexcept {
  std::memset(&HostInfo, 0, sizeof HostInfo);
  Record = {};
  DatabaseFile[0] = 0;
  if (Info == nullptr) return;
  std::size_t size = StatedSize(Info);
  if (size < kStartupInfoUsedSize) {
    if (size >= offsetof(PluginStartupInfo, GetMsg) + sizeof HostInfo.GetMsg) {
      HostInfo.Message = Info->Message;
      HostInfo.GetMsg = Info->GetMsg;
    }
    Record.unusable = true;
    return;
  }
  if (size > sizeof HostInfo) size = sizeof HostInfo;
  std::memcpy(&HostInfo, Info, size);
  DatabasePath(kPluginGuid, DatabaseFile, kMaxPathSize);
  Host host(HostInfo, DatabaseFile);
  dentaro::LoadSetting(host, CopySpaces);
}

// The host zeroes its record and fills in its StructSize first.
void FAR3API GetPluginInfoW(PluginInfo* Info) noexcept {
  if (Info == nullptr) return;
  const std::size_t size = StatedSize(Info);
  Host host(HostInfo, DatabaseFile);
  ConfigMenuStrings[0] = dentaro::MenuEntry(host);
  // One entry in the configuration menu, the same in the editor's F11 menu.
  SetField(Info, size, &PluginInfo::Flags, PF_DISABLEPANELS | PF_EDITOR);
  SetField(Info, size, &PluginInfo::PluginMenu,
           PluginMenuItem{&kEditorMenuGuid, ConfigMenuStrings, 1});
  SetField(Info, size, &PluginInfo::PluginConfig,
           PluginMenuItem{&kConfigMenuGuid, ConfigMenuStrings, 1});
}

// The record names the chosen menu entry; there is only one, so a null
// record is as good as any.
std::intptr_t FAR3API ConfigureW(const ConfigureInfo* /*Info*/) noexcept {
  Host host(HostInfo, DatabaseFile);
  return dentaro::Configure(host, CopySpaces, Record);
}

// The editor's F11 menu entry opens the settings dialog; no panel comes of
// it, whichever way the host calls.
HANDLE FAR3API OpenW(const OpenInfo* /*Info*/) noexcept {
  ConfigureW(nullptr);
  return nullptr;
}

std::intptr_t FAR3API ProcessEditorInputW(const ProcessEditorInputInfo* Info) noexcept {
  if (Info == nullptr || StatedSize(Info) < kEditorInputUsedSize) return 0;
  Host host(HostInfo, DatabaseFile);
  return dentaro::AnswerEditorInput(host, Info->Rec, CopySpaces, Record);
}
