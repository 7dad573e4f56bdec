// The system calls the POSIX file code makes, each through one table, so
// that a test can put a failing call in the place of any of them; and the
// wrappers every caller uses, which handle EINTR here, once.
//
// Every wrapper returns 0 or the errno value that says why it failed (never
// -1 with errno to read later: a caller's clean-up calls may change errno,
// never a result already taken).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace dentaro_posix {

// One entry per system call, typed as the system declares it.
struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* bytes, std::size_t size);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*fsync)(int fd);
  int (*fstat)(int fd, struct stat* about);
  int (*lstat)(const char* path, struct stat* about);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*ftruncate)(int fd, off_t size);
  int (*fallocate)(int fd, int mode, off_t offset, off_t size);
  int (*rename)(const char* from, const char* to);
  int (*unlinkat)(int folder, const char* path, int flags);
  int (*mkdir)(const char* path, mode_t mode);
  int (*access)(const char* path, int mode);
  ssize_t (*listxattr)(const char* path, char* names, std::size_t size);
  ssize_t (*readlink)(const char* path, char* target, std::size_t size);
  int (*flock)(int fd, int operation);
};

// The system's own calls.
extern const SystemCalls kSystemCalls;
// The calls in use: kSystemCalls unless a test replaced some. Code built
// into a module keeps it hidden there (the module exports only its entry
// points), so only a test program that links this code can change it.
extern SystemCalls systemCalls;

// ---- The wrappers: EINTR retried; 0 or an errno value ----------------------

// Opens `path`; the descriptor goes to `fd` (-1 on failure).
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
int Lstat(const char* path, struct stat* about);
int Fchmod(int fd, mode_t mode);
int Fchown(int fd, uid_t owner, gid_t group);
int Ftruncate(int fd, off_t size);
// Takes room on the disk for the file's bytes from `offset` on, `size` of
// them, the file's size kept (Linux's FALLOC_FL_KEEP_SIZE): a later write
// there then never finds the disk full. EOPNOTSUPP where the file system
// cannot.
int Reserve(int fd, off_t offset, off_t size);
int Rename(const char* from, const char* to);
// Removes `path`, relative to the open folder `folder` (AT_FDCWD: the
// working folder).
int Unlink(int folder, const char* path);
int Mkdir(const char* path, mode_t mode);
int Access(const char* path, int mode);
// Whether `path` has extended attributes (ACLs among them) that a new file
// would not get: any but an SELinux label alone. 0 and `has` set, or an
// errno value (ENOTSUP where the file system keeps none).
int HasAttributes(const char* path, bool* has);
// The target of the link at `path`, NUL-terminated in `target` (`size`
// bytes); ENAMETOOLONG when it does not fit.
int Readlink(const char* path, char* target, std::size_t size);
int Flock(int fd, int operation);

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
