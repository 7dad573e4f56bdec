#include "posix/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
// The paths kept for messages: a file's path and a link's text each fit in
// PATH_MAX; a link's text relative to a long folder may make more.
constexpr std::size_t kShownSize = 2 * PATH_MAX;

// Copies `length` bytes of `text` to `out` (`size` bytes) after its first
// `used`, NUL-terminated; false when that does not fit.
bool Append(char* out, std::size_t size, std::size_t* used, const char* text, std::size_t length) {
  if (length >= size - *used) return false;
  std::memcpy(out + *used, text, length);
  *used += length;
  out[*used] = '\0';
  return true;
}

// Six letters or digits that another call, in this process or another, is
// unlikely to give; a name taken already is simply tried again.
void RandomName(int attempt, char (&name)[kRandomLength + 1]) {
  std::uint64_t x = Entropy() ^ (static_cast<std::uint64_t>(attempt) * 0x9e3779b97f4a7c15ull);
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

// The folder part of `path` ("." for none, "/" for the root) into `folder`.
bool FolderOf(const char* path, char* folder, std::size_t size) {
  const char* slash = std::strrchr(path, '/');
  std::size_t used = 0;
  if (slash == nullptr) return Append(folder, size, &used, ".", 1);
  if (slash == path) return Append(folder, size, &used, "/", 1);
  return Append(folder, size, &used, path, static_cast<std::size_t>(slash - path));
}

// The last part of `path`: "." when it ends in a slash (the folder itself).
const char* NameOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  return *name != '\0' ? name : ".";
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

// ---- FileReplacement -------------------------------------------------------

struct FileReplacement::Paths {
  char target[kShownSize];
  char folder[kShownSize];
  char temporary[kShownSize + kLongestName + 2];
  char link[PATH_MAX];  // a link's text, while links are followed
  char linkFolder[PATH_MAX];  // its folder part
  char prefix[kTemporaryPrefixSize];  // of the temporary file's name
  char temporaryName[kLongestName + 1];
  char chunk[4096];  // the temporary file's text on its way into the file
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

// Removes the temporary file this replacement made, and only that: the file
// of its name in the folder must still be the one made. Called with the
// folder's lock held, where it was had.
void FileReplacement::RemoveTemporary() {
  if (!temporaryMade_) return;
  temporaryMade_ = false;
  struct stat about;
  if (LstatAt(folderFd_, paths_->temporaryName, &about) == 0 &&
      about.st_dev == temporaryDevice_ && about.st_ino == temporaryInode_)
    Unlink(folderFd_, paths_->temporaryName);
}

void FileReplacement::Abandon() {
  if (fd_ >= 0) Close(fd_);
  fd_ = -1;
  RemoveTemporary();
  // Lets the lock go with it.
  if (folderFd_ >= 0) Close(folderFd_);
  folderFd_ = -1;
}

// Opens `folder` (relative to the open folder `base`) as the folder the
// file is in. Where it may be searched but not read, folderFd_ stays -1 and
// the file is reached by its path.
int FileReplacement::OpenFolder(int base, const char* folder) {
  int fd = -1;
  const int error = OpenAt(base, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, &fd);
  if (error != 0 && error != EACCES) return error;
  if (folderFd_ >= 0) Close(folderFd_);
  folderFd_ = fd;
  return 0;
}

// Follows symbolic links from `path` to the file they lead to, which may be
// missing; opens its folder, and fills the paths, `name_` and `exists_`.
int FileReplacement::Resolve(const char* path) {
  Paths& p = *paths_;
  std::size_t used = 0;
  if (!Append(p.target, sizeof p.target, &used, path, std::strlen(path))) return ENAMETOOLONG;
  if (!FolderOf(p.target, p.folder, sizeof p.folder)) return ENAMETOOLONG;
  if (const int error = OpenFolder(AT_FDCWD, p.folder)) return error;
  struct stat about;
  for (int hops = 0;; ++hops) {
    if (hops == 40) return ELOOP;
    name_ = NameOf(p.target);
    const int at = folderFd_ >= 0 ? folderFd_ : AT_FDCWD;
    const char* where = folderFd_ >= 0 ? name_ : p.target;
    const int error = LstatAt(at, where, &about);
    if (error == ENOENT) break;
    if (error != 0) return error;
    if (!S_ISLNK(about.st_mode)) {
      exists_ = true;
      break;
    }
    if (const int failed = ReadlinkAt(at, where, p.link, sizeof p.link)) return failed;
    // A relative link is relative to the folder that holds it.
    const bool absolute = p.link[0] == '/';
    const char* slash = std::strrchr(p.target, '/');
    used = absolute || slash == nullptr ? 0 : static_cast<std::size_t>(slash - p.target) + 1;
    if (!Append(p.target, sizeof p.target, &used, p.link, std::strlen(p.link))) return ENAMETOOLONG;
    if (!FolderOf(p.target, p.folder, sizeof p.folder)) return ENAMETOOLONG;
    if (std::strchr(p.link, '/') != nullptr) {
      // The link leads into another folder: that one is opened, relative to
      // the link's own folder where that is open.
      if (!FolderOf(p.link, p.linkFolder, sizeof p.linkFolder)) return ENAMETOOLONG;
      const bool relative = !absolute && folderFd_ >= 0;
      if (const int failed =
              OpenFolder(relative ? folderFd_ : AT_FDCWD, relative ? p.linkFolder : p.folder))
        return failed;
    }
  }
  if (!exists_) return 0;
  if (S_ISDIR(about.st_mode)) return EISDIR;
  if (!S_ISREG(about.st_mode)) return EINVAL;
  // A file nobody may write is read-only for root too.
  if ((about.st_mode & 0222) == 0) return EACCES;
  if (const int error = AccessAt(folderFd_ >= 0 ? folderFd_ : AT_FDCWD,
                                 folderFd_ >= 0 ? name_ : p.target, W_OK))
    return error;
  mode_ = about.st_mode & 07777;
  group_ = about.st_gid;
  if (about.st_nlink > 1) inPlace_ = InPlace::kHardLinks;
  else if (about.st_uid != EffectiveUser()) inPlace_ = InPlace::kOtherOwner;
  return 0;
}

// Takes the folder's lock, waiting at most `milliseconds` for another
// replacement to let it go; without it after that.
void FileReplacement::LockFolder(long milliseconds) {
  if (folderFd_ < 0) return;
  const long long deadline = MonotonicNanoseconds() + milliseconds * 1000000LL;
  long pause = 1;
  for (;;) {
    const int error = Flock(folderFd_, LOCK_EX | LOCK_NB);
    if (error != EWOULDBLOCK && error != EAGAIN) return;  // locked, or no lock here
    if (MonotonicNanoseconds() >= deadline) return;
    Sleep(pause);
    if (pause < 16) pause *= 2;
  }
}

int FileReplacement::Begin(const char* path, std::size_t size, const ReplaceOptions& options) {
  if (paths_ != nullptr) return EINVAL;
  paths_ = static_cast<Paths*>(std::malloc(sizeof(Paths)));
  if (paths_ == nullptr) return Fail(Step::kFile, ENOMEM);
  paths_->target[0] = paths_->folder[0] = paths_->temporary[0] = '\0';
  paths_->temporaryName[0] = '\0';
  size_ = size;
  if (const int error = Resolve(path)) return Fail(Step::kFile, error);
  TemporaryPrefix(name_, paths_->prefix);
  LockFolder(options.lockWaitMilliseconds);

  if (exists_ && inPlace_ == InPlace::kNo) {
    bool attributes = false;
    bool acl = false;
    if (HasAttributes(paths_->target, &attributes, &acl) == 0 && attributes)
      inPlace_ = acl ? InPlace::kAcl : InPlace::kAttributes;
    else if (folderFd_ < 0)
      inPlace_ = InPlace::kFolderRead;
    else if (AccessAt(folderFd_, ".", W_OK) != 0)
      inPlace_ = InPlace::kFolderWrite;
  }
  if (inPlace_ != InPlace::kNo) return BeginInPlace(size);
  if (folderFd_ < 0) return Fail(Step::kMakeTemporary, EACCES);
  return BeginTemporary(exists_ ? 0600 : options.newFileMode);
}

int FileReplacement::BeginTemporary(mode_t mode) {
  Paths& p = *paths_;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char random[kRandomLength + 1];
    RandomName(attempt, random);
    std::snprintf(p.temporaryName, sizeof p.temporaryName, "%s%s", p.prefix, random);
    std::snprintf(p.temporary, sizeof p.temporary, "%s/%s", p.folder, p.temporaryName);
    const int error = OpenAt(folderFd_, p.temporaryName,
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode,
                             &fd_);
    if (error == EEXIST) continue;
    if (error != 0) return Fail(Step::kMakeTemporary, error);
    struct stat about;
    if (const int failed = Fstat(fd_, &about)) {
      // Not known as ours by more than its name: left where it is.
      return Fail(Step::kTemporary, failed);
    }
    temporaryMade_ = true;
    temporaryDevice_ = about.st_dev;
    temporaryInode_ = about.st_ino;
    if (!exists_) return 0;
    // The new file has the process's group, or the folder's in a
    // set-group-ID folder; it is to have the old one's.
    if (about.st_gid == group_ || Fchown(fd_, static_cast<uid_t>(-1), group_) == 0) return 0;
    Close(fd_);
    fd_ = -1;
    RemoveTemporary();
    inPlace_ = InPlace::kGroup;
    return BeginInPlace(size_);
  }
  return Fail(Step::kMakeTemporary, EEXIST);
}

int FileReplacement::BeginInPlace(std::size_t size) {
  const int at = folderFd_ >= 0 ? folderFd_ : AT_FDCWD;
  const char* where = folderFd_ >= 0 ? name_ : paths_->target;
  if (const int error = OpenAt(at, where, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0, &fd_))
    return Fail(Step::kFile, error);
  struct stat about;
  if (const int error = Fstat(fd_, &about)) return Fail(Step::kFile, error);
  // The room first: a full disk then fails the write before a byte changes.
  if (static_cast<off_t>(size) > about.st_size) {
    const int error = Reserve(fd_, about.st_size, static_cast<off_t>(size) - about.st_size);
    if (error != 0 && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS &&
        error != EINVAL)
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

// The end of writing in place: the size set, the special bits back, the
// file flushed and closed.
int FileReplacement::FinishInPlace() {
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
  return 0;
}

// After a rename refused because the file is mounted there: the temporary
// file's text copied into the file, which then loses the temporary.
int FileReplacement::CopyTemporaryInPlace() {
  Descriptor temporary;
  if (const int error = OpenAt(folderFd_, paths_->temporaryName,
                               O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0, temporary.Slot()))
    return Fail(Step::kTemporary, error);
  inPlace_ = InPlace::kMountPoint;
  if (const int error = BeginInPlace(size_)) return error;
  for (;;) {
    std::size_t got = 0;
    if (const int error = ReadSome(temporary.Get(), paths_->chunk, sizeof paths_->chunk, &got))
      return Fail(Step::kInPlace, error);
    if (got == 0) break;
    if (const int error = WriteAll(fd_, paths_->chunk, got)) return Fail(Step::kInPlace, error);
  }
  return FinishInPlace();
}

int FileReplacement::Finish() {
  if (error_ != 0) return error_;
  if (fd_ < 0 || finished_) return Fail(Step::kFile, EBADF);
  if (inPlace_ != InPlace::kNo) {
    if (written_ != size_) return Fail(Step::kInPlace, EIO);
    if (const int error = FinishInPlace()) return error;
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
    const int renamed = RenameAt(folderFd_, paths_->temporaryName, folderFd_, name_);
    if (renamed == EBUSY && exists_) {
      if (const int failed = CopyTemporaryInPlace()) return failed;
    } else if (renamed != 0) {
      return Fail(Step::kRename, renamed);
    } else {
      temporaryMade_ = false;
      // The rename itself reaches the disk with the folder.
      if (const int failed = Fsync(folderFd_)) return Fail(Step::kFolder, failed);
    }
  }
  finished_ = true;
  Abandon();
  return 0;
}

}  // namespace dentaro_posix
