#include "far170/settings.h"

#include "core/stored_setting.h"

namespace dentaro_far170 {
namespace {

constexpr char kValueName[] = "CopySpaces";

}  // namespace

SettingsKey::SettingsKey(const char* keyPath) {
  // An empty path means there is no key of ours; opening "" would reach
  // HKEY_CURRENT_USER itself.
  if (keyPath == nullptr || keyPath[0] == '\0') return;
  const LONG result = RegCreateKeyA(HKEY_CURRENT_USER, keyPath, &key_);
  if (result != 0) {
    key_ = nullptr;
    openError_ = static_cast<int>(result);
  }
}

SettingsKey::~SettingsKey() {
  if (key_ != nullptr) RegCloseKey(key_);
}

bool SettingsKey::Read(std::int32_t& flag) {
  // The type is not looked at: any value is judged by its bytes.
  BYTE data[64];
  DWORD size = sizeof data;
  DWORD type = 0;
  if (RegQueryValueExA(key_, kValueName, nullptr, &type, data, &size) != 0) return false;
  if (size > sizeof data) size = sizeof data;
  flag = dentaro::StoredTextIsOn(data, size) ? -1 : 0;
  return true;
}

int SettingsKey::Write(bool on) {
  const BYTE byte = on ? '1' : '0';
  return static_cast<int>(RegSetValueExA(key_, kValueName, 0, REG_SZ, &byte, 1));
}

}  // namespace dentaro_far170
