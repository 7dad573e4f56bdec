// FreeBSD's <sys/acl.h>, as far as posix/system_calls_freebsd.cpp uses it
// (acl(3), acl_get(3), acl_is_trivial_np(3)): POSIX.1e ACLs on UFS, NFSv4
// ACLs on ZFS, both kept apart from the extended attributes.
#pragma once

#include <sys/types.h>

typedef int acl_type_t;
typedef struct acl_t_struct* acl_t;

#define ACL_TYPE_ACCESS_OLD 0x00000000
#define ACL_TYPE_DEFAULT_OLD 0x00000001
#define ACL_TYPE_ACCESS 0x00000002
#define ACL_TYPE_DEFAULT 0x00000003
#define ACL_TYPE_NFS4 0x00000004

extern "C" acl_t acl_get_link_np(const char* path, acl_type_t type);
extern "C" int acl_is_trivial_np(const acl_t acl, int* trivialp);
extern "C" int acl_free(void* obj_p);
