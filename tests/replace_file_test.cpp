// Replacing a file's contents (posix/replace_file.h): what happens to each
// kind of file, what every failing system call leaves (through the table of
// system calls, tests/system_call_faults.h), that EINTR and short writes are
// handled, and the leftovers of interrupted saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "posix/replace_file.h"
#include "tests/system_call_faults.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using dentaro_posix::FileReplacement;
using dentaro_posix::InPlace;
using dentaro_posix::ReplaceOptions;
using dentaro_posix::Step;

using test_files::kNobody;
using test_files::NamesIn;
using test_files::ReadFile;
using test_files::StatOf;
using test_files::WriteFile;


// Replaces the contents of `path` with `bytes` in one write: 0 or the errno
// value of the first step that failed.
int Replace(const fs::path& path, const std::string& bytes, FileReplacement& replacement,
            const ReplaceOptions& options = {}) {
  if (const int error = replacement.Begin(path.c_str(), bytes.size(), options)) return error;
  if (const int error = replacement.Write(bytes.data(), bytes.size())) return error;
  return replacement.Finish();
}

int Replace(const fs::path& path, const std::string& bytes, const ReplaceOptions& options = {}) {
  FileReplacement replacement;
  return Replace(path, bytes, replacement, options);
}

// The same with the calls `put` changes in the table, for that one
// replacement.
int ReplaceWith(void (*put)(faults::SystemCalls& calls), const fs::path& path,
                const std::string& bytes, FileReplacement& replacement) {
  faults::Replaced table;
  put(table.Calls());
  return Replace(path, bytes, replacement);
}

class ReplaceFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_files::NewFolder("dentaro-replace");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::all, ignored);
    fs::remove_all(folder_, ignored);
  }

  fs::path Path(const std::string& name) const { return folder_ / name; }

  fs::path folder_;
};

// ---- Each kind of file -----------------------------------------------------------

struct KindCase {
  const char* what;
  // Makes what stands at "doc" (or leads from it); false: cannot be set up
  // here, not tried.
  std::function<bool(const fs::path& folder)> make;
  int error;           // what Begin reports
  InPlace way;         // when it succeeds
  const char* target;  // the file that then holds the text, in the folder
  // What must still hold after the replacement (after a refusal: nothing
  // changed).
  std::function<void(const fs::path& folder)> kept;
};

