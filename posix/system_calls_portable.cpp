// The table on a system this code knows no more of: POSIX.1-2008 alone
// (and flock, which every system far2l runs on has). No room is taken
// before a file is written in place, and no extended attribute or ACL is
// seen: where a system keeps those, it needs a table of its own, or a file
// that has them would be replaced and lose them.
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include "posix/system_calls.h"

namespace dentaro_posix {
namespace {

int RowOpenAt(int folder, const char* path, int flags, mode_t mode) {
  return ::openat(folder, path, flags, mode);
}
int RowFlock(int fd, int operation) { return ::flock(fd, operation); }

}  // namespace

const char kSystemName[] = "portable";

const SystemCalls kSystemCalls = {
    RowOpenAt,     ::close,     ::read,      ::write,      ::fsync,  ::fstat,
    ::fstatat,  ::fchmod,    ::fchown,    ::ftruncate,
    nullptr,  // no way to take room that keeps the file's size
    ::renameat, ::unlinkat,  ::mkdirat,   ::faccessat,  ::readlinkat,
    nullptr,  // no extended attributes known
    nullptr,  // no ACLs known
    RowFlock,      ::clock_gettime, ::nanosleep, ::getpid, ::geteuid, ::getegid,
    ::getpwuid, ::getcwd,
};

}  // namespace dentaro_posix
