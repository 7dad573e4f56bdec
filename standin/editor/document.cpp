#include "standin/editor/document.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace standin {
namespace {

std::string Reason() { return std::strerror(errno); }

// Closes a file descriptor on every way out of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes it now; false if closing reported an error.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes the text's pieces gathered into chunks of 64 KiB, so a text of
// many short lines takes few system calls. False if the written bytes are
// not the text's stated size, or a write fails (errno then says why).
bool WriteAll(int fd, const TextPieces& text) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::string chunk;
  chunk.reserve(kChunk);
  std::size_t total = 0;
  const bool written = text.Each([&](std::string_view piece) {
    total += piece.size();
    if (chunk.size() + piece.size() > kChunk) {
      if (!WriteBytes(fd, chunk)) return false;
      chunk.clear();
      if (piece.size() >= kChunk) return WriteBytes(fd, piece);
    }
    chunk.append(piece);
    return true;
  });
  if (!written || !WriteBytes(fd, chunk)) return false;
  if (total != text.Size()) {
    errno = EIO;
    return false;
  }
  return true;
}

// Reads the file on from where it stands, a chunk at a time, handing each
// to Take, which returns false to stop early. False if reading fails, errno
// then saying why.
template <typename Take>
bool ForEachChunk(int fd, Take take) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0 || !take(static_cast<const char*>(chunk), static_cast<std::size_t>(got)))
      return true;
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The file a write is to change: the one a symbolic link leads to, so that
// the link stays a link. A link that leads nowhere gives its target's path.
std::string WriteTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link;
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return target;
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved) != nullptr) return resolved;
    const ssize_t length = ::readlink(target.c_str(), resolved, sizeof resolved - 1);
    if (length < 0) return target;
    const std::string next(resolved, static_cast<std::size_t>(length));
    target = next[0] == '/' ? next : FolderOf(target) + "/" + next;
  }
  return target;
}

// Whether the file may be written: it has a write permission and the user
// has it. A file that nobody may write is read-only for root too.
bool MayWrite(const std::string& path, const struct stat& about) {
  return (about.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// Permissions for a file made anew: what the process's umask leaves of 0666.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The names in Folder that Wanted accepts, as paths, sorted.
template <typename Wanted>
std::vector<std::string> FindIn(const std::string& folder, Wanted wanted) {
  std::vector<std::string> found;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (wanted(std::string(entry->d_name))) found.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A file name holds 255 bytes at most.
constexpr std::size_t kLongestName = 255;

// ".NAME.saving-", to which a save of NAME adds six characters for its
// temporary file. A name too long for that keeps its start, cut where no
// UTF-8 character is split, and then a hash of the whole name, so that the
// temporary name still fits and still belongs to this file alone.
std::string TemporaryPrefix(const std::string& target) {
  constexpr std::size_t kAdded = sizeof ".saving-XXXXXX" - 1;
  const std::string name = NameOf(target);
  if (1 + name.size() + kAdded <= kLongestName) return "." + name + ".saving-";
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char tail[10];
  std::snprintf(tail, sizeof tail, "~%08x", static_cast<unsigned>(hash));
  std::size_t keep = kLongestName - 1 - (sizeof tail - 1) - kAdded;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80) --keep;
  return "." + name.substr(0, keep) + tail + ".saving-";
}

std::vector<std::string> Leftovers(const std::string& target) {
  const std::string prefix = TemporaryPrefix(target);
  return FindIn(FolderOf(target), [&](const std::string& name) {
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
  });
}

// Where rescues go when the document's folder takes no new file.
std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && *state != '\0') return std::string(state) + "/dentaro";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.local/state/dentaro";
  return {};
}

// The document's full path as one file name.
std::string FlatName(const std::string& target) {
  std::string full = target;
  if (full[0] != '/') {
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) != nullptr) full = std::string(here) + "/" + full;
  }
  std::string flat;
  for (const char c : full) {
    if (c == '%') flat += "%25";
    else if (c == '/') flat += "%2F";
    else flat += c;
  }
  // A file name holds 255 bytes at most, ".rescued.NNNN" included. A longer
  // one keeps its end after a hash of the whole, so that it still names this
  // document alone.
  constexpr std::size_t kRoom = kLongestName - sizeof ".rescued.9999" + 1;
  if (flat.size() > kRoom) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : flat) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char head[18];
    std::snprintf(head, sizeof head, "%016llx~", static_cast<unsigned long long>(hash));
    flat = head + flat.substr(flat.size() - (kRoom - (sizeof head - 1)));
  }
  return flat;
}

