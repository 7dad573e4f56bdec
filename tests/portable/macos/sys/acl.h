// macOS's <sys/acl.h>, as far as posix/system_calls_macos.cpp uses it: ACLs
// kept apart from the extended attributes, of the one type ACL_TYPE_EXTENDED.
#pragma once

typedef struct _acl* acl_t;
typedef enum {
  ACL_TYPE_EXTENDED = 0x00000100,
  ACL_TYPE_ACCESS = 0x00000000,
  ACL_TYPE_DEFAULT = 0x00000001,
  ACL_TYPE_AFS = 0x00000002,
  ACL_TYPE_CODA = 0x00000003,
  ACL_TYPE_NTFS = 0x00000004,
  ACL_TYPE_NWFS = 0x00000005
} acl_type_t;

extern "C" acl_t acl_get_link_np(const char* path, acl_type_t type);
extern "C" int acl_free(void* object);
