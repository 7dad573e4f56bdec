// The table on Linux: extended attributes (ACLs among them) by llistxattr,
// the room for a file taken with fallocate, the file's size kept.
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "posix/system_calls.h"

namespace dentaro_posix {
namespace {

int RowOpenAt(int folder, const char* path, int flags, mode_t mode) {
  return ::openat(folder, path, flags, mode);
}
int RowReserve(int fd, off_t offset, off_t size) {
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, size);
}
int RowFlock(int fd, int operation) { return ::flock(fd, operation); }

}  // namespace

const char kSystemName[] = "linux";

const SystemCalls kSystemCalls = {
    RowOpenAt,         ::close,     ::read,      ::write,      ::fsync,    ::fstat,
    ::fstatat,      ::fchmod,    ::fchown,    ::ftruncate,  RowReserve,    ::renameat,
    ::unlinkat,     ::mkdirat,   ::faccessat, ::readlinkat, ::llistxattr,
    nullptr,  // ACLs are extended attributes here
    RowFlock,          ::clock_gettime, ::nanosleep, ::getpid, ::geteuid,  ::getegid,
    ::getpwuid,     ::getcwd,
};

}  // namespace dentaro_posix
