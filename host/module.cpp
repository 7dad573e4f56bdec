// Start-up and plugin information: how the host brings the module into
// service, and the module-wide state it keeps.
#include "host/module.h"

#include <cstring>

#include "settings/store.h"

namespace dentaro {

PluginStartupInfo HostInfo;
ByteBuffer SettingsKeyPath;
std::int32_t CopySpaces;
const char* ConfigMenuStrings[1];

const char* GetMessageText(int messageNumber) {
  if (HostInfo.GetMsg == nullptr) return nullptr;
  return HostInfo.GetMsg(HostInfo.ModuleNumber, messageNumber);
}

namespace {

// PluginInfo's size in interface 1.70 as a 32-bit host counts it; the Linux
// build's record is larger only because its pointers are.
constexpr int kPluginInfoSize = 44;

// Copies the host's record, but never more bytes than it says it has: an
// older host's shorter record leaves the rest of HostInfo zero, so services
// it does not offer are null. Read as bytes, since a short record need not
// be aligned as the whole one is.
void CopyStartupRecord(const void* record) {
  int size;
  std::memcpy(&size, record, sizeof size);  // StructSize
  if (size < 0) size = 0;
  if (size > static_cast<int>(sizeof HostInfo)) size = sizeof HostInfo;
  std::memset(&HostInfo, 0, sizeof HostInfo);
  std::memcpy(&HostInfo, record, size);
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
}  // namespace dentaro

using namespace dentaro;

void FARAPI SetStartupInfo(const PluginStartupInfo* Info) noexcept {
  CopyStartupRecord(Info);
  SettingsKeyPath = BuildSettingsKeyPath(HostInfo.RootKey);
  LoadSettings();
}

void FARAPI GetPluginInfo(PluginInfo* Info) noexcept {
  Info->StructSize = kPluginInfoSize;
  Info->Flags = PF_DISABLEPANELS;
  ConfigMenuStrings[0] = GetMessageText(MsgTitle);
  Info->PluginConfigStrings = ConfigMenuStrings;
  Info->PluginConfigStringsNumber = 1;
}