// The rescue files of the document whose file name is Name in Folder, in
// the order they were made: by their number, so that ".10" follows ".9".
std::vector<std::string> RescuesIn(const std::string& folder, const std::string& name) {
  const std::string first = name + ".rescued";
  std::vector<std::string> rescues = FindIn(folder, [&](const std::string& entry) {
    if (entry == first) return true;
    if (entry.compare(0, first.size() + 1, first + ".") != 0 || entry.size() == first.size() + 1)
      return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(first.size() + 1), entry.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
  });
  // Numbers without leading zeros: the shorter is the smaller.
  std::stable_sort(rescues.begin(), rescues.end(), [](const std::string& a, const std::string& b) {
    return a.size() < b.size();
  });
  return rescues;
}

void MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(folder.c_str(), 0700);
}

// Makes a new file Folder/Name.rescued (or .rescued.N) with Bytes; false if
// the folder takes none.
bool WriteNewRescue(const std::string& folder, const std::string& name, const TextPieces& bytes,
                    std::string* where, std::string* error) {
  for (int number = 1; number < 10000; ++number) {
    const std::string path =
        folder + "/" + name + ".rescued" + (number == 1 ? "" : "." + std::to_string(number));
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0) {
      if (errno == EEXIST) continue;
      *error = folder + ": " + Reason();
      return false;
    }
    const bool written = WriteAll(file.Get(), bytes) && ::fsync(file.Get()) == 0;
    if (!file.Close() || !written) {
      *error = path + ": " + Reason();
      ::unlink(path.c_str());
      return false;
    }
    *where = path;
    return true;
  }
  *error = folder + " holds too many rescues";
  return false;
}

// Why writing Target's new bytes must go into the file itself: what renaming
// a new file over it would change, or why that cannot be done. Empty when
// the rename leaves the file what it was.
std::string WhyInPlace(const std::string& target, const struct stat& old, bool dangling) {
  if (dangling) return "the link's target is made";
  if (old.st_nlink > 1) return "it has other names (hard links)";
  if (old.st_uid != ::geteuid()) return "it belongs to another user";
  const ssize_t attributes = ::listxattr(target.c_str(), nullptr, 0);
  if (attributes > 0) return "it has extended attributes";
  if (::access(FolderOf(target).c_str(), W_OK) != 0) return "its folder may not be written";
  return {};
}

// Sets the set-user-ID and set-group-ID bits of Mode again on the open
// file, which the system clears when someone without the privilege to keep
// them writes it; its other permissions stay as they are. Only the file's
// owner may, and the set-group-ID bit only for a group of the owner's.
// Empty when the file has Mode's bits now; else which bits it lost.
std::string KeepSpecialBits(int fd, mode_t mode) {
  constexpr mode_t kSpecial = S_ISUID | S_ISGID;
  struct stat about;
  if ((mode & kSpecial) == 0 || ::fstat(fd, &about) != 0) return {};
  if ((mode & kSpecial & ~about.st_mode) != 0)
    ::fchmod(fd, (about.st_mode & 07777) | (mode & kSpecial));
  if (::fstat(fd, &about) != 0) return {};
  const mode_t lost = mode & kSpecial & ~about.st_mode;
  if (lost == (S_ISUID | S_ISGID)) return "its set-user-ID and set-group-ID bits could not be kept";
  if (lost == S_ISUID) return "its set-user-ID bit could not be kept";
  if (lost == S_ISGID) return "its set-group-ID bit could not be kept";
  return {};
}

// Gives the open file the group Group; false if the process may not.
bool TakeGroup(int fd, gid_t group) {
  struct stat about;
  if (::fstat(fd, &about) != 0) return false;
  return about.st_gid == group || ::fchown(fd, static_cast<uid_t>(-1), group) == 0;
}

