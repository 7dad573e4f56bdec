// The stored CopySpaces setting, in the host's own settings store under the
// module's GUID: value "CopySpaces", a number, 1 on and 0 off.
#pragma once

#include "abi/far3.h"

namespace dentaro_far3 {

// The module's settings, opened for one load or one save and freed when the
// store goes.
class SettingsStore {
 public:
  // Opens the store of the module `pluginId`; a null `control` opens none.
  SettingsStore(far3::FARAPISETTINGSCONTROL control, const far3::GUID& pluginId);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  bool IsOpen() const { return open_; }
  // The host names no reason for a store it cannot open or write.
  int OpenError() const { return -1; }

  // The flag the stored value means: on only for a value that reads as the
  // number 1. The host reads a text or binary data as the decimal number it
  // starts with (so the text "1" is on and "abc" off), and such a value is
  // never replaced. False, and `flag` untouched, when there is no value
  // that can be read.
  bool Read(bool& flag);
  // Stores `on` as 1 or 0: 0 when stored, -1 when the host refused it.
  int Write(bool on);

 private:
  far3::FARAPISETTINGSCONTROL control_;
  far3::HANDLE handle_ = nullptr;
  bool open_ = false;
};

}  // namespace dentaro_far3
