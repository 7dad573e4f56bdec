// The table on Linux: extended attributes (ACLs among them) by llistxattr,
// the room for a file taken with fallocate, the file's size kept.
#include <fcntl.h>
#include <sys/xattr.h>

#include "posix/system_calls_posix.h"

namespace dentaro_posix {
namespace {

int Reserve(int fd, off_t offset, off_t size) {
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, size);
}

constexpr SystemCalls LinuxCalls() {
  SystemCalls calls = posix_calls::Calls();
  calls.reserve = Reserve;
  calls.listAttributes = ::llistxattr;
  return calls;
}

}  // namespace

const char kSystemName[] = "linux";

constinit const SystemCalls kSystemCalls = LinuxCalls();

}  // namespace dentaro_posix
