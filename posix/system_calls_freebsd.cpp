// The table on FreeBSD: extended attributes by extattr_list_link in the
// user namespace (its names, each after a length byte, turned into the
// NUL-terminated list the table gives), and ACLs, which FreeBSD keeps apart
// from them (POSIX.1e on UFS, NFSv4 on ZFS), found by acl_get_link_np and
// acl_is_trivial_np. No room is taken before a file is written in place:
// posix_fallocate would change the file's size (and ZFS takes none).
#include <sys/types.h>
#include <sys/acl.h>
#include <sys/extattr.h>

#include <cerrno>
#include <cstring>

#include "posix/system_calls_posix.h"

namespace dentaro_posix {
namespace {

ssize_t ListAttributes(const char* path, char* names, std::size_t size) {
  const ssize_t listed = ::extattr_list_link(path, EXTATTR_NAMESPACE_USER, names, size);
  if (listed <= 0 || names == nullptr) return listed;
  // "\3abc\2de" becomes "abc\0de\0": as long, each name moved one byte on.
  std::size_t at = 0;
  while (at < static_cast<std::size_t>(listed)) {
    const std::size_t length = static_cast<unsigned char>(names[at]);
    if (at + 1 + length > static_cast<std::size_t>(listed)) break;
    std::memmove(names + at, names + at + 1, length);
    names[at + length] = '\0';
    at += length + 1;
  }
  return listed;
}

int HasAcl(const char* path) {
  const acl_type_t type = ::lpathconf(path, _PC_ACL_NFS4) > 0 ? ACL_TYPE_NFS4 : ACL_TYPE_ACCESS;
  const acl_t acl = ::acl_get_link_np(path, type);
  if (acl == nullptr) return errno == EINVAL || errno == EOPNOTSUPP ? 0 : -1;
  int trivial = 1;
  const int checked = ::acl_is_trivial_np(acl, &trivial);
  ::acl_free(acl);
  if (checked != 0) return -1;
  return trivial ? 0 : 1;
}

constexpr SystemCalls FreeBsdCalls() {
  SystemCalls calls = posix_calls::Calls();
  calls.listAttributes = ListAttributes;
  calls.hasAcl = HasAcl;
  return calls;
}

}  // namespace

const char kSystemName[] = "freebsd";

constinit const SystemCalls kSystemCalls = FreeBsdCalls();

}  // namespace dentaro_posix