// Writes Bytes into the file at Target itself, which keeps Mode; what the
// file lost of Mode goes to Lost.
bool WriteInPlace(const std::string& target, const TextPieces& bytes, mode_t mode,
                  std::string* lost, std::string* error) {
  Descriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode));
  if (file.Get() < 0) {
    *error = target + ": " + Reason();
    return false;
  }
  // The room first: a full disk then fails the save before a byte changes.
  struct stat about;
  if (::fstat(file.Get(), &about) != 0) {
    *error = target + ": " + Reason();
    return false;
  }
  if (static_cast<off_t>(bytes.Size()) > about.st_size) {
    const int taken = ::posix_fallocate(file.Get(), 0, static_cast<off_t>(bytes.Size()));
    if (taken != 0 && taken != EOPNOTSUPP && taken != EINVAL) {
      *error = target + ": " + std::strerror(taken) + " (nothing was changed)";
      return false;
    }
  }
  const bool written = WriteAll(file.Get(), bytes) &&
                       ::ftruncate(file.Get(), static_cast<off_t>(bytes.Size())) == 0;
  if (written) *lost = KeepSpecialBits(file.Get(), mode);
  if (!written || ::fsync(file.Get()) != 0) {
    *error = target + ": " + Reason() + " while writing it in place; the file may be damaged";
    return false;
  }
  if (!file.Close()) {
    *error = target + ": " + Reason();
    return false;
  }
  return true;
}

}  // namespace

namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

FileStamp StampFrom(const struct stat& about) {
  return {true, about.st_dev, about.st_ino, about.st_size, about.st_mtim, about.st_ctim};
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
  if (exists != other.exists) return false;
  return !exists || (device == other.device && inode == other.inode && size == other.size &&
                     SameTime(modified, other.modified) && SameTime(changed, other.changed));
}

FileStamp StampOf(const std::string& path) {
  struct stat about;
  if (::stat(path.c_str(), &about) != 0) return {};
  return StampFrom(about);
}

DocumentRead ReadDocument(const std::string& path, std::uint64_t longestLine) {
  DocumentRead read{DocumentRead::Status::Read, "", "", {}, {}, {}};
  const std::string target = WriteTarget(path);
  const std::string folder = FolderOf(target);
  auto fail = [&](std::string why) {
    read.status = DocumentRead::Status::Failed;
    read.error = std::move(why);
    return read;
  };

  // Non-blocking, so that opening a pipe does not wait for a writer.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno != ENOENT) return fail(Reason());
    read.status = DocumentRead::Status::Missing;
    struct stat about;
    if (::stat(folder.c_str(), &about) != 0 || !S_ISDIR(about.st_mode)) {
      read.notices.push_back("The folder " + folder + " does not exist: F2 cannot save the file there.");
    } else if (::access(folder.c_str(), W_OK) != 0) {
      read.notices.push_back("The folder " + folder + " may not be written: F2 cannot make the file there.");
    }
  } else {
    struct stat about;
    if (::fstat(file.Get(), &about) != 0) return fail(Reason());
    if (S_ISDIR(about.st_mode)) return fail("it is a folder");
    if (!S_ISREG(about.st_mode)) return fail("it is not a regular file");

    // A file large enough to hold a line too long is looked through first,
    // so that such a file is refused without being held in memory.
    if (static_cast<std::uint64_t>(about.st_size) > longestLine) {
      std::uint64_t line = 1;
      std::uint64_t run = 0;  // bytes of the line so far
      const bool looked = ForEachChunk(file.Get(), [&](const char* chunk, std::size_t size) {
        for (const char *at = chunk, *end = chunk + size; at < end;) {
          const auto* lf = static_cast<const char*>(std::memchr(at, '\n', end - at));
          run += static_cast<std::uint64_t>((lf != nullptr ? lf : end) - at);
          if (run > longestLine) return false;
          if (lf == nullptr) break;
          ++line;
          run = 0;
          at = lf + 1;
        }
        return true;
      });
      if (!looked) return fail(Reason());
      if (run > longestLine) {
        return fail("line " + std::to_string(line) + " is longer than " +
                    std::to_string(longestLine) +
                    " bytes, more than the host's editor can describe to the plugin");
      }
      if (::lseek(file.Get(), 0, SEEK_SET) != 0) return fail(Reason());
    }
    // Room for the whole file first: growing the buffer as it fills would
    // for a moment hold the old buffer and one twice its size.
    try {
      read.bytes.reserve(static_cast<std::size_t>(about.st_size));
    } catch (const std::exception&) {  // std::bad_alloc, std::length_error
      return fail("it is too large to be held in memory (" + std::to_string(about.st_size) +
                  " bytes)");
    }
    if (!ForEachChunk(file.Get(), [&](const char* chunk, std::size_t size) {
          read.bytes.append(chunk, size);
          return true;
        })) {
      return fail(Reason());
    }
    // As it was before reading: a change made while it was read shows.
    read.stamp = StampFrom(about);
    if (!MayWrite(path, about))
      read.notices.push_back("The file is read-only for you: F2 cannot save it.");
  }

  std::vector<std::string> rescues = RescuesIn(folder, NameOf(target));
  const std::string state = StateFolder();
  if (!state.empty()) {
    for (std::string& rescue : RescuesIn(state, FlatName(target))) rescues.push_back(std::move(rescue));
  }
  if (!rescues.empty()) {
    std::string notice = "Unsaved text of an earlier session was rescued to " + rescues.back();
    if (rescues.size() > 1) notice += " (the latest of " + std::to_string(rescues.size()) + " rescues)";
    read.notices.push_back(notice + ".");
  }
  read.leftovers = Leftovers(target);
  return read;
}

