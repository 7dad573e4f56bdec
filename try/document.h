// A document file's bytes, read whole and written back whole, for an editor
// that must never lose what it holds and must leave the file what it was:
// its owner, its other names, its attributes, the link that leads to it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dentaro_try {

// The longest line the module can be told of: the host's records count line
// lengths in 32-bit integers.
constexpr std::uint64_t kLongestLine = 0x7fffffff;

// What a file was when the editor last read or wrote it, to tell whether
// anyone changed it since.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  // The last change of its contents or its status (ctime): a rewrite that
  // keeps the size and sets the old modification time back still shows.
  timespec changed{};

  bool operator==(const FileStamp& other) const;
};

// The file at `path` now, through symbolic links.
FileStamp StampOf(const std::string& path);

struct DocumentRead {
  enum class Status {
    Read,     // `bytes` holds the file
    Missing,  // there is no such file yet; it is made on the first write
    Failed,   // it cannot be read: `error` says why
  };
  Status status;
  std::string bytes;
  std::string error;
  FileStamp stamp;  // the file as read
  // What the user should know before editing: the file cannot be written,
  // or cannot be made where it is to be; rescued text of an earlier session
  // exists. Whole sentences.
  std::vector<std::string> notices;
  // Temporary files that saves of this file left when they were stopped
  // midway (".NAME.saving-XXXXXX" beside it), for the user to remove.
  std::vector<std::string> leftovers;
};

// Reads the file at `path`. Only a regular file is read: a folder, a device
// or a pipe is refused rather than waited on. Room for the file's size is
// taken before the first byte is read, so reading needs no more memory than
// the file's bytes. A file with a line of more
// than `longestLine` bytes (a '\r' before its '\n' counted) is refused
// before it is held in memory; the parameter is there for tests.
DocumentRead ReadDocument(const std::string& path, std::uint64_t longestLine = kLongestLine);

// A text to be written, handed over as pieces in their order, so that a
// large document need never be built whole in memory to be saved.
class TextPieces {
 public:
  // Takes each piece; false stops the writing.
  using Sink = std::function<bool(std::string_view)>;

  // The text is `bytes` in one piece; they must outlive this object.
  TextPieces(const std::string& bytes) : TextPieces(std::string_view(bytes)) {}
  TextPieces(const char* bytes) : TextPieces(std::string_view(bytes)) {}
  explicit TextPieces(std::string_view bytes)
      : size_(bytes.size()), each_([bytes](const Sink& sink) { return sink(bytes); }) {}
  // `size` bytes in all, which `each` hands to its sink in order; it returns
  // false as soon as the sink does.
  TextPieces(std::size_t size, std::function<bool(const Sink&)> each)
      : size_(size), each_(std::move(each)) {}

  std::size_t Size() const { return size_; }
  bool Each(const Sink& sink) const { return each_(sink); }

 private:
  std::size_t size_;
  std::function<bool(const Sink&)> each_;
};

// How a write went, beyond success.
struct WriteOutcome {
  // Why the file was written in place rather than replaced; empty when it
  // was replaced.
  std::string inPlace;
  FileStamp stamp;  // the file as written
};

// Writes `bytes` as the file at `path` (the file a symbolic link leads to,
// which is made if the link leads nowhere), making it if missing, by the
// rule of dentaro_posix::FileReplacement (posix/replace_file.h): where a new
// file renamed over the old one would leave it what it was, the bytes go to
// a temporary file in the same folder, which is flushed to the disk and
// renamed over the file, so a crash at any moment leaves either the old or
// the new file, whole, with its permissions and its group. Where the rename
// would change the file's owner or its group (one the process cannot give a
// file), split its hard links, drop its extended attributes, or cannot be
// done (or flushed) because the folder may not be written (or read), the
// file is written in place instead, its room taken first so that a full
// disk stops the write before anything is changed, its set-user-ID and
// set-group-ID bits (which the system clears on a write) set again where
// the process may, and `outcome->inPlace` says why (and which of those bits
// could not be kept). A new file gets 0666 less the umask. The temporary
// file's name fits whenever the file's own does. False, with `error` saying
// why (naming the file or folder at fault), when the file cannot be written
// (a file without write permission never is); no temporary file is left.
bool WriteDocument(const std::string& path, const TextPieces& bytes, std::string* error,
                   WriteOutcome* outcome = nullptr);

// Whether the file at `path` is no longer what `known` says it was.
bool ChangedOnDisk(const std::string& path, const FileStamp& known);

// Writes unsaved text of the document at `path` to a new file, never over
// an earlier one: "FILE.rescued" beside it, else "FILE.rescued.2" and so
// on; where the folder takes no new file, into $XDG_STATE_HOME/dentaro/
// (else ~/.local/state/dentaro/) under the document's full path with '/'
// written as "%2F" (and '%' as "%25"; a name too long for a file name keeps
// its end, after a hash of the whole). `where` receives the rescue's path.
bool WriteRescue(const std::string& path, const TextPieces& bytes, std::string* where,
                 std::string* error);

// Removes the leftover temporary files ReadDocument reported; false, with
// `error` naming the one that stays, if any cannot be removed.
bool RemoveLeftovers(const std::vector<std::string>& leftovers, std::string* error);

}  // namespace dentaro_try
