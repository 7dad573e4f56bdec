// The stored CopySpaces setting, in the host's own settings store under the
// module's GUID: value "CopySpaces", a number, 1 on and 0 off. The host keeps
// it in an SQLite database in its profile folder,
// %FARPROFILE%\PluginsData\<GUID>.db.
#pragma once

#include <cstddef>

#include "abi/far3.h"

namespace dentaro_far3 {

// Windows' code for a disk without room, which the store gives for a write
// it does not attempt.
constexpr int kDiskFull = 112;  // ERROR_DISK_FULL

// The longest database path handled, its 0 unit included.
constexpr std::size_t kMaxPathSize = 1024;

// The path of the database of the module `pluginId` into `path` (`size`
// units): in the profile folder the host names in its environment
// (FARPROFILE). False, and `path` empty, when the host names none or the
// path does not fit.
bool DatabasePath(const far3::GUID& pluginId, far3::Char* path, std::size_t size);

// The module's settings, opened for one load or one save and freed when the
// store goes.
class SettingsStore {
 public:
  // Opens the store of the module `pluginId`, whose database is at
  // `database` (empty when unknown); a null `control` opens none.
  SettingsStore(far3::FARAPISETTINGSCONTROL control, const far3::GUID& pluginId,
                const far3::Char* database);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  bool IsOpen() const { return open_; }
  // The host names no reason for a store it cannot open.
  int OpenError() const { return -1; }

  // The flag the stored value means: on only for a value that reads as the
  // number 1. The host reads a text or binary data as the decimal number it
  // starts with (so the text "1" is on and "abc" off), and such a value is
  // never replaced at a start. False, and `flag` untouched, when there is no
  // value that can be read.
  bool Read(bool& flag);
  // Stores `on` as 1 or 0: 0 when stored, kDiskFull when the database's
  // disk has no room for the write (nothing is then written), -1 when the
  // host refused it. The host commits what a handle wrote when it is freed,
  // and ends the program when that commit fails (a full disk): a write it
  // may not be able to commit is never made.
  int Write(bool on);

 private:
  far3::FARAPISETTINGSCONTROL control_;
  const far3::Char* database_;
  far3::HANDLE handle_ = nullptr;
  bool open_ = false;
};

// The system's words for a Windows error code, in the user's language, into
// `text` (`size` units); null when there are none. Natively (the tests'
// build) the code's number.
const far3::Char* SystemErrorText(int error, far3::Char* text, std::size_t size);

}  // namespace dentaro_far3
