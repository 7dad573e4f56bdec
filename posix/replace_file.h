// Replacing a file's contents on POSIX so that the file stays what it was
// (the link that leads to it, its other names, owner, group, permissions,
// extended attributes, ACL, a mount over it), a crash never leaves it half
// old and half new where that can be helped, and a file the user may not
// write is never written. Every system call goes through
// posix/system_calls.h. It works relative to the folder it holds open
// (openat, renameat, ...), so any path the system takes for the file works,
// however long the temporary file's full path would be.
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
//     or an ACL
//   a file mounted there (bind mount)     in place, once the rename is refused
//                                         (EBUSY)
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
// A replacement only ever removes the one temporary file it made itself
// (the same file, found where it made it), never another by its name: what
// an interrupted replacement left stays for the user to see.
constexpr std::size_t kTemporaryPrefixSize = 256 - 6;
void TemporaryPrefix(const char* fileName, char (&prefix)[kTemporaryPrefixSize]);

// Why the new contents go into the file itself.
enum class InPlace {
  kNo,             // replaced: a new file renamed over it
  kHardLinks,      // it has other names
  kOtherOwner,     // it belongs to another user
  kGroup,          // its group is one the user cannot give a new file
  kAttributes,     // it has extended attributes
  kAcl,            // it has an access control list (kept apart from extended
                   // attributes on macOS and FreeBSD)
  kMountPoint,     // it is mounted there (a bind mount): no rename may
                   // replace it; found at the rename, and the temporary
                   // file's text then copied into it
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
  // How long to wait for the folder's lock (flock, exclusive), which every
  // replacement takes and holds to its end, so that replacements in the
  // same folder, in any process, follow one another. Past that (a holder
  // that hangs), or where the folder takes no lock, it goes on without:
  // it never touches another's files, so none fails for the other.
  long lockWaitMilliseconds = 2000;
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
  int OpenFolder(int base, const char* folder);
  void LockFolder(long milliseconds);
  int CopyTemporaryInPlace();
  int FinishInPlace();
  void RemoveTemporary();
  int BeginInPlace(std::size_t size);
  int BeginTemporary(mode_t mode);
  void Abandon();

  Paths* paths_ = nullptr;
  int fd_ = -1;        // the temporary file, or the file written in place
  int folderFd_ = -1;  // the folder, to flush the rename and hold the lock
                       // (-1 where it may not be read: paths then)
  const char* name_ = nullptr;  // the file's name in it
  dev_t temporaryDevice_ = 0;   // the temporary file this replacement made
  ino_t temporaryInode_ = 0;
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
