// Faults put into the POSIX layer's table of system calls
// (posix/system_calls.h) for one scope: the code a test program links then
// meets a failing write, fsync or rename exactly where the test wants it.
// A built module keeps its own table, hidden: these reach only code that is
// compiled into the test program.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <type_traits>

#include "posix/system_calls.h"

namespace faults {

using dentaro_posix::kSystemCalls;
using dentaro_posix::SystemCalls;

// The table for as long as it lives; the system's own calls after.
class Replaced {
 public:
  Replaced() = default;
  ~Replaced() { dentaro_posix::systemCalls = kSystemCalls; }
  Replaced(const Replaced&) = delete;
  Replaced& operator=(const Replaced&) = delete;
  SystemCalls& Calls() { return dentaro_posix::systemCalls; }
};

// Whether `fd` is a folder, else a file.
inline bool IsFolder(int fd) {
  struct stat about;
  return kSystemCalls.fstat(fd, &about) == 0 && S_ISDIR(about.st_mode);
}

// Every write fails with `Error`.
template <int Error>
ssize_t FailingWrite(int, const void*, std::size_t) {
  errno = Error;
  return -1;
}

// A write at the file's start puts one byte, every later one fails with
// `Error` (a disk that fills up in the middle of a write).
template <int Error>
ssize_t WriteOneByteThenFail(int fd, const void* bytes, std::size_t size) {
  if (size == 0 || lseek(fd, 0, SEEK_CUR) != 0) {
    errno = Error;
    return -1;
  }
  return kSystemCalls.write(fd, bytes, 1);
}

// fsync fails with EIO for files, works for folders (or the other way).
template <bool Folders>
int FailingFsync(int fd) {
  if (IsFolder(fd) != Folders) return kSystemCalls.fsync(fd);
  errno = EIO;
  return -1;
}

// Closing a file reports a failed write (as NFS does), the descriptor let go.
inline int FailingCloseOfFiles(int fd) {
  const bool folder = IsFolder(fd);
  const int closed = kSystemCalls.close(fd);
  if (folder || closed != 0) return closed;
  errno = EIO;
  return -1;
}

// Every rename fails with `Error` (EBUSY: the file is a mount point).
template <int Error = EIO>
int FailingRename(int, const char*, int, const char*) {
  errno = Error;
  return -1;
}

inline int FullDiskReserve(int, off_t, off_t) {
  errno = ENOSPC;
  return -1;
}

// Creating a file fails with ENOSPC (no inode left); opening one works.
inline int FullDiskOpen(int folder, const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) != 0) {
    errno = ENOSPC;
    return -1;
  }
  return kSystemCalls.openat(folder, path, flags, mode);
}

// ---- EINTR: every other call of an entry interrupted --------------------------

// Interrupted<&SystemCalls::NAME>::Call fails every other call with EINTR
// (as a signal arriving would), does the others, and writes at most 3 bytes
// a call: code that does not retry, or that takes a short write for a whole
// one, then goes wrong.
template <auto Entry>
struct Interrupted;

// Whether two entries of the table are the same one.
template <class A, class B>
constexpr bool SameEntry(A a, B b) {
  if constexpr (std::is_same_v<A, B>) {
    return a == b;
  } else {
    return false;
  }
}

template <class Result, class... Arguments, Result (*SystemCalls::*Entry)(Arguments...)>
struct Interrupted<Entry> {
  static Result Call(Arguments... arguments) {
    static bool interrupt = false;
    interrupt = !interrupt;
    if (interrupt) {
      // Linux has let the descriptor go when close reports EINTR.
      if constexpr (SameEntry(Entry, &SystemCalls::close)) (kSystemCalls.*Entry)(arguments...);
      errno = EINTR;
      return Result(-1);
    }
    if constexpr (SameEntry(Entry, &SystemCalls::write)) {
      return ShortWrite(arguments...);
    } else {
      return (kSystemCalls.*Entry)(arguments...);
    }
  }

 private:
  static ssize_t ShortWrite(int fd, const void* bytes, std::size_t size) {
    return kSystemCalls.write(fd, bytes, size < 3 ? size : 3);
  }
};

// Every entry of the table that a signal can interrupt, interrupted so
// (an entry the system has none for stays null).
template <auto Entry>
void Interrupt(SystemCalls& calls) {
  if (calls.*Entry != nullptr) calls.*Entry = Interrupted<Entry>::Call;
}

inline void InterruptEveryCall(SystemCalls& calls) {
  Interrupt<&SystemCalls::openat>(calls);
  Interrupt<&SystemCalls::close>(calls);
  Interrupt<&SystemCalls::read>(calls);
  Interrupt<&SystemCalls::write>(calls);
  Interrupt<&SystemCalls::fsync>(calls);
  Interrupt<&SystemCalls::fstat>(calls);
  Interrupt<&SystemCalls::fstatat>(calls);
  Interrupt<&SystemCalls::fchmod>(calls);
  Interrupt<&SystemCalls::fchown>(calls);
  Interrupt<&SystemCalls::ftruncate>(calls);
  Interrupt<&SystemCalls::reserve>(calls);
  Interrupt<&SystemCalls::renameat>(calls);
  Interrupt<&SystemCalls::unlinkat>(calls);
  Interrupt<&SystemCalls::mkdirat>(calls);
  Interrupt<&SystemCalls::faccessat>(calls);
  Interrupt<&SystemCalls::readlinkat>(calls);
  Interrupt<&SystemCalls::listAttributes>(calls);
  Interrupt<&SystemCalls::hasAcl>(calls);
  Interrupt<&SystemCalls::flock>(calls);
}

}  // namespace faults
