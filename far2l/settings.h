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
// argument may be null; an empty `home` is the root's "" (far2l takes an
// empty $HOME so). Writes the settings file's path in that folder into
// `path` (`size` bytes); false, and `path` empty, when it does not fit or
// no folder is named. The strings only ever name the folder.
bool SettingsFilePath(const char* farSettings, const char* xdgConfigHome, const char* home,
                      char* path, std::size_t size);

// The same from the process's environment, with far2l's home folder as
// far2l decides it (GetMyHome in its utils/src/InMy.cpp, 2.6.0 to 2.8.0):
//   1. the account's home folder (its passwd entry), when it is a folder the
//      user may write;
//   2. else $HOME, when that is one; a relative $HOME is taken from the
//      folder far2l started in ($PWD, else the working folder) and made a
//      full path, so that the store does not move with the panels; an
//      empty one is "" (the settings then under /.config);
//   3. else far2l's folder in the temporary folder: $far2l_home_tmp, which
//      far2l sets to the one it chose, else the one it would choose,
//      $TMPDIR (or /tmp, /var/tmp) + "/far2l_home_<uid>_<n>" (hexadecimal).
// The plugin never makes a folder of these: far2l, started before it, has.
bool SettingsFilePathFromEnvironment(char* path, std::size_t size);

// The flag the file at `path` stores, into `on`: on only for the value "1"
// of the first "CopySpaces" line of a "[Dentaro]" section (that key in
// another section, or before any, is not ours; a value of another form is
// off). False, and `on` untouched, when the file holds no such line or
// cannot be read (missing, unreadable, larger than 64 KiB, no regular
// file); the file is never written here.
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
// extended attributes or an ACL, another user's, or one mounted there (a
// bind mount), is written in place, so that it stays what it is. No other
// file beside it is ever removed, whatever its name (what a save stopped
// midway left stays for the user). A save waits up to 2 s for another
// save in the same folder to end (the folder's lock); past that it goes on.
// The plugins folder is made when missing (its parent never is).
// 0 when stored; else an errno value saying why, and the file as it was
// (but after a failure in the middle of writing a file in place, which may
// then be partly new, or of flushing the folder once the new file is
// renamed over the old, which then holds the new text that a crash may yet
// undo). Each code has one meaning here:
//   EACCES        no permission: the file has no write permission for the
//                 user (or for anyone: then root neither writes it), or its
//                 folder may not be written or searched
//   EROFS         the file system is mounted read-only
//   EPERM         the file may not be changed at all (immutable or
//                 append-only: chattr +i, +a)
//   EFBIG         the file is larger than 64 KiB, or would become so
//   EISDIR        a folder stands at the path
//   EINVAL        something that is no regular file stands at the path (a
//                 pipe, socket or device), or the path names no folder
//   ENOENT        far2l's config folder (the plugins folder's parent) is
//                 missing
//   ENOTDIR       a part of the path that must be a folder is not one
//   ELOOP         links at the path lead round in a loop
//   ENAMETOOLONG  the path is longer than the system takes
//   ENOSPC        the disk is full (EDQUOT: the user's quota is)
//   EIO, ENOMEM, ...  as the system reports them
int SaveSettings(const char* path, bool on);

}  // namespace dentaro_far2l
