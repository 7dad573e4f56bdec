#include "far170/settings.h"

#include "abi/registry.h"
#include "core/stored_setting.h"

namespace dentaro_far170 {

using namespace dentaro;  // the core's shared pieces

namespace {

constexpr char kValueName[] = "CopySpaces";

// The settings key, opened (and created if missing) for one operation and
// closed on every way out of it.
class SettingsKey {
 public:
  explicit SettingsKey(const char* keyPath) {
    // An empty path means there is no key of ours; opening "" would reach
    // HKEY_CURRENT_USER itself.
    if (keyPath == nullptr || keyPath[0] == '\0') return;
    if (RegCreateKeyA(HKEY_CURRENT_USER, keyPath, &key_) != 0)
      key_ = nullptr;
  }
  ~SettingsKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  SettingsKey(const SettingsKey&) = delete;
  SettingsKey& operator=(const SettingsKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }

  // Reads the value's data into `data`, at most `*size` bytes; true on success.
  bool Query(BYTE* data, DWORD* size) {
    DWORD type = 0;
    return RegQueryValueExA(key_, kValueName, nullptr, &type, data, size) == 0;
  }

  // Stores the one-byte text for `on`, without a terminating NUL.
  void Store(bool on) {
    const BYTE byte = on ? '1' : '0';
    RegSetValueExA(key_, kValueName, 0, REG_SZ, &byte, 1);
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

void LoadSettings(const char* keyPath, std::int32_t& copySpaces) {
  SettingsKey key(keyPath);
  if (!key.IsOpen()) return;

  // The type is not looked at: any value is judged by its bytes. One that
  // cannot be read, or is longer than the buffer, is replaced by "0".
  BYTE data[64];
  DWORD size = sizeof data;
  if (!key.Query(data, &size)) {
    key.Store(false);
    return;
  }
  if (size > sizeof data) size = sizeof data;
  copySpaces = StoredTextIsOn(data, size) ? -1 : 0;
}

void SaveSettings(const char* keyPath, std::int32_t state, std::int32_t& copySpaces) {
  SettingsKey key(keyPath);
  if (!key.IsOpen()) return;
  copySpaces = state;
  key.Store(state != 0);
}

}  // namespace dentaro_far170