const KindCase kKinds[] = {
    {"an ordinary file",
     [](const fs::path& f) {
       WriteFile(f / "doc", "old");
       return ::chmod((f / "doc").c_str(), 0640) == 0;
     },
     0, InPlace::kNo, "doc",
     [](const fs::path& f) { EXPECT_EQ(StatOf(f / "doc").st_mode & 07777, 0640u); }},
    {"no file: made with the mode asked for", [](const fs::path&) { return true; }, 0,
     InPlace::kNo, "doc",
     [](const fs::path& f) { EXPECT_EQ(StatOf(f / "doc").st_mode & 07777, 0600u); }},
    {"a relative link into another folder",
     [](const fs::path& f) {
       fs::create_directory(f / "dotfiles");
       WriteFile(f / "dotfiles/real", "old");
       return ::symlink("dotfiles/real", (f / "doc").c_str()) == 0;
     },
     0, InPlace::kNo, "dotfiles/real",
     [](const fs::path& f) {
       EXPECT_TRUE(fs::is_symlink(f / "doc"));
       EXPECT_EQ(fs::read_symlink(f / "doc"), "dotfiles/real");
       EXPECT_EQ(NamesIn(f / "dotfiles"), std::vector<std::string>{"real"});
     }},
    {"a link to a link, the second absolute",
     [](const fs::path& f) {
       WriteFile(f / "real", "old");
       return ::symlink((f / "real").c_str(), (f / "second").c_str()) == 0 &&
              ::symlink("second", (f / "doc").c_str()) == 0;
     },
     0, InPlace::kNo, "real",
     [](const fs::path& f) {
       EXPECT_TRUE(fs::is_symlink(f / "doc"));
       EXPECT_TRUE(fs::is_symlink(f / "second"));
     }},
    {"a link that leads nowhere: its target made",
     [](const fs::path& f) { return ::symlink("made", (f / "doc").c_str()) == 0; }, 0,
     InPlace::kNo, "made", [](const fs::path& f) { EXPECT_TRUE(fs::is_symlink(f / "doc")); }},
    {"a file with another name",
     [](const fs::path& f) {
       WriteFile(f / "doc", "old");
       return ::link((f / "doc").c_str(), (f / "other name").c_str()) == 0;
     },
     0, InPlace::kHardLinks, "doc",
     [](const fs::path& f) {
       EXPECT_EQ(ReadFile(f / "other name"), "new text");
       EXPECT_EQ(StatOf(f / "other name").st_ino, StatOf(f / "doc").st_ino);
     }},
    {"a file with an extended attribute",
     [](const fs::path& f) {
       WriteFile(f / "doc", "old");
       // A table that knows no attributes (the portable one) cannot keep them.
       return dentaro_posix::kSystemCalls.listAttributes != nullptr &&
              ::setxattr((f / "doc").c_str(), "user.dentaro.test", "kept", 4, 0) == 0;
     },
     0, InPlace::kAttributes, "doc",
     [](const fs::path& f) {
       char value[8] = {};
       EXPECT_EQ(::getxattr((f / "doc").c_str(), "user.dentaro.test", value, sizeof value), 4);
       EXPECT_STREQ(value, "kept");
     }},
    {"a file of only an SELinux label: replaced, as a new file gets one too",
     [](const fs::path& f) {
       WriteFile(f / "doc", "old");
       constexpr char kLabel[] = "system_u:object_r:user_home_t:s0";
       return ::setxattr((f / "doc").c_str(), "security.selinux", kLabel, sizeof kLabel, 0) == 0;
     },
     0, InPlace::kNo, "doc", [](const fs::path&) {}},
    {"another user's file",
     [](const fs::path& f) {
       WriteFile(f / "doc", "old");
       return ::geteuid() == 0 && ::chown((f / "doc").c_str(), kNobody, kNobody) == 0;
     },
     0, InPlace::kOtherOwner, "doc",
     [](const fs::path& f) { EXPECT_EQ(StatOf(f / "doc").st_uid, kNobody); }},
    {"a read-only file (0444, in a writable folder; root too)",
     [](const fs::path& f) {
       WriteFile(f / "doc", "old");
       return ::chmod((f / "doc").c_str(), 0444) == 0;
     },
     EACCES, InPlace::kNo, nullptr,
     [](const fs::path& f) {
       EXPECT_EQ(ReadFile(f / "doc"), "old");
       EXPECT_EQ(StatOf(f / "doc").st_mode & 07777, 0444u);
     }},
    {"a link to a read-only file",
     [](const fs::path& f) {
       WriteFile(f / "real", "old");
       return ::chmod((f / "real").c_str(), 0444) == 0 &&
              ::symlink("real", (f / "doc").c_str()) == 0;
     },
     EACCES, InPlace::kNo, nullptr,
     [](const fs::path& f) { EXPECT_EQ(ReadFile(f / "real"), "old"); }},
    {"a folder", [](const fs::path& f) { return fs::create_directory(f / "doc"); }, EISDIR,
     InPlace::kNo, nullptr, [](const fs::path& f) { EXPECT_TRUE(fs::is_directory(f / "doc")); }},
    {"a pipe", [](const fs::path& f) { return ::mkfifo((f / "doc").c_str(), 0600) == 0; },
     EINVAL, InPlace::kNo, nullptr,
     [](const fs::path& f) { EXPECT_TRUE(S_ISFIFO(StatOf(f / "doc").st_mode)); }},
    {"a loop of links",
     [](const fs::path& f) {
       return ::symlink("loop", (f / "doc").c_str()) == 0 &&
              ::symlink("doc", (f / "loop").c_str()) == 0;
     },
     ELOOP, InPlace::kNo, nullptr, [](const fs::path&) {}},
};

