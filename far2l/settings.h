// The stored CopySpaces setting. far2l offers wide plugins no settings store
// of their own (its registry emulation is legacy and may be missing), so
// the setting lives in a small file of the plugin's beside far2l's own
// settings: <config>/plugins/dentaro.ini, holding the line "CopySpaces=1"
// (on) or "CopySpaces=0" (off) under "[Dentaro]", among whatever else the
// user keeps there.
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

// The flag the file at `path` stores: on only for the value "1" of the
// first "CopySpaces" line of a "[Dentaro]" section (that key in another
// section, or before any, is not ours). A missing or unreadable file, one
// larger than 64 KiB, one of another form, and a value of another form read
// as off; the file is never written here.
bool LoadSettings(const char* path);

// The same into `on`: false, and `on` untouched, when the file holds no such
// line or cannot be read (missing, unreadable, larger than 64 KiB).
bool ReadSetting(const char* path, bool& on);

// Stores `on` in the file at `path` (the file a symbolic link there leads
// to: the link stays). Every "CopySpaces" line of its "[Dentaro]" sections
// is rewritten; without one the line is added at the end of its first
// "[Dentaro]" section, or under a new "[Dentaro]" at the file's end, with
// the line end the file uses. Every other byte stays as it is: other
// sections, keys and comments, a byte order mark, each line's own end, a
// last line without one. The file is replaced through
// dentaro_posix::FileReplacement (posix/replace_file.h): a new file in the
// same folder, flushed to the disk and renamed over it, so that a crash
// leaves the old file or the new one, whole; a file with other names or
// extended attributes, or another user's, is written in place, so that it
// stays what it is. Temporaries that interrupted saves left beside it are
// removed. The plugins folder is made when missing (its parent never is).
// 0 when stored; else an errno value saying why, and the file as it was
// (but after a failure in the middle of writing a file in place, which may
// then be partly new, or of flushing the folder once the new file is
// renamed over the old, which then holds the new text that a crash may yet
// undo):
//   EACCES, EROFS  the file or its folder may not be written (a file
//                  without write permission is never written, by root
//                  neither)
//   EFBIG          the file is larger than 64 KiB, or would become so
//   EISDIR, EINVAL a folder, or no regular file, stands at the path
//   ENOSPC, EIO, ENOMEM, ...  as the system reports them
int SaveSettings(const char* path, bool on);

}  // namespace dentaro_far2l
