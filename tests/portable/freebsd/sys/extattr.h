// FreeBSD's <sys/extattr.h>, as far as posix/system_calls_freebsd.cpp uses
// it (extattr_get_file(2)): the names listed each after a length byte.
#pragma once

#include <sys/types.h>

#define EXTATTR_NAMESPACE_EMPTY 0x00000000
#define EXTATTR_NAMESPACE_USER 0x00000001
#define EXTATTR_NAMESPACE_SYSTEM 0x00000002

extern "C" ssize_t extattr_list_link(const char* path, int attrnamespace, void* data,
                                     size_t nbytes);