// What the header's table says, case by case: the text reaches the file a
// link leads to, a file that must stay what it is is written in place, and
// what may not be written is refused with its reason and left as it was.
// No temporary file is ever left.
TEST_F(ReplaceFile, EachKindOfFileAsTheRuleSays) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.what);
    const fs::path folder = Path(std::to_string(&c - kKinds));
    fs::create_directory(folder);
    if (!c.make(folder)) {
      std::cout << "[ note ] " << c.what << ": cannot be set up here; not tried\n";
      continue;
    }
    const std::vector<std::string> before = NamesIn(folder);
    const ino_t inode = c.target != nullptr && fs::exists(folder / c.target)
                            ? StatOf(folder / c.target).st_ino
                            : 0;
    FileReplacement replacement;
    ReplaceOptions options;
    options.newFileMode = 0600;
    EXPECT_EQ(Replace(folder / "doc", "new text", replacement, options), c.error)
        << std::strerror(c.error);
    if (c.error == 0) {
      EXPECT_EQ(replacement.Way(), c.way);
      EXPECT_EQ(ReadFile(folder / c.target), "new text");
      EXPECT_EQ(fs::path(replacement.Target()).lexically_normal(),
                (folder / c.target).lexically_normal());
      if (inode != 0) {
        EXPECT_EQ(StatOf(folder / c.target).st_ino == inode, c.way != InPlace::kNo)
            << "in place keeps the file; replacing makes a new one";
      }
    } else {
      EXPECT_EQ(replacement.Failed(), Step::kFile);
    }
    c.kept(folder);
    std::vector<std::string> expected = before;
    if (c.error == 0 && inode == 0 && std::string(c.target).find('/') == std::string::npos)
      expected.push_back(c.target);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(folder), expected) << "nothing left beside it";
  }
}

// ---- Failing system calls ----------------------------------------------------------

struct FaultCase {
  const char* what;
  void (*put)(faults::SystemCalls& calls);
  int error;
  Step step;
  bool renamed;  // the failure comes after the rename: the file is new
  InPlace way = InPlace::kNo;
};

const FaultCase kReplacedFaults[] = {
    {"a write fails", [](faults::SystemCalls& c) { c.write = faults::FailingWrite<EIO>; }, EIO,
     Step::kTemporary, false},
    {"the disk is full (ENOSPC on write)",
     [](faults::SystemCalls& c) { c.write = faults::FailingWrite<ENOSPC>; }, ENOSPC,
     Step::kTemporary, false},
    {"the disk fills up after the first byte",
     [](faults::SystemCalls& c) { c.write = faults::WriteOneByteThenFail<ENOSPC>; }, ENOSPC,
     Step::kTemporary, false},
    {"no file can be made (ENOSPC)", [](faults::SystemCalls& c) { c.openat = faults::FullDiskOpen; },
     ENOSPC, Step::kMakeTemporary, false},
    {"fsync of the file fails",
     [](faults::SystemCalls& c) { c.fsync = faults::FailingFsync<false>; }, EIO, Step::kTemporary,
     false},
    {"closing the file reports a failed write",
     [](faults::SystemCalls& c) { c.close = faults::FailingCloseOfFiles; }, EIO, Step::kTemporary,
     false},
    {"rename fails", [](faults::SystemCalls& c) { c.renameat = faults::FailingRename<>; }, EIO,
     Step::kRename, false},
    {"fsync of the folder fails",
     [](faults::SystemCalls& c) { c.fsync = faults::FailingFsync<true>; }, EIO, Step::kFolder,
     true},
    // What no rename may replace is written in place, the file kept: a file
    // mounted where it stands (a bind mount: containers, some dotfile
    // set-ups), whose rename is refused; and, where a system keeps ACLs
    // apart from extended attributes (macOS, FreeBSD), a file with one,
    // which the table's entry for them finds before the attributes are
    // asked. The room is taken first where the system can; the text lands
    // where it cannot.
    {"a mount point: the rename refused (EBUSY)",
     [](faults::SystemCalls& c) { c.renameat = faults::FailingRename<EBUSY>; }, 0, Step::kNone,
     false, InPlace::kMountPoint},
    {"a file with an ACL", [](faults::SystemCalls& c) { c.hasAcl = [](const char*) { return 1; }; },
     0, Step::kNone, false, InPlace::kAcl},
    {"a file with an ACL, on a system that takes no room first",
     [](faults::SystemCalls& c) {
       c.hasAcl = [](const char*) { return 1; };
       c.reserve = nullptr;
     },
     0, Step::kNone, false, InPlace::kAcl},
};

