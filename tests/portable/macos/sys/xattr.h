// macOS's <sys/xattr.h>, as far as posix/system_calls_macos.cpp uses it:
// the calls take an options argument that Linux's do not.
#pragma once

#include <sys/types.h>

#define XATTR_NOFOLLOW 0x0001

extern "C" ssize_t listxattr(const char* path, char* namebuff, size_t size, int options);
