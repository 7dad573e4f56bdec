/*
 * Runs file system calls through a replaceable table of function pointers and turns their -1 and
 * errno results into returned error codes. Calls that give 0 on success share one retry loop,
 * while those that return a descriptor or a byte count loop on their own, since their results need
 * checking first. The table is looked up again on each attempt, so a replaced entry also takes
 * effect in the retries.
 */
#include "posix/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dentaro_posix {
namespace {

// The system's open is variadic, so its address doesn't fit the table's three-argument pointer
// type; this function gives it a fixed signature.
int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

// Retries `call` while it fails with EINTR: 0, or the errno value of its
// failure.
template <class Call>
int Retried(Call call) {
  for (;;) {
    // Only 0 counts as success: a call returning a positive count would be taken for a failure and
    // a stale errno returned.
    if (call() == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

// The entries are positional and must stay in the order of the members of SystemCalls. Neighbours
// such as fstat and lstat differ in type, but read as a row they are easy to misplace.
const SystemCalls kSystemCalls = {
    SystemOpen, ::close,     ::read,   ::write,  ::fsync,     ::fstat,    ::lstat,
    ::fchmod,   ::fchown,    ::ftruncate, ::fallocate, ::rename, ::unlinkat,
    ::mkdir,    ::access,    ::listxattr, ::readlink, ::flock,
};

SystemCalls systemCalls = kSystemCalls;

int Open(const char* path, int flags, mode_t mode, int* fd) {
  for (;;) {
    *fd = systemCalls.open(path, flags, mode);
    if (*fd >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int Close(int fd) {
  // Trying again after EINTR could close a descriptor that another thread has just been given
  // under the same number.
  if (systemCalls.close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

int ReadSome(int fd, char* bytes, std::size_t size, std::size_t* got) {
  for (;;) {
    const ssize_t read = systemCalls.read(fd, bytes, size);
    if (read >= 0) {
      *got = static_cast<std::size_t>(read);
      return 0;
    }
    if (errno != EINTR) {
      *got = 0;
      return errno;
    }
  }
}

int ReadAll(int fd, char* bytes, std::size_t size, std::size_t* got) {
  *got = 0;
  while (*got < size) {
    std::size_t read = 0;
    // On an error, the count in `got` still covers the bytes read by the earlier rounds.
    if (const int error = ReadSome(fd, bytes + *got, size - *got, &read)) return error;
    if (read == 0) break;
    *got += read;
  }
  return 0;
}

int WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = systemCalls.write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // Without this, a call that keeps writing nothing would loop forever.
    if (written == 0) return EIO;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

int Fsync(int fd) {
  return Retried([&] { return systemCalls.fsync(fd); });
}
int Fstat(int fd, struct stat* about) {
  return Retried([&] { return systemCalls.fstat(fd, about); });
}
int Lstat(const char* path, struct stat* about) {
  return Retried([&] { return systemCalls.lstat(path, about); });
}
int Fchmod(int fd, mode_t mode) {
  return Retried([&] { return systemCalls.fchmod(fd, mode); });
}
int Fchown(int fd, uid_t owner, gid_t group) {
  return Retried([&] { return systemCalls.fchown(fd, owner, group); });
}
int Ftruncate(int fd, off_t size) {
  return Retried([&] { return systemCalls.ftruncate(fd, size); });
}
int Reserve(int fd, off_t offset, off_t size) {
  return Retried([&] { return systemCalls.fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, size); });
}
int Rename(const char* from, const char* to) {
  return Retried([&] { return systemCalls.rename(from, to); });
}
int Unlink(int folder, const char* path) {
  return Retried([&] { return systemCalls.unlinkat(folder, path, 0); });
}
int Mkdir(const char* path, mode_t mode) {
  return Retried([&] { return systemCalls.mkdir(path, mode); });
}
int Access(const char* path, int mode) {
  return Retried([&] { return systemCalls.access(path, mode); });
}
int Flock(int fd, int operation) {
  return Retried([&] { return systemCalls.flock(fd, operation); });
}

int HasAttributes(const char* path, bool* has) {
  *has = false;
  // Every file has a label where SELinux is on: one its policy gives a new
  // file as well, so it alone does not count.
  constexpr char kLabel[] = "security.selinux";
  for (;;) {
    const ssize_t size = systemCalls.listxattr(path, nullptr, 0);
    if (size < 0 && errno == EINTR) continue;
    if (size < 0) return errno;
    if (size == 0) return 0;
    // Each listed name ends in a NUL, so the label alone takes 17 bytes, 16 letters and the NUL. A
    // longer list must hold another name.
    if (static_cast<std::size_t>(size) > sizeof kLabel) {
      *has = true;
      return 0;
    }
    char names[sizeof kLabel];
    // A list of up to 17 bytes may still be another name, such as "user.a" with 7, so the names
    // themselves are compared.
    const ssize_t listed = systemCalls.listxattr(path, names, sizeof names);
    if (listed < 0 && errno == EINTR) continue;
    // ERANGE: attributes were added meanwhile.
    *has = listed != 0 && (listed != static_cast<ssize_t>(sizeof kLabel) ||
                           std::memcmp(names, kLabel, sizeof kLabel) != 0);
    return 0;
  }
}

int Readlink(const char* path, char* target, std::size_t size) {
  for (;;) {
    const ssize_t length = systemCalls.readlink(path, target, size);
    // readlink adds no NUL and cuts a long target silently, so a full buffer counts as too small.
    // With `size` 8, a target of 7 bytes fits and one of 8 gives ENAMETOOLONG.
    if (length >= 0 && static_cast<std::size_t>(length) < size) {
      target[length] = '\0';
      return 0;
    }
    if (length >= 0) return ENAMETOOLONG;
    if (errno != EINTR) return errno;
  }
}

}  // namespace dentaro_posix