// Replacing: each failure is reported with its errno value, the temporary
// file is removed, and the old file stays whole, the same file (or, once
// renamed, the new one is there whole); a call that cannot do its part has
// the file written in place, whole.
TEST_F(ReplaceFile, EachFailingCallLeavesTheOldFileWholeAndNoTemporary) {
  for (const FaultCase& c : kReplacedFaults) {
    SCOPED_TRACE(c.what);
    const fs::path doc = Path("doc");
    WriteFile(doc, "old text");
    const ino_t inode = StatOf(doc).st_ino;
    FileReplacement replacement;
    EXPECT_EQ(ReplaceWith(c.put, doc, "new text", replacement), c.error);
    EXPECT_EQ(replacement.Failed(), c.step);
    EXPECT_EQ(replacement.Way(), c.way);
    EXPECT_EQ(ReadFile(doc), c.renamed || c.error == 0 ? "new text" : "old text");
    EXPECT_EQ(StatOf(doc).st_ino == inode, !c.renamed);
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"doc"}) << "the temporary file is gone";
  }
}

const FaultCase kInPlaceFaults[] = {
    {"the disk is full: its room cannot be taken",
     [](faults::SystemCalls& c) { c.reserve = faults::FullDiskReserve; }, ENOSPC, Step::kRoom,
     false},
    {"a write fails", [](faults::SystemCalls& c) { c.write = faults::FailingWrite<EIO>; }, EIO,
     Step::kInPlace, false},
    {"fsync of the file fails",
     [](faults::SystemCalls& c) { c.fsync = faults::FailingFsync<false>; }, EIO, Step::kInPlace,
     false},
};

// Writing in place: a full disk is found before a byte changes; a later
// failure is reported as one within the file.
TEST_F(ReplaceFile, EachFailingCallInPlaceIsReported) {
  for (const FaultCase& c : kInPlaceFaults) {
    SCOPED_TRACE(c.what);
    const fs::path doc = Path("doc");
    WriteFile(doc, "old");
    fs::create_hard_link(doc, Path("other"));
    FileReplacement replacement;
    EXPECT_EQ(ReplaceWith(c.put, doc, "a longer new text", replacement), c.error);
    EXPECT_EQ(replacement.Way(), InPlace::kHardLinks);
    EXPECT_EQ(replacement.Failed(), c.step);
    if (c.step == Step::kRoom) {
      EXPECT_EQ(ReadFile(doc), "old") << "nothing changed";
    }
    EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"doc", "other"}));
    fs::remove(Path("other"));
  }
}

// Every call of the table fails every other time with EINTR, and writes
// put at most 3 bytes a call: every way of replacing still writes the text
// exactly.
TEST_F(ReplaceFile, EintrAndShortWritesAreHandledOnEveryCall) {
  std::string text;
  for (int line = 0; line < 100; ++line) text += "line " + std::to_string(line) + "\n";
  WriteFile(Path("ordinary"), "old");
  WriteFile(Path("linked"), "old");
  fs::create_hard_link(Path("linked"), Path("linked too"));
  WriteFile(Path("real"), "old");
  fs::create_symlink("real", Path("link"));
  ReplaceOptions options;
  faults::Replaced table;
  faults::InterruptEveryCall(table.Calls());
  for (const char* name : {"ordinary", "new", "linked", "link"}) {
    SCOPED_TRACE(name);
    // Each call runs twice: once interrupted first, once not.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(Replace(Path(name), text + name, options), 0);
      EXPECT_EQ(ReadFile(Path(name)), text + name);
    }
  }
  EXPECT_EQ(ReadFile(Path("linked too")), text + "linked");
  EXPECT_EQ(ReadFile(Path("real")), text + "link");
  EXPECT_EQ(NamesIn(folder_),
            (std::vector<std::string>{"link", "linked", "linked too", "new", "ordinary", "real"}));
}

// ---- Using it right ------------------------------------------------------------------

// Bytes short of the size given to Begin fail the replacement (EIO) and
// leave the file as it was; so does a replacement abandoned before Finish.
TEST_F(ReplaceFile, AnUnfinishedReplacementChangesNothing) {
  const fs::path doc = Path("doc");
  WriteFile(doc, "old");
  {
    FileReplacement replacement;
    ASSERT_EQ(replacement.Begin(doc.c_str(), 10), 0);
    ASSERT_EQ(replacement.Write("short", 5), 0);
    EXPECT_NE(std::string(replacement.Temporary()), "");
    EXPECT_TRUE(fs::exists(replacement.Temporary()));
    EXPECT_EQ(replacement.Finish(), EIO);
    EXPECT_EQ(replacement.Write("more", 4), EIO) << "a failure stays";
  }
  {
    FileReplacement replacement;
    ASSERT_EQ(replacement.Begin(doc.c_str(), 3), 0);
    ASSERT_EQ(replacement.Write("new", 3), 0);
  }
  EXPECT_EQ(ReadFile(doc), "old");
  EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"doc"});
}

