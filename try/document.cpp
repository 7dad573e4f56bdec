#include "try/document.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "posix/replace_file.h"
#include "posix/system_calls.h"

namespace dentaro_try {
namespace {

std::string Reason() { return std::strerror(errno); }

using dentaro_posix::Descriptor;

// Hands the text's pieces to `write` gathered into chunks of 64 KiB, so a
// text of many short lines takes few system calls. 0, or the errno value
// of the first write that failed; EIO when the pieces were not the text's
// stated size.
template <typename Write>
int WriteGathered(const TextPieces& text, Write write) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::string chunk;
  chunk.reserve(kChunk);
  std::size_t total = 0;
  int error = 0;
  const auto flush = [&](std::string_view bytes) {
    error = write(bytes.data(), bytes.size());
    return error == 0;
  };
  const bool written = text.Each([&](std::string_view piece) {
    total += piece.size();
    if (chunk.size() + piece.size() > kChunk) {
      if (!flush(chunk)) return false;
      chunk.clear();
      if (piece.size() >= kChunk) return flush(piece);
    }
    chunk.append(piece);
    return true;
  });
  if (error != 0) return error;
  if (!written || !flush(chunk)) return error != 0 ? error : EIO;
  return total == text.Size() ? 0 : EIO;
}

// Reads the file on from where it stands, a chunk at a time, handing each
// to Take, which returns false to stop early. False if reading fails, errno
// then saying why.
template <typename Take>
bool ForEachChunk(int fd, Take take) {
  char chunk[65536];
  for (;;) {
    std::size_t got = 0;
    if (const int error = dentaro_posix::ReadSome(fd, chunk, sizeof chunk, &got)) {
      errno = error;
      return false;
    }
    if (got == 0 || !take(static_cast<const char*>(chunk), got)) return true;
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

// What the temporary file of a save of Target starts with.
std::string TemporaryPrefix(const std::string& target) {
  char prefix[dentaro_posix::kTemporaryPrefixSize];
  dentaro_posix::TemporaryPrefix(NameOf(target).c_str(), prefix);
  return prefix;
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
    dentaro_posix::Mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  dentaro_posix::Mkdir(folder.c_str(), 0700);
}

// Makes a new file Folder/Name.rescued (or .rescued.N) with Bytes; false if
// the folder takes none.
bool WriteNewRescue(const std::string& folder, const std::string& name, const TextPieces& bytes,
                    std::string* where, std::string* error) {
  for (int number = 1; number < 10000; ++number) {
    const std::string path =
        folder + "/" + name + ".rescued" + (number == 1 ? "" : "." + std::to_string(number));
    Descriptor file;
    const int opened = dentaro_posix::Open(
        path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600, file.Slot());
    if (opened == EEXIST) continue;
    if (opened != 0) {
      *error = folder + ": " + std::strerror(opened);
      return false;
    }
    int failed = WriteGathered(bytes, [&](const char* chunk, std::size_t size) {
      return dentaro_posix::WriteAll(file.Get(), chunk, size);
    });
    if (failed == 0) failed = dentaro_posix::Fsync(file.Get());
    if (const int closed = file.Close(); failed == 0) failed = closed;
    if (failed != 0) {
      *error = path + ": " + std::strerror(failed);
      dentaro_posix::Unlink(AT_FDCWD, path.c_str());
      return false;
    }
    *where = path;
    return true;
  }
  *error = folder + " holds too many rescues";
  return false;
}

// What the outcome of a save in place says: why, and which special bits
// the file lost.
std::string WhyInPlace(const dentaro_posix::FileReplacement& replacement) {
  using dentaro_posix::InPlace;
  std::string why;
  switch (replacement.Way()) {
    case InPlace::kNo: return {};
    case InPlace::kHardLinks: why = "it has other names (hard links)"; break;
    case InPlace::kOtherOwner: why = "it belongs to another user"; break;
    case InPlace::kGroup: why = "it belongs to a group you cannot give a new file"; break;
    case InPlace::kAttributes: why = "it has extended attributes"; break;
    case InPlace::kAcl: why = "it has an access control list"; break;
    case InPlace::kMountPoint: why = "it is mounted there (a bind mount)"; break;
    case InPlace::kFolderWrite: why = "its folder may not be written"; break;
    case InPlace::kFolderRead: why = "its folder may not be read"; break;
  }
  const mode_t lost = replacement.LostBits();
  if (lost == (S_ISUID | S_ISGID)) why += "; its set-user-ID and set-group-ID bits could not be kept";
  else if (lost == S_ISUID) why += "; its set-user-ID bit could not be kept";
  else if (lost == S_ISGID) why += "; its set-group-ID bit could not be kept";
  return why;
}

// Why a save failed, naming the file or folder at fault.
std::string SaveError(const dentaro_posix::FileReplacement& replacement, int error) {
  using dentaro_posix::Step;
  const std::string target = replacement.Target();
  const std::string reason = std::strerror(error);
  switch (replacement.Failed()) {
    case Step::kNone:
    case Step::kFile:
      if (error == EISDIR) return target + " is a folder";
      if (error == EINVAL) return target + " is not a regular file";
      if (error == EACCES) return target + " is read-only (no write permission)";
      return target + ": " + reason;
    case Step::kRoom: return target + ": " + reason + " (nothing was changed)";
    case Step::kInPlace:
      return target + ": " + reason + " while writing it in place; the file may be damaged";
    case Step::kMakeTemporary:
      return "no temporary file can be made in " + std::string(replacement.Folder()) + ": " + reason;
    case Step::kTemporary: return std::string(replacement.Temporary()) + ": " + reason;
    case Step::kRename: return "renaming to " + target + ": " + reason;
    case Step::kFolder:
      return std::string(replacement.Folder()) + ": " + reason +
             " while flushing the folder; the file holds the new text, which a crash may undo";
  }
  return target + ": " + reason;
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
  Descriptor file;
  if (const int opened =
          dentaro_posix::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0, file.Slot());
      opened != 0) {
    if (opened != ENOENT) return fail(std::strerror(opened));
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
  dentaro_posix::FileReplacement replacement;
  int failed = replacement.Begin(path.c_str(), bytes.Size());
  if (failed == 0) {
    // A failed write is kept by the replacement, and Finish reports it.
    WriteGathered(bytes, [&](const char* chunk, std::size_t size) {
      return replacement.Write(chunk, size);
    });
    failed = replacement.Finish();
  }
  outcome->inPlace = WhyInPlace(replacement);
  if (failed != 0) {
    *error = SaveError(replacement, failed);
    return false;
  }
  outcome->stamp = StampOf(replacement.Target());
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
    if (const int failed = dentaro_posix::Unlink(AT_FDCWD, leftover.c_str());
        failed != 0 && failed != ENOENT) {
      *error = leftover + ": " + std::strerror(failed);
      return false;
    }
  }
  return true;
}

}  // namespace dentaro_try
