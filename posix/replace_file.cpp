#include "posix/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "posix/system_calls.h"

namespace dentaro_posix {
namespace {

// A file name holds 255 bytes at most.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kRandomLength = 6;
constexpr char kSaving[] = ".saving-";
constexpr mode_t kSpecialBits = S_ISUID | S_ISGID;

// Copies `length` bytes of `text` to `out` (`size` bytes) after its first
// `used`, NUL-terminated; false when that does not fit.
bool Append(char* out, std::size_t size, std::size_t* used, const char* text, std::size_t length) {
  if (length >= size - *used) return false;
  std::memcpy(out + *used, text, length);
  *used += length;
  out[*used] = '\0';
  return true;
}

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Six letters or digits that another call, in this process or another, is
// unlikely to give; a name taken already is simply tried again.
void RandomName(char (&name)[kRandomLength + 1]) {
  static std::atomic<std::uint64_t> calls{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                    (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                    (static_cast<std::uint64_t>(getpid()) << 42) ^
                    (++calls * 0x9e3779b97f4a7c15ull);
  // splitmix64's finaliser spreads every input bit over the result.
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  x ^= x >> 31;
  constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (std::size_t i = 0; i < kRandomLength; ++i) {
    name[i] = kAlphabet[x % (sizeof kAlphabet - 1)];
    x /= sizeof kAlphabet - 1;
  }
  name[kRandomLength] = '\0';
}

}  // namespace

void TemporaryPrefix(const char* fileName, char (&prefix)[kTemporaryPrefixSize]) {
  constexpr std::size_t kAdded = sizeof kSaving - 1 + kRandomLength;
  const std::size_t length = std::strlen(fileName);
  if (1 + length + kAdded <= kLongestName) {
    std::snprintf(prefix, sizeof prefix, ".%s%s", fileName, kSaving);
    return;
  }
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (std::size_t i = 0; i < length; ++i)
    hash = (hash ^ static_cast<unsigned char>(fileName[i])) * 16777619u;
  char tail[10];
  std::snprintf(tail, sizeof tail, "~%08x", static_cast<unsigned>(hash));
  std::size_t keep = kLongestName - 1 - (sizeof tail - 1) - kAdded;
  while (keep > 0 && (static_cast<unsigned char>(fileName[keep]) & 0xc0) == 0x80) --keep;
  std::snprintf(prefix, sizeof prefix, ".%.*s%s%s", static_cast<int>(keep), fileName, tail,
                kSaving);
}

int RemoveTemporaries(int folderFd, const char* prefix) {
  const int listed = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  if (listed < 0) return errno;
  DIR* folder = fdopendir(listed);
  if (folder == nullptr) {
    const int error = errno;
    close(listed);
    return error;
  }
  rewinddir(folder);
  const std::size_t prefixLength = std::strlen(prefix);
  int result = 0;
  while (const dirent* entry = readdir(folder)) {
    const char* name = entry->d_name;
    if (std::strlen(name) != prefixLength + kRandomLength ||
        std::strncmp(name, prefix, prefixLength) != 0)
      continue;
    bool random = true;
    for (std::size_t i = prefixLength; i < prefixLength + kRandomLength; ++i)
      random = random && IsLetterOrDigit(name[i]);
    struct stat about;
    if (!random || fstatat(folderFd, name, &about, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(about.st_mode))
      continue;
    if (const int error = Unlink(folderFd, name); error != 0 && error != ENOENT) result = error;
  }
  closedir(folder);
  return result;
}

// ---- FileReplacement -------------------------------------------------------

struct FileReplacement::Paths {
  char target[PATH_MAX];
  char folder[PATH_MAX];
  char temporary[PATH_MAX];
  char link[PATH_MAX];  // a link's text, while links are followed
  char prefix[kTemporaryPrefixSize];  // of the temporary file's name
};

FileReplacement::~FileReplacement() {
  Abandon();
  std::free(paths_);
}

const char* FileReplacement::Target() const { return paths_ != nullptr ? paths_->target : ""; }
const char* FileReplacement::Folder() const { return paths_ != nullptr ? paths_->folder : ""; }
const char* FileReplacement::Temporary() const {
  return paths_ != nullptr ? paths_->temporary : "";
}

int FileReplacement::Fail(Step step, int error) {
  failed_ = step;
  error_ = error;
  Abandon();
  return error;
}

void FileReplacement::Abandon() {
  if (fd_ >= 0) Close(fd_);
  fd_ = -1;
  if (temporaryMade_) Unlink(AT_FDCWD, paths_->temporary);
  temporaryMade_ = false;
  // Lets the lock go with it.
  if (folderFd_ >= 0) Close(folderFd_);
  folderFd_ = -1;
}

// Follows symbolic links from `path` to the file they lead to, which may be
// missing; fills the target, its folder and `exists_`.
int FileReplacement::Resolve(const char* path) {
  Paths& p = *paths_;
  std::size_t used = 0;
  if (!Append(p.target, sizeof p.target, &used, path, std::strlen(path))) return ENAMETOOLONG;
  struct stat about;
  for (int hops = 0;; ++hops) {
    if (hops == 40) return ELOOP;
    const int error = Lstat(p.target, &about);
    if (error == ENOENT) break;
    if (error != 0) return error;
    if (!S_ISLNK(about.st_mode)) {
      exists_ = true;
      break;
    }
    if (const int failed = Readlink(p.target, p.link, sizeof p.link)) return failed;
    // A relative link is relative to the folder that holds it.
    const char* slash = std::strrchr(p.target, '/');
    used = p.link[0] == '/' || slash == nullptr ? 0 : static_cast<std::size_t>(slash - p.target) + 1;
    if (!Append(p.target, sizeof p.target, &used, p.link, std::strlen(p.link)))
      return ENAMETOOLONG;
  }
  const char* slash = std::strrchr(p.target, '/');
  used = 0;
  if (slash == nullptr) Append(p.folder, sizeof p.folder, &used, ".", 1);
  else if (slash == p.target) Append(p.folder, sizeof p.folder, &used, "/", 1);
  else Append(p.folder, sizeof p.folder, &used, p.target, static_cast<std::size_t>(slash - p.target));

  if (!exists_) return 0;
  if (S_ISDIR(about.st_mode)) return EISDIR;
  if (!S_ISREG(about.st_mode)) return EINVAL;
  // A file nobody may write is read-only for root too.
  if ((about.st_mode & 0222) == 0) return EACCES;
  if (const int error = Access(p.target, W_OK)) return error;
  mode_ = about.st_mode & 07777;
  group_ = about.st_gid;
  if (about.st_nlink > 1) inPlace_ = InPlace::kHardLinks;
  else if (about.st_uid != geteuid()) inPlace_ = InPlace::kOtherOwner;
  return 0;
}

int FileReplacement::Begin(const char* path, std::size_t size, const ReplaceOptions& options) {
  if (paths_ != nullptr) return EINVAL;
  paths_ = static_cast<Paths*>(std::malloc(sizeof(Paths)));
  if (paths_ == nullptr) return Fail(Step::kFile, ENOMEM);
  paths_->target[0] = paths_->folder[0] = paths_->temporary[0] = '\0';
  size_ = size;
  if (const int error = Resolve(path)) return Fail(Step::kFile, error);

  const char* name = std::strrchr(paths_->target, '/');
  TemporaryPrefix(name != nullptr ? name + 1 : paths_->target, paths_->prefix);

  // The folder, to flush the rename to the disk. Its lock keeps the removal
  // of leftovers from taking the temporary of another save that is under
  // way: a save that finds the lock held leaves them, and never waits.
  const int folderError = Open(paths_->folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, &folderFd_);
  if (options.removeLeftovers && folderFd_ >= 0 && Flock(folderFd_, LOCK_EX | LOCK_NB) == 0)
    RemoveTemporaries(folderFd_, paths_->prefix);

  if (exists_ && inPlace_ == InPlace::kNo) {
    bool attributes = false;
    if (HasAttributes(paths_->target, &attributes) == 0 && attributes)
      inPlace_ = InPlace::kAttributes;
    else if (Access(paths_->folder, W_OK) != 0)
      inPlace_ = InPlace::kFolderWrite;
    else if (folderFd_ < 0)
      inPlace_ = InPlace::kFolderRead;
  }
  if (inPlace_ != InPlace::kNo) return BeginInPlace(size);
  if (folderFd_ < 0) return Fail(Step::kMakeTemporary, folderError);
  return BeginTemporary(exists_ ? 0600 : options.newFileMode);
}

int FileReplacement::BeginTemporary(mode_t mode) {
  Paths& p = *paths_;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char random[kRandomLength + 1];
    RandomName(random);
    std::size_t used = 0;
    if (!Append(p.temporary, sizeof p.temporary, &used, p.folder, std::strlen(p.folder)) ||
        !Append(p.temporary, sizeof p.temporary, &used, "/", 1) ||
        !Append(p.temporary, sizeof p.temporary, &used, p.prefix, std::strlen(p.prefix)) ||
        !Append(p.temporary, sizeof p.temporary, &used, random, kRandomLength))
      return Fail(Step::kMakeTemporary, ENAMETOOLONG);
    const int error = Open(p.temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC |
                                            O_NOCTTY, mode, &fd_);
    if (error == EEXIST) continue;
    if (error != 0) return Fail(Step::kMakeTemporary, error);
    temporaryMade_ = true;
    if (!exists_) return 0;
    // The new file has the process's group, or the folder's in a
    // set-group-ID folder; it is to have the old one's.
    struct stat about;
    if (const int failed = Fstat(fd_, &about)) return Fail(Step::kTemporary, failed);
    if (about.st_gid == group_ || Fchown(fd_, static_cast<uid_t>(-1), group_) == 0) return 0;
    Close(fd_);
    fd_ = -1;
    Unlink(AT_FDCWD, p.temporary);
    temporaryMade_ = false;
    inPlace_ = InPlace::kGroup;
    return BeginInPlace(size_);
  }
  return Fail(Step::kMakeTemporary, EEXIST);
}

int FileReplacement::BeginInPlace(std::size_t size) {
  if (const int error = Open(paths_->target, O_WRONLY | O_CLOEXEC | O_NOCTTY, 0, &fd_))
    return Fail(Step::kFile, error);
  struct stat about;
  if (const int error = Fstat(fd_, &about)) return Fail(Step::kFile, error);
  // The room first: a full disk then fails the write before a byte changes.
  if (static_cast<off_t>(size) > about.st_size) {
    const int error = Reserve(fd_, about.st_size, static_cast<off_t>(size) - about.st_size);
    if (error != 0 && error != EOPNOTSUPP && error != ENOSYS && error != EINVAL)
      return Fail(Step::kRoom, error);
  }
  return 0;
}

int FileReplacement::Write(const char* bytes, std::size_t size) {
  if (error_ != 0) return error_;
  if (fd_ < 0) return Fail(Step::kFile, EBADF);
  const Step step = inPlace_ != InPlace::kNo ? Step::kInPlace : Step::kTemporary;
  if (const int error = WriteAll(fd_, bytes, size)) return Fail(step, error);
  written_ += size;
  return 0;
}

int FileReplacement::Finish() {
  if (error_ != 0) return error_;
  if (fd_ < 0 || finished_) return Fail(Step::kFile, EBADF);
  if (inPlace_ != InPlace::kNo) {
    if (written_ != size_) return Fail(Step::kInPlace, EIO);
    if (const int error = Ftruncate(fd_, static_cast<off_t>(size_)))
      return Fail(Step::kInPlace, error);
    // The system clears these bits when someone without the privilege to
    // keep them writes the file; the owner may set them again.
    struct stat about;
    if ((mode_ & kSpecialBits) != 0 && Fstat(fd_, &about) == 0) {
      if ((mode_ & kSpecialBits & ~about.st_mode) != 0)
        Fchmod(fd_, (about.st_mode & 07777) | (mode_ & kSpecialBits));
      if (Fstat(fd_, &about) == 0) lostBits_ = mode_ & kSpecialBits & ~about.st_mode;
    }
    if (const int error = Fsync(fd_)) return Fail(Step::kInPlace, error);
    const int error = Close(fd_);
    fd_ = -1;
    if (error != 0) return Fail(Step::kInPlace, error);
  } else {
    if (written_ != size_) return Fail(Step::kTemporary, EIO);
    // After the writes, which clear the set-user-ID and set-group-ID bits.
    if (exists_) {
      if (const int error = Fchmod(fd_, mode_)) return Fail(Step::kTemporary, error);
    }
    if (const int error = Fsync(fd_)) return Fail(Step::kTemporary, error);
    const int error = Close(fd_);
    fd_ = -1;
    if (error != 0) return Fail(Step::kTemporary, error);
    if (const int failed = Rename(paths_->temporary, paths_->target))
      return Fail(Step::kRename, failed);
    temporaryMade_ = false;
    // The rename itself reaches the disk with the folder.
    if (const int failed = Fsync(folderFd_)) return Fail(Step::kFolder, failed);
  }
  finished_ = true;
  Abandon();
  return 0;
}

}  // namespace dentaro_posix
