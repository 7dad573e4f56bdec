// The system calls the POSIX file code makes, each through one table, so
// that a test can put a failing call in the place of any of them; and the
// wrappers every caller uses, which handle EINTR here, once.
//
// The table is filled once per system, in a file of its own
// (system_calls_linux.cpp, system_calls_macos.cpp, system_calls_freebsd.cpp,
// and system_calls_portable.cpp: POSIX.1-2008 alone, for any other system);
// the build picks one (posix/CMakeLists.txt). What a system has no call for
// is a null entry, and the wrapper says so (ENOTSUP) or does without.
//
// Every wrapper returns 0 or the errno value that says why it failed (never
// -1 with errno to read later: a caller's clean-up calls may change errno,
// never a result already taken).
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>

namespace dentaro_posix {

// One entry per call, typed as POSIX declares it where POSIX has it.
struct SystemCalls {
  int (*openat)(int folder, const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* bytes, std::size_t size);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  // A flush that reaches the disk itself (macOS: F_FULLFSYNC).
  int (*fsync)(int fd);
  int (*fstat)(int fd, struct stat* about);
  int (*fstatat)(int folder, const char* path, struct stat* about, int flags);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*ftruncate)(int fd, off_t size);
  // Takes room on the disk for `size` bytes from `offset` on, the file's
  // size kept. Null where the system cannot.
  int (*reserve)(int fd, off_t offset, off_t size);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*unlinkat)(int folder, const char* path, int flags);
  int (*mkdirat)(int folder, const char* path, mode_t mode);
  int (*faccessat)(int folder, const char* path, int mode, int flags);
  ssize_t (*readlinkat)(int folder, const char* path, char* target, std::size_t size);
  // The names of the extended attributes of the file at `path` (not
  // following a link), each NUL-terminated, as Linux lists them; with a
  // null `names`, the size the list needs. Null where the system keeps
  // none.
  ssize_t (*listAttributes)(const char* path, char* names, std::size_t size);
  // 1 when the file at `path` has an access control list beyond its
  // permission bits, 0 when not, -1 and errno. Null where ACLs are among
  // the extended attributes (Linux) or the system has none.
  int (*hasAcl)(const char* path);
  int (*flock)(int fd, int operation);
  int (*clock_gettime)(clockid_t clock, struct timespec* now);
  int (*nanosleep)(const struct timespec* wait, struct timespec* left);
  pid_t (*getpid)();
  uid_t (*geteuid)();
  gid_t (*getegid)();
  struct passwd* (*getpwuid)(uid_t user);
  char* (*getcwd)(char* path, std::size_t size);
};

// The system's own calls, as this build's system file fills them.
extern const SystemCalls kSystemCalls;
// The calls in use: kSystemCalls unless a test replaced some. Code built
// into a module keeps it hidden there (the module exports only its entry
// points), so only a test program that links this code can change it.
extern SystemCalls systemCalls;
// The system the table was filled for: "linux", "macos", "freebsd" or
// "portable".
extern const char kSystemName[];

// ---- The wrappers: EINTR retried; 0 or an errno value ----------------------

// Opens `path`, relative to the open folder `folder` (AT_FDCWD: the working
// folder); the descriptor goes to `fd` (-1 on failure).
int OpenAt(int folder, const char* path, int flags, mode_t mode, int* fd);
int Open(const char* path, int flags, mode_t mode, int* fd);
// Closes `fd`. An EINTR counts as closed: Linux has let the descriptor go.
int Close(int fd);
// Reads into `bytes` until `size` bytes are there or the file ends; how
// many were read goes to `got`.
int ReadAll(int fd, char* bytes, std::size_t size, std::size_t* got);
// Reads what one call gives, at most `size` bytes; 0 in `got` at the end.
int ReadSome(int fd, char* bytes, std::size_t size, std::size_t* got);
// Writes all `size` bytes, however many calls that takes. A call that
// writes nothing and reports no error gives EIO.
int WriteAll(int fd, const char* bytes, std::size_t size);
int Fsync(int fd);
int Fstat(int fd, struct stat* about);
// The file `path` names in `folder`, not following a link there.
int LstatAt(int folder, const char* path, struct stat* about);
// The file `path` leads to, following links.
int Stat(const char* path, struct stat* about);
int Fchmod(int fd, mode_t mode);
int Fchown(int fd, uid_t owner, gid_t group);
int Ftruncate(int fd, off_t size);
// Takes room on the disk for the file's bytes from `offset` on, `size` of
// them, the file's size kept: a later write there then never finds the
// disk full. ENOTSUP where the system or the file system cannot.
int Reserve(int fd, off_t offset, off_t size);
int RenameAt(int fromFolder, const char* from, int toFolder, const char* to);
// Removes `path`, relative to the open folder `folder` (AT_FDCWD: the
// working folder).
int Unlink(int folder, const char* path);
int Mkdir(const char* path, mode_t mode);
// Whether the process may `mode` (W_OK, ...) the file `path` in `folder`,
// as its effective user: 0 or why not.
int AccessAt(int folder, const char* path, int mode);
// Whether the file at `path` (not followed, if a link) has what a new file
// in its place would not get: extended attributes (any but an SELinux label
// alone, which a new file gets too), or an access control list where the
// system keeps those apart. 0 and `has` set (`acl` too when the reason is
// its ACL), or an errno value (ENOTSUP where the file system keeps
// neither).
int HasAttributes(const char* path, bool* has, bool* acl);
// The target of the link `path` in `folder`, NUL-terminated in `target`
// (`size` bytes); ENAMETOOLONG when it does not fit.
int ReadlinkAt(int folder, const char* path, char* target, std::size_t size);
int Flock(int fd, int operation);
// Sleeps about `milliseconds`.
void Sleep(long milliseconds);
// Nanoseconds of a clock that only goes forward, for a deadline.
long long MonotonicNanoseconds();
// A number that differs between processes and calls, to make names from.
unsigned long long Entropy();
uid_t EffectiveUser();
gid_t EffectiveGroup();
// The account of `user`'s home folder; null when it has none (no entry).
const char* AccountHome(uid_t user);
// The working folder, NUL-terminated in `path`; false when it does not fit
// or cannot be had.
bool WorkingFolder(char* path, std::size_t size);

// Closes a descriptor on every way out of a scope.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // The slot an Open call fills; whatever was open is closed first.
  int* Slot() {
    Close();
    return &fd_;
  }
  // Closes it now: 0 or why the close failed (a write it reports).
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 ? dentaro_posix::Close(fd) : 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace dentaro_posix
