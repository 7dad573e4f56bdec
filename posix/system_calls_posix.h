// The table as POSIX.1-2008 (and flock) fills it, for each system's file to
// start from: only what a system does otherwise is that file's own. Included
// by the system_calls_*.cpp files alone.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "posix/system_calls.h"

namespace dentaro_posix {
namespace posix_calls {

// openat and flock with the table's own types (openat takes its mode as a
// variadic argument, flock may be a macro's target).
inline int OpenAt(int folder, const char* path, int flags, mode_t mode) {
  return ::openat(folder, path, flags, mode);
}
inline int Flock(int fd, int operation) { return ::flock(fd, operation); }

// No room taken before a file is written in place, no extended attributes
// and no ACLs known: the entries a system fills where it has them.
constexpr SystemCalls Calls() {
  return {OpenAt,      ::close,      ::read,      ::write,     ::fsync,
          ::fstat,     ::fstatat,    ::fchmod,    ::fchown,    ::ftruncate,
          nullptr,     ::renameat,   ::unlinkat,  ::mkdirat,   ::faccessat,
          ::readlinkat, nullptr,     nullptr,     Flock,       ::clock_gettime,
          ::nanosleep, ::getpid,     ::geteuid,   ::getegid,   ::getpwuid,
          ::getcwd};
}

}  // namespace posix_calls
}  // namespace dentaro_posix
