// The module's four entry points, the only functions the host calls, and
// the module-wide state they own: the only data that outlives a call of the
// host. Each entry point checks what it is handed and hands the binding
// contract's steps (core/binding.h) this host's adapter.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "abi/far170.h"
#include "core/binding.h"
#include "core/messages.h"
#include "core/text_buffer.h"
#include "far170/adapter.h"

namespace dentaro_far170 {

using namespace dentaro;  // the core's shared pieces

namespace {

// ---- Module-wide state ------------------------------------------------------

// The host's startup record as it was handed to SetStartupInfo. Services a
// short record did not reach stay null and are never called.
PluginStartupInfo HostInfo;

// The settings key below HKEY_CURRENT_USER: the host's RootKey followed by
// "\Dentaro". Empty until SetStartupInfo has built it (or could not).
ByteBuffer SettingsKeyPath;

// The one setting, a truth value: 0 off, any other value on. Written only by
// the contract's LoadSetting and Configure.
Host::Flag CopySpaces;

// Whether the host's record reaches every service the module uses.
dentaro::HostRecord Record;

// The configuration menu list handed to the host; it reads it after
// GetPluginInfo has returned, so it lives as long as the module.
const char* ConfigMenuStrings[1];

// ---- Helpers ------------------------------------------------------------------

// The end of the last service the module calls: a record that ends before
// it cannot be used.
constexpr int kStartupInfoUsedSize =
    offsetof(PluginStartupInfo, EditorControl) + sizeof(PluginStartupInfo::EditorControl);

// Every pointer of the record starts at a multiple of the pointer size, so a
// size taken down to such a multiple never keeps part of one.
static_assert(offsetof(PluginStartupInfo, RootKey) % sizeof(void*) == 0 &&
              offsetof(PluginStartupInfo, Dialog) % sizeof(void*) == 0 &&
              offsetof(PluginStartupInfo, GetMsg) % sizeof(void*) == 0 &&
              offsetof(PluginStartupInfo, EditorControl) % sizeof(void*) == 0);

// Copies the host's record, but never more bytes than it says it has. A
// record too short to reach every service used is unusable: of it only
// ModuleNumber, Message and GetMsg are kept, where it reaches them, to tell
// the user why every event is left to the editor. A size that ends inside a
// pointer leaves that pointer null. Read as bytes, since a short record
// need not be aligned as the whole one is.
void CopyStartupRecord(const void* record) {
  int size;
  std::memcpy(&size, record, sizeof size);  // StructSize
  if (size < 0) size = 0;
  if (size > static_cast<int>(sizeof HostInfo)) size = sizeof HostInfo;
  size -= size % static_cast<int>(sizeof(void*));
  std::memset(&HostInfo, 0, sizeof HostInfo);
  PluginStartupInfo copy{};
  std::memcpy(&copy, record, size);
  Record.unusable = size < kStartupInfoUsedSize;
  if (!Record.unusable) {
    HostInfo = copy;
    return;
  }
  HostInfo.ModuleNumber = copy.ModuleNumber;
  HostInfo.Message = copy.Message;
  HostInfo.GetMsg = copy.GetMsg;
}

// RootKey followed by "\Dentaro". Empty when memory ran out, which keeps the
// settings from being written anywhere else.
ByteBuffer BuildSettingsKeyPath(const char* rootKey) {
  static const char kOwnKey[] = "\\Dentaro";
  ByteBuffer path;
  const std::intptr_t rootLength = rootKey != nullptr ? std::strlen(rootKey) : 0;
  if (!path.Assign({rootKey, rootLength}, {kOwnKey, sizeof kOwnKey - 1}))
    return ByteBuffer();
  return path;
}

}  // namespace
}  // namespace dentaro_far170

using namespace dentaro_far170;

// ---- The entry points -----------------------------------------------------------

// A null record leaves the module idle, with nothing to tell the user by.
void FARAPI SetStartupInfo(const PluginStartupInfo* Info) noexcept {
  std::memset(&HostInfo, 0, sizeof HostInfo);
  Record = {};
  if (Info == nullptr) return;
  SettingsKeyPath = ByteBuffer();
  CopyStartupRecord(Info);
  if (Record.unusable) return;
  SettingsKeyPath = BuildSettingsKeyPath(HostInfo.RootKey);
  Host host(HostInfo, SettingsKeyPath.Text());
  dentaro::LoadSetting(host, CopySpaces);
}

void FARAPI GetPluginInfo(PluginInfo* Info) noexcept {
  if (Info == nullptr) return;
  // The record's own size: 44 bytes for a 32-bit host (pinned in far.h).
  Info->StructSize = sizeof(PluginInfo);
  Info->Flags = PF_DISABLEPANELS;
  Host host(HostInfo, SettingsKeyPath.Text());
  ConfigMenuStrings[0] = dentaro::MenuEntry(host);
  Info->PluginConfigStrings = ConfigMenuStrings;
  Info->PluginConfigStringsNumber = 1;
}

int FARAPI Configure(int /*ItemNumber*/) noexcept {
  Host host(HostInfo, SettingsKeyPath.Text());
  return dentaro::Configure(host, CopySpaces, Record);
}

int FARAPI ProcessEditorInput(const INPUT_RECORD* Rec) noexcept {
  if (Rec == nullptr) return 0;
  Host host(HostInfo, SettingsKeyPath.Text());
  return dentaro::AnswerEditorInput(host, *Rec, CopySpaces != 0, Record);
}
