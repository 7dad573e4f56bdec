// The stored CopySpaces setting. far2l offers wide plugins no settings store
// of their own (its registry emulation is legacy and may be missing), so
// the setting lives in a small file of the plugin's beside far2l's own
// settings: <config>/plugins/dentaro.ini, holding the line "CopySpaces=1"
// (on) or "CopySpaces=0" (off) under "[Dentaro]".
#pragma once

#include <cstddef>

namespace dentaro_far2l {

// The longest settings file path handled, NUL included.
constexpr std::size_t kMaxPathSize = 4096;

// far2l's config folder, as far2l itself finds it, given its environment:
// `farSettings` ($FARSETTINGS, which -u DIR sets) when it is a full path,
// as $FARSETTINGS/.config; else `xdgConfigHome` ($XDG_CONFIG_HOME) when a
// full path, else `home` + "/.config", followed by "/far2l" (and by
// "/custom/$FARSETTINGS" for a FARSETTINGS that is not a full path). Any
// argument may be null. Writes the settings file's path in that folder into
// `path` (`size` bytes); false, and `path` empty, when it does not fit or
// no folder is named. The strings only ever name the folder.
bool SettingsFilePath(const char* farSettings, const char* xdgConfigHome, const char* home,
                      char* path, std::size_t size);

// The same from the process's environment; the home folder is the user's
// account's, else $HOME, as far2l takes it.
bool SettingsFilePathFromEnvironment(char* path, std::size_t size);

// The flag the file at `path` stores: on only for the value "1". A missing
// or unreadable file, one of another form, and a value of another form read
// as off; the file is never written here.
bool LoadSettings(const char* path);

// Stores `on` in the file at `path`, every other line of it kept as it
// stands, through a new file in the same folder that is flushed to the disk
// and renamed over it, so that a crash leaves the old file or the new one,
// whole. The plugins folder is made when missing (its parent never is).
// 0 when stored; else an errno value, and nothing changed, when the file
// exists but cannot be read whole, or the new one cannot be written.
int SaveSettings(const char* path, bool on);

}  // namespace dentaro_far2l
