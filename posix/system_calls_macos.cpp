// The table on macOS: a flush that reaches the disk (F_FULLFSYNC: fsync
// there leaves the data in the drive's cache), room taken with
// F_PREALLOCATE (the file's size kept), extended attributes by listxattr
// with its options argument (com.apple.* among them: a file that has any is
// written in place, so that they stay), and ACLs, which macOS keeps apart
// from the extended attributes, found by acl_get_link_np.
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/xattr.h>

#include <cerrno>

#include "posix/system_calls_posix.h"

namespace dentaro_posix {
namespace {

int FullFsync(int fd) {
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
  // A file system (or a folder) that takes no F_FULLFSYNC gets the plain one.
  if (errno == ENOTSUP || errno == EINVAL || errno == ENOTTY) return ::fsync(fd);
  return -1;
}

int Reserve(int fd, off_t, off_t size) {
  // From the file's physical end: the blocks past its size that it holds
  // already count towards it.
  fstore_t store = {F_ALLOCATEALL, F_PEOFPOSMODE, 0, size, 0};
  return ::fcntl(fd, F_PREALLOCATE, &store) == -1 ? -1 : 0;
}

ssize_t ListAttributes(const char* path, char* names, std::size_t size) {
  return ::listxattr(path, names, size, XATTR_NOFOLLOW);
}

int HasAcl(const char* path) {
  const acl_t acl = ::acl_get_link_np(path, ACL_TYPE_EXTENDED);
  if (acl == nullptr) return errno == ENOENT || errno == ENOTSUP ? 0 : -1;
  ::acl_free(acl);
  return 1;
}

constexpr SystemCalls MacOsCalls() {
  SystemCalls calls = posix_calls::Calls();
  calls.fsync = FullFsync;
  calls.reserve = Reserve;
  calls.listAttributes = ListAttributes;
  calls.hasAcl = HasAcl;
  return calls;
}

}  // namespace

const char kSystemName[] = "macos";

constinit const SystemCalls kSystemCalls = MacOsCalls();

}  // namespace dentaro_posix