// A name too long for ".NAME.saving-XXXXXX" in 255 bytes keeps its start,
// cut between UTF-8 characters, and a hash of the whole name.
TEST_F(ReplaceFile, ATemporaryNameAlwaysFits) {
  std::string utf8;
  while (utf8.size() + 2 <= 255) utf8 += "\xc3\xa9";
  utf8 += "x";
  for (const std::string& name : {std::string("doc"), std::string(240, 'n'),
                                  std::string(241, 'n'), std::string(255, 'n'), utf8}) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    char prefix[dentaro_posix::kTemporaryPrefixSize];
    dentaro_posix::TemporaryPrefix(name.c_str(), prefix);
    const std::string made = prefix;
    EXPECT_LE(made.size() + 6, 255u);
    EXPECT_EQ(made.substr(made.size() - 8), ".saving-");
    if (name.size() <= 240) {
      EXPECT_EQ(made, "." + name + ".saving-");
    } else {
      EXPECT_EQ(made.find('~'), made.size() - 17) << made;
      const std::string kept = made.substr(1, made.size() - 18);
      EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
      EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xc0, 0x80u) << "cut in a character";
    }
    const fs::path doc = Path(name);
    WriteFile(doc, "old");
    EXPECT_EQ(Replace(doc, "new"), 0);
    EXPECT_EQ(ReadFile(doc), "new");
    fs::remove(doc);
  }
}

// Files named as temporaries of this file are someone's: whether the
// replacement works, fails or is abandoned, it removes only the temporary
// file it made itself, even where another file took that one's name.
TEST_F(ReplaceFile, NoFileButItsOwnTemporaryIsEverRemoved) {
  const fs::path doc = Path("doc");
  WriteFile(doc, "old");
  const std::vector<std::string> others = {".doc.saving-Ab3xYz", ".doc.saving-000000",
                                           ".doc.saving-backup"};
  for (const std::string& name : others) WriteFile(Path(name), "someone's");
  std::vector<std::string> all = others;
  all.push_back("doc");
  std::sort(all.begin(), all.end());

  EXPECT_EQ(Replace(doc, "one"), 0);
  EXPECT_EQ(NamesIn(folder_), all);
  {
    faults::Replaced table;
    table.Calls().renameat = faults::FailingRename<>;
    EXPECT_EQ(Replace(doc, "two"), EIO);
  }
  EXPECT_EQ(NamesIn(folder_), all) << "a failed one removes its own temporary alone";
  {
    FileReplacement replacement;
    ASSERT_EQ(replacement.Begin(doc.c_str(), 5), 0);
    // Its temporary replaced by another file of the same name.
    const std::string temporary = replacement.Temporary();
    fs::remove(temporary);
    WriteFile(temporary, "someone else's");
  }
  for (const std::string& name : others) EXPECT_EQ(ReadFile(Path(name)), "someone's");
  EXPECT_EQ(NamesIn(folder_).size(), all.size() + 1) << "the file in its place stays";
  EXPECT_EQ(ReadFile(doc), "one");
}

// A replacement holds the folder's lock from its start to its end, and one
// that finds it held waits for it (up to its bound): replacements of files in
// one folder follow one another. Here another process holds the lock while
// it writes the file; the replacement that waits writes after it.
TEST_F(ReplaceFile, AHeldLockIsWaitedForAndHeldToTheEnd) {
  const fs::path doc = Path("doc");
  WriteFile(doc, "old");
  {
    FileReplacement replacement;
    ASSERT_EQ(replacement.Begin(doc.c_str(), 5), 0);
    const int other = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is held to the end";
    ::close(other);
    ASSERT_EQ(replacement.Write("first", 5), 0);
    ASSERT_EQ(replacement.Finish(), 0);
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int held = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    const bool locked = ::flock(held, LOCK_EX) == 0;
    if (::write(ready[1], "x", 1) != 1 || !locked) ::_exit(1);
    // A slow save: its text lands while it holds the lock.
    ::usleep(200 * 1000);
    WriteFile(doc, "the holder's");
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  // A bound no slow machine reaches.
  ReplaceOptions patient;
  patient.lockWaitMilliseconds = 60 * 1000;
  EXPECT_EQ(Replace(doc, "the waiter's", patient), 0);
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(doc), "the waiter's") << "written after the holder let go";
  ::close(ready[0]);
  ::close(ready[1]);

  // A lock held past the bound is gone without: the replacement still works.
  const int held = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ReplaceOptions options;
  options.lockWaitMilliseconds = 20;
  EXPECT_EQ(Replace(doc, "unlocked", options), 0);
  EXPECT_EQ(ReadFile(doc), "unlocked");
  ::close(held);
  EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"doc"});
}

