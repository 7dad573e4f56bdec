// macOS's attribute and ACL calls as posix/system_calls_macos.cpp declares
// them (tests/portable/macos/sys/), done by Linux's, so that macOS's table
// runs the file replacement's tests here: listxattr with its options
// argument lists what llistxattr lists; an ACL is Linux's POSIX ACL
// (system.posix_acl_access). F_FULLFSYNC and F_PREALLOCATE are Linux's
// fcntl, which refuses them (EINVAL): the table's fallbacks then run.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "tests/portable/macos/sys/acl.h"

struct _acl {};

extern "C" ssize_t listxattr(const char* path, char* names, size_t size, int) {
  return ::syscall(SYS_llistxattr, path, names, size);
}

extern "C" acl_t acl_get_link_np(const char* path, acl_type_t) {
  static _acl one;
  if (::syscall(SYS_lgetxattr, path, "system.posix_acl_access", nullptr, 0) >= 0) return &one;
  // macOS says ENOENT for a file without an ACL.
  if (errno == ENODATA) errno = ENOENT;
  return nullptr;
}

extern "C" int acl_free(void*) { return 0; }
