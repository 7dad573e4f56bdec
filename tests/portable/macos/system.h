// What macOS declares, beyond POSIX.1-2008, that posix/system_calls_macos.cpp
// uses and this machine lacks, written from Apple's manual pages (fcntl(2),
// listxattr(2), acl(3)): put in front of that file (-include) so that it
// compiles here as it would there. The values are macOS's; only the names,
// types and arities matter for the check.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#define F_PREALLOCATE 42
#define F_FULLFSYNC 51
#define F_ALLOCATEALL 0x00000004
#define F_PEOFPOSMODE 3

typedef struct fstore {
  unsigned int fst_flags;
  int fst_posmode;
  off_t fst_offset;
  off_t fst_length;
  off_t fst_bytesalloc;
} fstore_t;