// Everything is done relative to the folder held open, so a file whose
// path the system takes is replaced however long its temporary's full
// path (here the file's path is 4088 bytes, its temporary's over 4096).
TEST_F(ReplaceFile, AFileAtTheLongestPathIsReplaced) {
  fs::path folder = folder_;
  while (folder.string().size() < 4088 - 300) folder /= std::string(200, 'f');
  fs::create_directories(folder);
  const std::string name(4088 - folder.string().size() - 1, 'n');
  const fs::path doc = folder / name;
  ASSERT_EQ(doc.string().size(), 4088u);
  WriteFile(doc, "old");
  FileReplacement replacement;
  EXPECT_EQ(Replace(doc, "new", replacement), 0) << std::strerror(errno);
  EXPECT_EQ(replacement.Way(), InPlace::kNo);
  EXPECT_GT(std::strlen(replacement.Temporary()), 4096u);
  EXPECT_EQ(ReadFile(doc), "new");
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{name});
}

// A file with an access control list beyond its permission bits (another
// user may read it) keeps it: written in place, found as an ACL where the
// table keeps those apart (macOS, FreeBSD), else as the attribute Linux
// keeps it in. A table that knows neither cannot keep it.
TEST_F(ReplaceFile, AFileWithAnAclKeepsIt) {
  const dentaro_posix::SystemCalls& calls = dentaro_posix::kSystemCalls;
  if (calls.hasAcl == nullptr && calls.listAttributes == nullptr)
    GTEST_SKIP() << "the " << dentaro_posix::kSystemName << " table knows no ACLs";
  const fs::path doc = Path("doc");
  WriteFile(doc, "old");
  // Linux's POSIX ACL, as setfacl -m u:65534:r writes it: a version, then
  // tag, permissions and id of each entry.
  struct Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  struct {
    std::uint32_t version = 2;
    Entry entries[5] = {{0x01, 6, ~0u}, {0x02, 4, kNobody}, {0x04, 4, ~0u}, {0x10, 4, ~0u},
                        {0x20, 4, ~0u}};
  } const acl;
  if (::setxattr(doc.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) != 0)
    GTEST_SKIP() << "this file system keeps no ACLs: " << std::strerror(errno);
  FileReplacement replacement;
  EXPECT_EQ(Replace(doc, "new", replacement), 0);
  EXPECT_EQ(replacement.Way(), calls.hasAcl != nullptr ? InPlace::kAcl : InPlace::kAttributes);
  EXPECT_EQ(ReadFile(doc), "new");
  EXPECT_EQ(::getxattr(doc.c_str(), "system.posix_acl_access", nullptr, 0),
            static_cast<ssize_t>(sizeof acl));
}

// A real bind mount, where the system lets this process make one (the
// table's EBUSY stands for it above).
TEST_F(ReplaceFile, ARealBindMountIsWrittenInPlace) {
  const fs::path source = Path("dotfiles");
  fs::create_directory(source);
  WriteFile(source / "doc", "old");
  const fs::path doc = Path("doc");
  WriteFile(doc, "under the mount");
  const pid_t child = ::fork();
  if (child == 0) {
    // A mount of its own, gone with the process.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount((source / "doc").c_str(), doc.c_str(), nullptr, MS_BIND, nullptr) != 0)
      ::_exit(77);
    FileReplacement replacement;
    const bool replaced = Replace(doc, "new text", replacement) == 0 &&
                          replacement.Way() == InPlace::kMountPoint && ReadFile(doc) == "new text";
    ::_exit(replaced ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount may be made here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(source / "doc"), "new text") << "the mounted file took the text";
  EXPECT_EQ(ReadFile(doc), "under the mount");
  EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"doc", "dotfiles"}));
}

}  // namespace
