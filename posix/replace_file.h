// Replacing a file's contents on POSIX so that the file stays what it was
// (the link that leads to it, its other names, owner, group, permissions,
// extended attributes), a crash never leaves it half old and half new where
// that can be helped, and a file the user may not write is never written.
// Every system call goes through posix/system_calls.h.
//
// The rule, by what stands at the path:
//
//   the file                              what a replacement does
//   ------------------------------------  ----------------------------------------
//   an ordinary file of the user's        a new file beside it, flushed, renamed
//                                         over it: the old or the new, whole
//   no file                               made the same way, with `newFileMode`
//   a symbolic link                       the file it leads to, by these rules
//                                         (made, if it leads nowhere); the link
//                                         stays
//   a file with other names (hard links)  in place: every name shows the new text
//   another user's file, or of a group    in place: owner and group stay
//     the user cannot give a new file
//   a file with extended attributes       in place: they stay
//   a file in a folder the user may not   in place
//     write (or not read, to flush it)
//   a file without write permission for   refused: EACCES (EROFS on a read-only
//     the user (0444: for root too)         file system); never written
//   a folder; a pipe, device or socket    refused: EISDIR; EINVAL
//
// "In place" writes into the file itself: its room is taken first, so that
// a full disk stops the write before a byte changes; the set-user-ID and
// set-group-ID bits, which the system clears on a write, are set again where
// the owner may. A crash in the middle of writing in place leaves the file
// partly new: nothing else keeps what the file is in those cases.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace dentaro_posix {

// What ".NAME.saving-" + 6 characters, the temporary file of a replacement
// of NAME, starts with. A name too long for that keeps its start, cut where
// no UTF-8 character is split, and then a hash of the whole name: the
// temporary name still fits in 255 bytes and belongs to this file alone.
// Always NUL-terminated; at most kTemporaryPrefixSize bytes with the NUL.
constexpr std::size_t kTemporaryPrefixSize = 256 - 6;
void TemporaryPrefix(const char* fileName, char (&prefix)[kTemporaryPrefixSize]);

// Removes from the open folder `folderFd` every regular file named `prefix`
// followed by exactly six letters or digits (what an interrupted save of
// ours leaves). 0, or why the folder could not be listed or one file not
// removed; the others are removed anyway.
int RemoveTemporaries(int folderFd, const char* prefix);

// Why the new contents go into the file itself.
enum class InPlace {
  kNo,             // replaced: a new file renamed over it
  kHardLinks,      // it has other names
  kOtherOwner,     // it belongs to another user
  kGroup,          // its group is one the user cannot give a new file
  kAttributes,     // it has extended attributes
  kFolderWrite,    // its folder may not be written
  kFolderRead,     // its folder may not be read, so a rename could not be flushed
};

// Where a replacement failed, for a caller's message.
enum class Step {
  kNone,
  kFile,           // the file: looked at, refused, or opened (Target())
  kRoom,           // its room taken for writing in place: nothing changed
  kInPlace,        // writing it in place: it may be partly new
  kMakeTemporary,  // making the temporary file in the folder (Folder())
  kTemporary,      // writing, flushing or closing the temporary file (Temporary())
  kRename,         // renaming the temporary file over the file
  kFolder,         // flushing the folder after the rename: the file is new,
                   // but the rename may not outlast a crash
};

struct ReplaceOptions {
  // A new file's permissions, less the process's umask.
  mode_t newFileMode = 0666;
  // Whether to remove the temporaries that interrupted replacements of this
  // file left beside it. They are removed only under an exclusive lock on
  // the folder (flock), which the replacement then holds to its end, so
  // that no replacement that asks the same, in any process, loses its own:
  // where the lock is held already, or the folder takes none, they stay
  // (and the replacement goes on, never waiting for the lock).
  bool removeLeftovers = false;
};

// One replacement: Begin, Write the bytes in order, Finish. Abandoned (the
// object destroyed before Finish, or any step failed), a temporary file is
// removed and nothing of the file changes, except what Write already put
// into a file written in place. Not copyable; one replacement per object.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts replacing the contents of the file at `path` (the file a
  // symbolic link leads to) with `size` bytes. 0, or an errno value: the
  // file is refused (see the table), or what failed (Failed() says where).
  int Begin(const char* path, std::size_t size, const ReplaceOptions& options = {});
  // Writes the next `size` bytes. After a failure it returns that failure.
  int Write(const char* bytes, std::size_t size);
  // Finishes: the bytes written must be the size Begin was given, else EIO.
  // The file then holds them, flushed to the disk; 0, or an errno value.
  int Finish();

  InPlace Way() const { return inPlace_; }
  // The set-user-ID and set-group-ID bits a file written in place lost
  // (the owner could not set them again).
  mode_t LostBits() const { return lostBits_; }
  Step Failed() const { return failed_; }
  // The file written (through links), its folder, the temporary file's
  // name (which may be gone again); empty before Begin has found them.
  const char* Target() const;
  const char* Folder() const;
  const char* Temporary() const;

 private:
  struct Paths;
  int Fail(Step step, int error);
  int Resolve(const char* path);
  int BeginInPlace(std::size_t size);
  int BeginTemporary(mode_t mode);
  void Abandon();

  Paths* paths_ = nullptr;
  int fd_ = -1;        // the temporary file, or the file written in place
  int folderFd_ = -1;  // the folder, to flush the rename and hold the lock
  bool exists_ = false;
  bool temporaryMade_ = false;
  bool finished_ = false;
  mode_t mode_ = 0;    // the old file's permissions
  gid_t group_ = 0;    // the old file's group
  std::size_t size_ = 0;
  std::size_t written_ = 0;
  InPlace inPlace_ = InPlace::kNo;
  mode_t lostBits_ = 0;
  Step failed_ = Step::kNone;
  int error_ = 0;
};

}  // namespace dentaro_posix
