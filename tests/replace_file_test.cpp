// Replacing a file's contents (posix/replace_file.h): what happens to each
// kind of file, what every failing system call leaves (through the table of
// system calls, tests/system_call_faults.h), that EINTR and short writes are
// handled, and the leftovers of interrupted saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
       return ::setxattr((f / "doc").c_str(), "user.dentaro.test", "kept", 4, 0) == 0;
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
    {"no file can be made (ENOSPC)", [](faults::SystemCalls& c) { c.open = faults::FullDiskOpen; },
     ENOSPC, Step::kMakeTemporary, false},
    {"fsync of the file fails",
     [](faults::SystemCalls& c) { c.fsync = faults::FailingFsync<false>; }, EIO, Step::kTemporary,
     false},
    {"closing the file reports a failed write",
     [](faults::SystemCalls& c) { c.close = faults::FailingCloseOfFiles; }, EIO, Step::kTemporary,
     false},
    {"rename fails", [](faults::SystemCalls& c) { c.rename = faults::FailingRename; }, EIO,
     Step::kRename, false},
    {"fsync of the folder fails",
     [](faults::SystemCalls& c) { c.fsync = faults::FailingFsync<true>; }, EIO, Step::kFolder,
     true},
};

// Replacing: each failure is reported with its errno value, the temporary
// file is removed, and the old file stays whole, the same file (or, once
// renamed, the new one is there whole).
TEST_F(ReplaceFile, EachFailingCallLeavesTheOldFileWholeAndNoTemporary) {
  for (const FaultCase& c : kReplacedFaults) {
    SCOPED_TRACE(c.what);
    const fs::path doc = Path("doc");
    WriteFile(doc, "old text");
    const ino_t inode = StatOf(doc).st_ino;
    FileReplacement replacement;
    {
      faults::Replaced table;
      c.put(table.Calls());
      EXPECT_EQ(Replace(doc, "new text", replacement), c.error);
    }
    EXPECT_EQ(replacement.Failed(), c.step);
    EXPECT_EQ(replacement.Way(), InPlace::kNo);
    EXPECT_EQ(ReadFile(doc), c.renamed ? "new text" : "old text");
    EXPECT_EQ(StatOf(doc).st_ino == inode, !c.renamed);
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"doc"}) << "the temporary file is gone";
  }
}

const FaultCase kInPlaceFaults[] = {
    {"the disk is full: its room cannot be taken",
     [](faults::SystemCalls& c) { c.fallocate = faults::FullDiskFallocate; }, ENOSPC, Step::kRoom,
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
    {
      faults::Replaced table;
      c.put(table.Calls());
      EXPECT_EQ(Replace(doc, "a longer new text", replacement), c.error);
    }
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
// exactly, and removes the leftovers it is asked to.
TEST_F(ReplaceFile, EintrAndShortWritesAreHandledOnEveryCall) {
  std::string text;
  for (int line = 0; line < 100; ++line) text += "line " + std::to_string(line) + "\n";
  WriteFile(Path("ordinary"), "old");
  WriteFile(Path("linked"), "old");
  fs::create_hard_link(Path("linked"), Path("linked too"));
  WriteFile(Path("real"), "old");
  fs::create_symlink("real", Path("link"));
  WriteFile(Path(".ordinary.saving-Ab3xYz"), "left over");
  ReplaceOptions options;
  options.removeLeftovers = true;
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

// Asked to, a replacement removes the temporaries that interrupted ones of
// the same file left: exactly ".NAME.saving-" and six letters or digits, a
// regular file. Never while another holds the folder's lock, which a
// replacement takes for that: its temporary may be one of them.
TEST_F(ReplaceFile, LeftoversAreRemovedOnlyUnderTheFoldersLock) {
  const fs::path doc = Path("doc");
  WriteFile(doc, "old");
  const std::vector<std::string> others = {
      ".doc.saving-Ab3xY",    // five
      ".doc.saving-Ab3xYz1",  // seven
      ".doc.saving-Ab3_Yz",   // not a letter or digit
      ".other.saving-Ab3xYz", // another file's
      "doc.saving-Ab3xYz",    // no dot before
  };
  const auto makeAll = [&] {
    WriteFile(Path(".doc.saving-Ab3xYz"), "left over");
    WriteFile(Path(".doc.saving-000000"), "left over");
    fs::create_directory(Path(".doc.saving-Folder"));
    fs::create_symlink("doc", Path(".doc.saving-Link00"));
    for (const std::string& name : others) WriteFile(Path(name), "kept");
  };
  makeAll();
  std::vector<std::string> kept = others;
  kept.push_back(".doc.saving-Folder");
  kept.push_back(".doc.saving-Link00");
  kept.push_back("doc");
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> all = kept;
  all.push_back(".doc.saving-000000");
  all.push_back(".doc.saving-Ab3xYz");
  std::sort(all.begin(), all.end());

  EXPECT_EQ(Replace(doc, "one"), 0);
  EXPECT_EQ(NamesIn(folder_), all) << "not asked to";

  ReplaceOptions options;
  options.removeLeftovers = true;
  {
    const int held = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(Replace(doc, "two", options), 0) << "a held lock is not waited for";
    EXPECT_EQ(NamesIn(folder_), all) << "another save holds the lock";
    ::close(held);
  }
  {
    FileReplacement replacement;
    ASSERT_EQ(replacement.Begin(doc.c_str(), 5, options), 0);
    EXPECT_EQ(NamesIn(folder_).size(), kept.size() + 1) << "its own temporary beside the rest";
    const int other = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is held to the end";
    ::close(other);
    ASSERT_EQ(replacement.Write("three", 5), 0);
    ASSERT_EQ(replacement.Finish(), 0);
  }
  EXPECT_EQ(NamesIn(folder_), kept);
  EXPECT_EQ(ReadFile(doc), "three");
}

}  // namespace
