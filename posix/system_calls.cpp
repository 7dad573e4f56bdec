// The wrappers over the table, the same on every system: POSIX.1-2008 and
// flock alone (each system's own calls are in its system_calls_*.cpp).
#include "posix/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dentaro_posix {
namespace {

// Retries `call` while it fails with EINTR: 0, or the errno value of its
// failure.
template <class Call>
int Retried(Call call) {
  for (;;) {
    // Only 0 counts as success, so this suits calls that return a status; those that return a
    // descriptor or a byte count have loops of their own.
    if (call() == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// Whether a list of attribute names (each NUL-terminated) holds any but an
// SELinux label, which every file has where SELinux is on, and which its
// policy gives a new file as well.
bool AnyButTheLabel(const char* names, std::size_t size) {
  constexpr char kLabel[] = "security.selinux";
  // The label alone is 17 bytes with its NUL: `length` is 16, `at` becomes 17 and the loop ends
  // with false. strnlen keeps a last name without a NUL from being read past `size`.
  for (std::size_t at = 0; at < size;) {
    const char* name = names + at;
    const std::size_t length = strnlen(name, size - at);
    if (length != sizeof kLabel - 1 || std::memcmp(name, kLabel, length) != 0) return true;
    at += length + 1;
  }
  return false;
}

}  // namespace

// Every wrapper below calls through this copy, so an entry changed here takes effect for all of
// them.
SystemCalls systemCalls = kSystemCalls;

int OpenAt(int folder, const char* path, int flags, mode_t mode, int* fd) {
  for (;;) {
    *fd = systemCalls.openat(folder, path, flags, mode);
    if (*fd >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int Open(const char* path, int flags, mode_t mode, int* fd) {
  return OpenAt(AT_FDCWD, path, flags, mode, fd);
}

int Close(int fd) {
  // EINTR is not retried here: the descriptor may already be released, and a second close could
  // hit one that another thread has just been given.
  if (systemCalls.close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

int ReadSome(int fd, char* bytes, std::size_t size, std::size_t* got) {
  for (;;) {
    const ssize_t read = systemCalls.read(fd, bytes, size);
    // A result of 0 with `*got` 0 is the end of the file, which is how CopyTemporaryInPlace knows
    // to stop.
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

// Reaching the end of the file early is no error: the caller must compare `*got` with `size`.
// After a failure `*got` still counts the bytes read before it.
int ReadAll(int fd, char* bytes, std::size_t size, std::size_t* got) {
  *got = 0;
  while (*got < size) {
    std::size_t read = 0;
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
    // Without this, a write that takes nothing would repeat forever.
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
int LstatAt(int folder, const char* path, struct stat* about) {
  // The link itself is looked at, not what it leads to; Resolve depends on that to see S_ISLNK.
  return Retried([&] { return systemCalls.fstatat(folder, path, about, AT_SYMLINK_NOFOLLOW); });
}
int Stat(const char* path, struct stat* about) {
  return Retried([&] { return systemCalls.fstatat(AT_FDCWD, path, about, 0); });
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
  // A system without this call has a null entry; BeginInPlace takes ENOTSUP as leave to write
  // without reserving room.
  if (systemCalls.reserve == nullptr) return ENOTSUP;
  // The entry must return nonzero and set errno on failure, since Retried reads the error from
  // there.
  return Retried([&] { return systemCalls.reserve(fd, offset, size); });
}
int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
  return Retried([&] { return systemCalls.renameat(fromFolder, from, toFolder, to); });
}
int Unlink(int folder, const char* path) {
  return Retried([&] { return systemCalls.unlinkat(folder, path, 0); });
}
int Mkdir(const char* path, mode_t mode) {
  return Retried([&] { return systemCalls.mkdirat(AT_FDCWD, path, mode); });
}
int AccessAt(int folder, const char* path, int mode) {
  // AT_EACCESS asks for the effective user and group, the ones an open is judged by; the default
  // would ask for the real ones.
  return Retried([&] { return systemCalls.faccessat(folder, path, mode, AT_EACCESS); });
}
int Flock(int fd, int operation) {
  return Retried([&] { return systemCalls.flock(fd, operation); });
}

int HasAttributes(const char* path, bool* has, bool* acl) {
  *has = *acl = false;
  // The ACL is asked for first, and one found sets both flags, because Begin looks at `acl` only
  // when `has` is true.
  if (systemCalls.hasAcl != nullptr) {
    int found;
    while ((found = systemCalls.hasAcl(path)) < 0 && errno == EINTR) {
    }
    if (found < 0) return errno;
    if (found > 0) return *has = *acl = true, 0;
  }
  if (systemCalls.listAttributes == nullptr) return ENOTSUP;
  // Room for a short list on the stack; a longer one holds more than the
  // label anyway.
  char names[64];
  for (;;) {
    // An empty buffer asks only for the size of the list.
    const ssize_t size = systemCalls.listAttributes(path, nullptr, 0);
    if (size < 0 && errno == EINTR) continue;
    if (size < 0) return errno;
    if (size == 0) return 0;
    if (static_cast<std::size_t>(size) > sizeof names) return *has = true, 0;
    const ssize_t listed = systemCalls.listAttributes(path, names, sizeof names);
    // ERANGE: attributes were added meanwhile.
    if (listed < 0 && errno == ERANGE) return *has = true, 0;
    if (listed < 0 && errno == EINTR) continue;
    if (listed < 0) return errno;
    *has = AnyButTheLabel(names, static_cast<std::size_t>(listed));
    return 0;
  }
}

int ReadlinkAt(int folder, const char* path, char* target, std::size_t size) {
  for (;;) {
    const ssize_t length = systemCalls.readlinkat(folder, path, target, size);
    // readlinkat adds no NUL and cuts a long text silently, so a length equal to `size` may be a
    // cut one and is refused. A 4096-byte buffer takes at most 4095 bytes of text.
    if (length >= 0 && static_cast<std::size_t>(length) < size) {
      target[length] = '\0';
      return 0;
    }
    if (length >= 0) return ENAMETOOLONG;
    if (errno != EINTR) return errno;
  }
}

void Sleep(long milliseconds) {
  // The nanoseconds must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  timespec left{};
  // A signal may end it early: the rest is slept, once.
  if (systemCalls.nanosleep(&wait, &left) != 0 && errno == EINTR) systemCalls.nanosleep(&left, nullptr);
}

long long MonotonicNanoseconds() {
  timespec now{};
  // This clock does not jump when the time of day is set, so LockFolder's deadline holds.
  systemCalls.clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

unsigned long long Entropy() {
  timespec now{};
  systemCalls.clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds stay below 2^30, so the shifted seconds do not overlap them; the process number
  // sets apart processes that ask at the same moment.
  return static_cast<unsigned long long>(now.tv_nsec) ^
         (static_cast<unsigned long long>(now.tv_sec) << 30) ^
         (static_cast<unsigned long long>(systemCalls.getpid()) << 42);
}

uid_t EffectiveUser() { return systemCalls.geteuid(); }
gid_t EffectiveGroup() { return systemCalls.getegid(); }

const char* AccountHome(uid_t user) {
  // The record belongs to the C library and a later lookup may overwrite it, so a caller that
  // keeps the path must copy it.
  const passwd* account = systemCalls.getpwuid(user);
  return account != nullptr ? account->pw_dir : nullptr;
}

bool WorkingFolder(char* path, std::size_t size) {
  // False also when the path does not fit in `size` bytes with its NUL.
  return size > 0 && systemCalls.getcwd(path, size) != nullptr;
}

}  // namespace dentaro_posix
