// The stored CopySpaces setting: value "CopySpaces" in the key
// HKEY_CURRENT_USER\<keyPath>, a REG_SZ of the one byte "1" or "0".
#pragma once

#include <cstdint>

#include "abi/registry.h"

namespace dentaro_far170 {

// The settings key, opened (and created if missing) for one load or one
// save, and closed when it goes.
class SettingsKey {
 public:
  // `keyPath` is a NUL-terminated path below HKEY_CURRENT_USER; an empty one
  // means there is no settings key, and none is opened.
  explicit SettingsKey(const char* keyPath);
  ~SettingsKey();
  SettingsKey(const SettingsKey&) = delete;
  SettingsKey& operator=(const SettingsKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  // The registry's result code for a key that could not be opened; -1 for
  // no key at all.
  int OpenError() const { return openError_; }

  // -1 or 0 from the stored bytes: only exactly the text "1" is on, whatever
  // the value's type. False, and `flag` untouched, when there is no value,
  // it cannot be read, or it is longer than 64 bytes.
  bool Read(std::int32_t& flag);
  // Stores the one-byte text for `on`, without a terminating NUL: 0 when
  // stored, else the registry's result code.
  int Write(bool on);

 private:
  HKEY key_ = nullptr;
  int openError_ = -1;
};

// The system's words for a registry result code, in the console's code page
// (the host's texts are in it), into `text` (`size` bytes): Windows' own
// message in the user's language; the Linux twin's stand-in registry has
// none, so there it is the code's number. Null when there are none.
const char* RegistryErrorText(int error, char* text, int size);

}  // namespace dentaro_far170
