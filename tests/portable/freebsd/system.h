// What FreeBSD declares, beyond POSIX.1-2008, that
// posix/system_calls_freebsd.cpp uses and this machine lacks, written from
// FreeBSD's manual pages (pathconf(2)): put in front of that file (-include)
// so that it compiles here as it would there.
#pragma once

#include <unistd.h>

#define _PC_ACL_NFS4 64

extern "C" long lpathconf(const char* path, int name);