bool WriteDocument(const std::string& path, const TextPieces& bytes, std::string* error,
                   WriteOutcome* outcome) {
  WriteOutcome unused;
  if (outcome == nullptr) outcome = &unused;
  *outcome = WriteOutcome();
  const std::string target = WriteTarget(path);
  const std::string folder = FolderOf(target);

  mode_t mode = NewFileMode();
  struct stat old;
  struct stat link;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  const bool dangling = !exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (exists) {
    if (S_ISDIR(old.st_mode)) {
      *error = target + " is a folder";
      return false;
    }
    if (!S_ISREG(old.st_mode)) {
      *error = target + " is not a regular file";
      return false;
    }
    // Replacing a file that may not be written is refused as long as its
    // folder may be written; the file's own permission decides.
    if (!MayWrite(target, old)) {
      *error = target + " is read-only (no write permission)";
      return false;
    }
    mode = old.st_mode & 07777;
  }

  const auto inPlace = [&](std::string why) {
    outcome->inPlace = std::move(why);
    std::string lost;
    if (!WriteInPlace(dangling ? path : target, bytes, mode, &lost, error)) return false;
    if (!lost.empty()) outcome->inPlace += "; " + lost;
    outcome->stamp = StampOf(target);
    return true;
  };
  if (exists || dangling) {
    if (std::string why = WhyInPlace(target, old, dangling); !why.empty()) return inPlace(why);
  }

  std::string temporary = folder + "/" + TemporaryPrefix(target) + "XXXXXX";
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) {
    *error = "no temporary file can be made in " + folder + ": " + Reason();
    return false;
  }
  // The new file has the process's group, or the folder's in a set-group-ID
  // folder; it is to have the old one's.
  if (exists && !TakeGroup(file.Get(), old.st_gid)) {
    file.Close();
    ::unlink(temporary.c_str());
    return inPlace("it belongs to a group you cannot give a new file");
  }
  bool written = WriteAll(file.Get(), bytes) && ::fchmod(file.Get(), mode) == 0 &&
                 ::fsync(file.Get()) == 0;
  if (!written) *error = temporary + ": " + Reason();
  if (!file.Close() && written) {
    *error = temporary + ": " + Reason();
    written = false;
  }
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
    *error = "renaming to " + target + ": " + Reason();
    written = false;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return false;
  }

  // Makes the rename itself last; the file is whole either way.
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
  outcome->stamp = StampOf(target);
  return true;
}

bool ChangedOnDisk(const std::string& path, const FileStamp& known) {
  return !(StampOf(path) == known);
}

bool WriteRescue(const std::string& path, const TextPieces& bytes, std::string* where,
                 std::string* error) {
  const std::string target = WriteTarget(path);
  std::string besideError;
  if (WriteNewRescue(FolderOf(target), NameOf(target), bytes, where, &besideError)) return true;
  const std::string state = StateFolder();
  if (state.empty()) {
    *error = besideError;
    return false;
  }
  MakeFolders(state);
  std::string stateError;
  if (WriteNewRescue(state, FlatName(target), bytes, where, &stateError)) return true;
  *error = besideError + "; " + stateError;
  return false;
}

bool RemoveLeftovers(const std::vector<std::string>& leftovers, std::string* error) {
  for (const std::string& leftover : leftovers) {
    if (::unlink(leftover.c_str()) != 0 && errno != ENOENT) {
      *error = leftover + ": " + Reason();
      return false;
    }
  }
  return true;
}

}  // namespace standin
