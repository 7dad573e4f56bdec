// FreeBSD's attribute and ACL calls as posix/system_calls_freebsd.cpp
// declares them (tests/portable/freebsd/), done by Linux's, so that
// FreeBSD's table runs the file replacement's tests here: the user
// namespace lists Linux's "user." attributes, each name after its length;
// every file has an ACL, trivial unless Linux's POSIX ACL
// (system.posix_acl_access) is there; no file system has NFSv4 ACLs.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/portable/freebsd/sys/acl.h"
#include "tests/portable/freebsd/sys/extattr.h"

struct acl_t_struct {
  bool extended;
};

extern "C" ssize_t extattr_list_link(const char* path, int attrnamespace, void* data,
                                     size_t nbytes) {
  char names[4096];
  const long listed = ::syscall(SYS_llistxattr, path, names, sizeof names);
  if (listed < 0) return -1;
  if (attrnamespace != EXTATTR_NAMESPACE_USER) return 0;
  constexpr char kUser[] = "user.";
  std::size_t out = 0;
  for (long at = 0; at < listed; at += static_cast<long>(std::strlen(names + at)) + 1) {
    const char* name = names + at;
    if (std::strncmp(name, kUser, sizeof kUser - 1) != 0) continue;
    const std::size_t length = std::strlen(name) - (sizeof kUser - 1);
    if (data != nullptr && out + 1 + length > nbytes) {
      errno = ERANGE;
      return -1;
    }
    if (data != nullptr) {
      static_cast<char*>(data)[out] = static_cast<char>(length);
      std::memcpy(static_cast<char*>(data) + out + 1, name + sizeof kUser - 1, length);
    }
    out += 1 + length;
  }
  return static_cast<ssize_t>(out);
}

extern "C" acl_t acl_get_link_np(const char* path, acl_type_t type) {
  if (type != ACL_TYPE_ACCESS) {
    errno = EINVAL;
    return nullptr;
  }
  const bool extended =
      ::syscall(SYS_lgetxattr, path, "system.posix_acl_access", nullptr, 0) >= 0;
  return new acl_t_struct{extended};
}

extern "C" int acl_is_trivial_np(const acl_t acl, int* trivialp) {
  *trivialp = acl->extended ? 0 : 1;
  return 0;
}

extern "C" int acl_free(void* obj_p) {
  delete static_cast<acl_t_struct*>(obj_p);
  return 0;
}

extern "C" long lpathconf(const char*, int) { return 0; }
