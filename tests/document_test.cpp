// Opening and saving documents: a save leaves the file what it was (owner,
// other names, attributes, the link that leads to it), notices a change made
// on the disk meanwhile, rescues without overwriting, and opening tells what
// the user must know. Some cases need root (another user's file) and some
// need an ordinary user (permissions root ignores): as root those run in a
// child process as "nobody"; without root, the root-only ones are skipped.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "standin/common/escape.h"
#include "standin/editor/editor.h"
#include "tests/test_files.h"
#include "try/document.h"

namespace {

namespace fs = std::filesystem;

using test_files::kNobody;
using test_files::NamesIn;
using test_files::ReadFile;
using test_files::StatOf;
using test_files::WriteFile;

// A group "nobody" is made a member of in AsNobody, and one it is not in.
constexpr gid_t kNobodysOtherGroup = 100;
constexpr gid_t kNotNobodysGroup = 0;

// Runs Body as "nobody" in a child process (as the caller when not root)
// and gives back its exit code. As nobody it is in its own group and in
// Groups, none of root's.
int AsNobody(const std::function<int()>& body, const std::vector<gid_t>& groups = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kNobody) != 0 ||
         ::setuid(kNobody) != 0))
      ::_exit(99);
    ::alarm(60);
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool Mentions(const std::vector<std::string>& notices, const std::string& words) {
  for (const std::string& notice : notices)
    if (notice.find(words) != std::string::npos) return true;
  return false;
}

class Document : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_files::NewFolder("dentaro-document");
    ASSERT_FALSE(folder_.empty());
    // Open to "nobody", for the cases that run as that user.
    fs::permissions(folder_, fs::perms::all);
    const char* state = std::getenv("XDG_STATE_HOME");
    savedState_ = state != nullptr ? state : "";
    ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    savedState_.empty() ? ::unsetenv("XDG_STATE_HOME")
                        : ::setenv("XDG_STATE_HOME", savedState_.c_str(), 1);
  }

  fs::path Path(const std::string& name) const { return folder_ / name; }


  fs::path folder_;
  std::string savedState_;
};

// Where a new file renamed over the old one would change what the file is,
// the bytes go into the file itself; the file stays the same inode, and the
// outcome says why. Everywhere else the file is replaced whole.
TEST_F(Document, SavesInPlaceWhereReplacingWouldChangeTheFile) {
  struct Case {
    const char* what;
    // Prepares the document (and what goes with it); false to skip the case.
    std::function<bool(const fs::path& doc)> prepare;
    // Checks that the file is what it was, after the save.
    std::function<void(const fs::path& doc)> kept;
    bool inPlace;
  };
  const Case cases[] = {
      {"an ordinary file", [](const fs::path&) { return true; }, [](const fs::path&) {}, false},
      {"a file with another name",
       [&](const fs::path& doc) { fs::create_hard_link(doc, Path("other name")); return true; },
       [&](const fs::path&) { EXPECT_EQ(ReadFile(Path("other name")), "new text\n"); }, true},
      {"a file with an extended attribute",
       [](const fs::path& doc) {
         return ::setxattr(doc.c_str(), "user.dentaro.test", "kept", 4, 0) == 0;
       },
       [](const fs::path& doc) {
         char value[16] = {};
         EXPECT_EQ(::getxattr(doc.c_str(), "user.dentaro.test", value, sizeof value), 4);
         EXPECT_STREQ(value, "kept");
       },
       true},
      {"another user's file",
       [](const fs::path& doc) { return ::geteuid() == 0 && ::chown(doc.c_str(), kNobody, kNobody) == 0; },
       [](const fs::path& doc) {
         EXPECT_EQ(StatOf(doc).st_uid, kNobody);
         EXPECT_EQ(StatOf(doc).st_gid, kNobody);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path doc = Path("doc");
    std::error_code ignored;
    fs::remove(Path("other name"), ignored);
    fs::remove(doc, ignored);
    WriteFile(doc, "old text\n");
    ::chmod(doc.c_str(), 0640);
    if (!c.prepare(doc)) {
      std::cout << "[ note ] " << c.what << ": cannot be set up here; not tried\n";
      continue;
    }
    const ino_t inode = StatOf(doc).st_ino;
    std::string error;
    dentaro_try::WriteOutcome outcome;
    ASSERT_TRUE(dentaro_try::WriteDocument(doc, "new text\n", &error, &outcome)) << error;
    EXPECT_EQ(ReadFile(doc), "new text\n");
    EXPECT_EQ(!outcome.inPlace.empty(), c.inPlace) << outcome.inPlace;
    EXPECT_EQ(StatOf(doc).st_ino == inode, c.inPlace);
    EXPECT_EQ(StatOf(doc).st_mode & 07777, 0640u);
    c.kept(doc);
    EXPECT_FALSE(dentaro_try::ChangedOnDisk(doc, outcome.stamp));
    for (const std::string& name : NamesIn(folder_))
      EXPECT_EQ(name.find(".saving-"), std::string::npos) << name;
  }
}

// Writing a file clears its set-user-ID and set-group-ID bits (for anyone
// without the privilege to keep them, so the cases run as "nobody"): a save
// in place sets them again where the owner may, and says which it could
// not; a replacing save gives them to the new file. Each file belongs to
// nobody, in a folder open to all.
TEST_F(Document, SpecialBitsSurviveASave) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    mode_t mode;
    gid_t group;            // as root; else the caller's own group
    bool hardLink;          // so that the save is in place
    bool needsRoot;         // a group nobody is not in
    mode_t after;
    const char* inPlace;    // what the outcome says; null: replaced
  };
  const Case cases[] = {
      {"set-user-ID, another name", 04755, kNobody, true, false, 04755, "hard links"},
      {"set-group-ID, another name", 02775, kNobody, true, false, 02775, "hard links"},
      {"both, another name", 06775, kNobodysOtherGroup, true, false, 06775, "hard links"},
      {"set-user-ID, replaced", 04755, kNobody, false, false, 04755, nullptr},
      {"set-group-ID of another of nobody's groups, replaced", 02775, kNobodysOtherGroup, false,
       false, 02775, nullptr},
      {"set-group-ID of a group nobody is not in", 02775, kNotNobodysGroup, false, true, 0775,
       "set-group-ID bit could not be kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) {
      std::cout << "[ note ] " << c.what << ": needs root to set up; not tried\n";
      continue;
    }
    const fs::path doc = Path("doc");
    std::error_code ignored;
    fs::remove(doc, ignored);
    fs::remove(Path("other name"), ignored);
    WriteFile(doc, "old text\n");
    if (root) {
      ASSERT_EQ(::chown(doc.c_str(), kNobody, c.group), 0);
    }
    ASSERT_EQ(::chmod(doc.c_str(), c.mode), 0);
    ASSERT_EQ(StatOf(doc).st_mode & 07777, c.mode) << "cannot be set up";
    if (c.hardLink) fs::create_hard_link(doc, Path("other name"));
    const ino_t inode = StatOf(doc).st_ino;

    EXPECT_EQ(AsNobody([&] {
                std::string error;
                dentaro_try::WriteOutcome outcome;
                if (!dentaro_try::WriteDocument(doc, "new text\n", &error, &outcome)) return 1;
                if (c.inPlace == nullptr) return outcome.inPlace.empty() ? 0 : 2;
                return outcome.inPlace.find(c.inPlace) != std::string::npos ? 0 : 3;
              }, {kNobodysOtherGroup}),
              0);
    EXPECT_EQ(ReadFile(doc), "new text\n");
    EXPECT_EQ(StatOf(doc).st_ino == inode, c.inPlace != nullptr);
    EXPECT_EQ(StatOf(doc).st_mode & 07777, c.after) << std::oct << (StatOf(doc).st_mode & 07777);
    if (root) {
      EXPECT_EQ(StatOf(doc).st_gid, c.group);
    }
  }
}

// In a set-group-ID folder a new file takes the folder's group; a file of
// another group saved there keeps its own, replaced as usual.
TEST_F(Document, ASaveInASetGroupIdFolderKeepsTheFilesGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another group needs root to set up";
  const fs::path shared = Path("shared");
  fs::create_directory(shared);
  ASSERT_EQ(::chown(shared.c_str(), kNobody, kNobodysOtherGroup), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 02777), 0);
  const fs::path doc = shared / "doc";
  WriteFile(doc, "old text\n");
  ASSERT_EQ(::chown(doc.c_str(), kNobody, kNobody), 0);
  const ino_t inode = StatOf(doc).st_ino;

  EXPECT_EQ(AsNobody([&] {
              std::string error;
              dentaro_try::WriteOutcome outcome;
              if (!dentaro_try::WriteDocument(doc, "new text\n", &error, &outcome)) return 1;
              return outcome.inPlace.empty() ? 0 : 2;
            }),
            0);
  EXPECT_EQ(ReadFile(doc), "new text\n");
  EXPECT_NE(StatOf(doc).st_ino, inode) << "replaced, as an ordinary file is";
  EXPECT_EQ(StatOf(doc).st_gid, kNobody);
  EXPECT_EQ(NamesIn(shared), std::vector<std::string>{"doc"});
}

// The temporary file of a save takes 15 bytes beside the file's name; a
// name too long for that still saves, by replacing, and leaves nothing.
TEST_F(Document, ANameOfUpTo255BytesIsSaved) {
  const std::string e_acute = "\xc3\xa9";
  std::string utf8;
  while (utf8.size() + e_acute.size() <= 255) utf8 += e_acute;
  utf8 += "x";
  const std::string names[] = {std::string(240, 'n'), std::string(241, 'n'),
                               std::string(255, 'n'), utf8};
  for (const std::string& name : names) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    ASSERT_EQ(name.size() <= 255, true);
    const fs::path doc = Path(name);
    WriteFile(doc, "old text\n");
    const ino_t inode = StatOf(doc).st_ino;
    std::string error;
    dentaro_try::WriteOutcome outcome;
    ASSERT_TRUE(dentaro_try::WriteDocument(doc, "new text\n", &error, &outcome)) << error;
    EXPECT_EQ(ReadFile(doc), "new text\n");
    EXPECT_TRUE(outcome.inPlace.empty()) << outcome.inPlace;
    EXPECT_NE(StatOf(doc).st_ino, inode);
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{name});
    EXPECT_TRUE(dentaro_try::ReadDocument(doc).leftovers.empty());
    fs::remove(doc);
  }
}

// Opening takes room for the file's size before reading, so that the
// buffer never grows (a grown buffer briefly needs the old one beside one
// twice its size). A size just past a power of two shows it.
TEST_F(Document, OpeningTakesTheFilesSizeAtOnce) {
  const std::size_t size = (std::size_t{1} << 20) + 1;
  WriteFile(Path("doc"), std::string(size, 'x'));
  const dentaro_try::DocumentRead read = dentaro_try::ReadDocument(Path("doc"));
  ASSERT_EQ(read.status, dentaro_try::DocumentRead::Status::Read);
  EXPECT_EQ(read.bytes.size(), size);
  EXPECT_LE(read.bytes.capacity(), size + 64 * 1024);
}

// An editor's text goes to the file piece by piece, never built whole: what
// arrives is byte for byte the text, across many write chunks, whether the
// file is replaced or written in place. A source that hands over fewer bytes
// than it said fails the save, and a replaced file is then left as it was.
TEST_F(Document, AnEditorsTextIsWrittenPieceByPieceExactly) {
  std::string original;
  for (int line = 0; line < 20000; ++line)
    original += "\tline " + std::to_string(line) + (line % 3 == 0 ? "\r\n" : "\n");
  original += "no final end";
  standin::Editor editor;
  editor.SetText(original);
  editor.SetLine(7, "    changed");
  const auto pieces = [&editor] {
    return dentaro_try::TextPieces(editor.TextSize(), [&editor](const dentaro_try::TextPieces::Sink& sink) {
      return editor.EachTextPiece(sink);
    });
  };
  ASSERT_GT(pieces().Size(), 200u * 1024);

  const fs::path doc = Path("doc");
  WriteFile(doc, "old\n");
  std::string error;
  ASSERT_TRUE(dentaro_try::WriteDocument(doc, pieces(), &error)) << error;
  EXPECT_EQ(ReadFile(doc), editor.Text());

  fs::create_hard_link(doc, Path("other name"));  // so the next save is in place
  editor.SetLine(8, "again");
  dentaro_try::WriteOutcome outcome;
  ASSERT_TRUE(dentaro_try::WriteDocument(doc, pieces(), &error, &outcome)) << error;
  EXPECT_FALSE(outcome.inPlace.empty());
  EXPECT_EQ(ReadFile(doc), editor.Text());

  fs::remove(Path("other name"));
  const std::string before = ReadFile(doc);
  const dentaro_try::TextPieces short_of_its_size(
      pieces().Size(), [](const dentaro_try::TextPieces::Sink& sink) { return sink("only this"); });
  EXPECT_FALSE(dentaro_try::WriteDocument(doc, short_of_its_size, &error));
  EXPECT_EQ(ReadFile(doc), before);
  EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"doc"})) << "a temporary file was left";
}

// A link that leads nowhere: the file it names is made, as a new file is,
// renamed into place beside that file; the link stays.
TEST_F(Document, ALinkToNothingGetsItsTargetMade) {
  ASSERT_EQ(::symlink("made/by-save", Path("link").c_str()), 0);
  fs::create_directory(Path("made"));
  std::string error;
  dentaro_try::WriteOutcome outcome;
  ASSERT_TRUE(dentaro_try::WriteDocument(Path("link"), "text", &error, &outcome)) << error;
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_EQ(ReadFile(Path("made/by-save")), "text");
  EXPECT_TRUE(outcome.inPlace.empty()) << outcome.inPlace;
  EXPECT_EQ(NamesIn(Path("made")), std::vector<std::string>{"by-save"});
  EXPECT_FALSE(dentaro_try::ChangedOnDisk(Path("link"), outcome.stamp));
}

// A pipe or a device at the document's path is refused, never replaced by a
// regular file.
TEST_F(Document, WhatIsNoRegularFileIsNeverReplaced) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
  std::string error;
  EXPECT_FALSE(dentaro_try::WriteDocument(Path("pipe"), "text", &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(S_ISFIFO(StatOf(Path("pipe")).st_mode));
  EXPECT_EQ(dentaro_try::ReadDocument(Path("pipe")).status, dentaro_try::DocumentRead::Status::Failed);
  EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"pipe"});
}

// A file its user may write, in a folder they may not: only writing it in
// place can save it.
TEST_F(Document, AWritableFileInAClosedFolderIsSavedInPlace) {
  const fs::path closed = Path("closed");
  fs::create_directory(closed);
  const fs::path doc = closed / "doc";
  WriteFile(doc, "old");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(doc.c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(closed, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  if (::geteuid() != 0) fs::permissions(closed, fs::perms::owner_write, fs::perm_options::remove);
  const ino_t inode = StatOf(doc).st_ino;

  EXPECT_EQ(AsNobody([&] {
              std::string error;
              dentaro_try::WriteOutcome outcome;
              if (!dentaro_try::WriteDocument(doc, "new", &error, &outcome)) return 1;
              return outcome.inPlace.find("folder") != std::string::npos ? 0 : 2;
            }),
            0);
  EXPECT_EQ(ReadFile(doc), "new");
  EXPECT_EQ(StatOf(doc).st_ino, inode);
  fs::permissions(closed, fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(Document, AChangeOnTheDiskSinceOpeningIsNoticed) {
  const fs::path doc = Path("doc");
  WriteFile(doc, "one");
  const dentaro_try::DocumentRead read = dentaro_try::ReadDocument(doc);
  EXPECT_FALSE(dentaro_try::ChangedOnDisk(doc, read.stamp));

  // Same size, a later time: only the time shows the change.
  WriteFile(doc, "two");
  const timespec later[2] = {{0, UTIME_OMIT}, {read.stamp.modified.tv_sec + 5, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, doc.c_str(), later, 0), 0);
  EXPECT_TRUE(dentaro_try::ChangedOnDisk(doc, read.stamp));

  // Same size and the old time set back: the status change time shows it.
  // (Rewritten until that time has moved on, as it counts in clock ticks.)
  const dentaro_try::DocumentRead again = dentaro_try::ReadDocument(doc);
  const timespec old_times[2] = {{0, UTIME_OMIT}, again.stamp.modified};
  for (int round = 0; round < 1000; ++round) {
    WriteFile(doc, "six");
    ASSERT_EQ(::utimensat(AT_FDCWD, doc.c_str(), old_times, 0), 0);
    const struct stat now = StatOf(doc);
    if (now.st_ctim.tv_sec != again.stamp.changed.tv_sec ||
        now.st_ctim.tv_nsec != again.stamp.changed.tv_nsec)
      break;
  }
  ASSERT_EQ(StatOf(doc).st_size, again.stamp.size);
  EXPECT_TRUE(dentaro_try::ChangedOnDisk(doc, again.stamp)) << "same size and time";

  // Another file of the same size and time renamed over it: its inode shows.
  const dentaro_try::DocumentRead third = dentaro_try::ReadDocument(doc);
  WriteFile(Path("new"), "ten");
  const timespec third_times[2] = {{0, UTIME_OMIT}, third.stamp.modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("new").c_str(), third_times, 0), 0);
  fs::rename(Path("new"), doc);
  EXPECT_TRUE(dentaro_try::ChangedOnDisk(doc, third.stamp)) << "another file, same size and time";

  std::string error;
  dentaro_try::WriteOutcome outcome;
  ASSERT_TRUE(dentaro_try::WriteDocument(doc, "three", &error, &outcome)) << error;
  EXPECT_FALSE(dentaro_try::ChangedOnDisk(doc, outcome.stamp)) << "our own save is no change";

  fs::remove(doc);
  EXPECT_TRUE(dentaro_try::ChangedOnDisk(doc, outcome.stamp)) << "removed";
  const dentaro_try::DocumentRead missing = dentaro_try::ReadDocument(doc);
  EXPECT_FALSE(dentaro_try::ChangedOnDisk(doc, missing.stamp));
  WriteFile(doc, "made by another");
  EXPECT_TRUE(dentaro_try::ChangedOnDisk(doc, missing.stamp)) << "made meanwhile";
}

// Rescues are numbered, never overwritten, fall back to the state folder
// when the document's folder takes no new file, and are told of at the next
// open of the document.
TEST_F(Document, RescuesAreNeverOverwrittenAndToldOfOnOpen) {
  const fs::path doc = Path("doc");
  WriteFile(doc, "saved");
  std::string first, second, error;
  ASSERT_TRUE(dentaro_try::WriteRescue(doc, "first rescue", &first, &error)) << error;
  ASSERT_TRUE(dentaro_try::WriteRescue(doc, "second rescue", &second, &error)) << error;
  EXPECT_EQ(first, Path("doc.rescued"));
  EXPECT_EQ(second, Path("doc.rescued.2"));
  EXPECT_EQ(ReadFile(first), "first rescue");
  EXPECT_EQ(ReadFile(second), "second rescue");
  const dentaro_try::DocumentRead read = dentaro_try::ReadDocument(doc);
  EXPECT_TRUE(Mentions(read.notices, second)) << testing::PrintToString(read.notices);
  EXPECT_TRUE(Mentions(read.notices, "2 rescues")) << testing::PrintToString(read.notices);
  EXPECT_TRUE(dentaro_try::ReadDocument(Path("other")).notices.empty());

  // The latest is the one of the highest number, also past 9.
  for (int number = 3; number <= 10; ++number)
    ASSERT_TRUE(dentaro_try::WriteRescue(doc, "more", &second, &error)) << error;
  EXPECT_EQ(second, Path("doc.rescued.10"));
  const dentaro_try::DocumentRead many = dentaro_try::ReadDocument(doc);
  EXPECT_TRUE(Mentions(many.notices, second + " (the latest of 10 rescues)"))
      << testing::PrintToString(many.notices);

  // A folder nobody may make files in: the rescue goes to the state folder.
  const fs::path closed = Path("closed");
  fs::create_directory(closed);
  WriteFile(closed / "doc", "saved");
  fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                              fs::perms::others_exec | fs::perms::others_read);
  fs::create_directory(Path("state"));
  fs::permissions(Path("state"), fs::perms::all);
  const std::string flat = (folder_.string() + "/closed/doc");
  std::string expected;
  for (const char c : flat) expected += c == '/' ? std::string("%2F") : std::string(1, c);
  expected = (Path("state") / "dentaro" / (expected + ".rescued")).string();
  EXPECT_EQ(AsNobody([&] {
              std::string where, why;
              if (!dentaro_try::WriteRescue(closed / "doc", "rescued text", &where, &why)) return 1;
              if (where != expected) return 2;
              const dentaro_try::DocumentRead reopened = dentaro_try::ReadDocument(closed / "doc");
              return Mentions(reopened.notices, expected) ? 0 : 3;
            }),
            0);
  EXPECT_EQ(ReadFile(expected), "rescued text");
  EXPECT_EQ(NamesIn(closed), std::vector<std::string>{"doc"});

  // Without XDG_STATE_HOME: ~/.local/state/dentaro.
  ::unsetenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  ::setenv("HOME", Path("home").c_str(), 1);
  fs::create_directory(Path("home"));
  fs::permissions(Path("home"), fs::perms::all);
  EXPECT_EQ(AsNobody([&] {
              std::string where, why;
              if (!dentaro_try::WriteRescue(closed / "doc", "again", &where, &why)) return 1;
              return where.rfind(Path("home/.local/state/dentaro/").string(), 0) == 0 ? 0 : 2;
            }),
            0);
  savedHome.empty() ? ::unsetenv("HOME") : ::setenv("HOME", savedHome.c_str(), 1);
}

// A document whose full path is too long for one file name still gets its
// rescue in the state folder, and is told of it on open.
TEST_F(Document, ARescueOfADeepPathFitsInOneFileName) {
  const fs::path closed = Path("deep") / std::string(120, 'd') / std::string(120, 'e');
  fs::create_directories(closed);
  WriteFile(closed / "doc", "saved");
  fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                              fs::perms::others_exec | fs::perms::others_read);
  fs::create_directory(Path("state"));
  fs::permissions(Path("state"), fs::perms::all);
  EXPECT_EQ(AsNobody([&] {
              std::string where, why;
              if (!dentaro_try::WriteRescue(closed / "doc", "rescued text", &where, &why)) return 1;
              if (where.rfind(Path("state/dentaro/").string(), 0) != 0) return 2;
              if (fs::path(where).filename().string().size() > 255) return 3;
              if (ReadFile(where) != "rescued text") return 4;
              const dentaro_try::DocumentRead reopened = dentaro_try::ReadDocument(closed / "doc");
              return Mentions(reopened.notices, where) ? 0 : 5;
            }),
            0);
}

TEST_F(Document, LeftoversOfStoppedSavesAreReportedAndRemoved) {
  const fs::path doc = Path("doc");
  WriteFile(doc, "text");
  for (const char* name : {".doc.saving-Ab3xYz", ".doc.saving-too-long", ".other.saving-Ab3xYz"})
    WriteFile(Path(name), "partial");
  const dentaro_try::DocumentRead read = dentaro_try::ReadDocument(doc);
  EXPECT_EQ(read.leftovers, std::vector<std::string>{Path(".doc.saving-Ab3xYz").string()});
  std::string error;
  ASSERT_TRUE(dentaro_try::RemoveLeftovers(read.leftovers, &error)) << error;
  EXPECT_EQ(NamesIn(folder_),
            (std::vector<std::string>{".doc.saving-too-long", ".other.saving-Ab3xYz", "doc"}));
  EXPECT_TRUE(dentaro_try::ReadDocument(doc).leftovers.empty());
}

// A line longer than the module can be told of (its length would wrap)
// refuses the file. The real limit is tried on a sparse file of 2^31 bytes,
// which is looked through without being held; the edges with a small limit.
TEST_F(Document, ALineTooLongForTheModuleRefusesTheFile) {
  const fs::path huge = Path("huge");
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 31), 0);  // 2^31 zero bytes, no newline
    ::close(fd);
  }
  rusage before {};
  ::getrusage(RUSAGE_SELF, &before);
  const dentaro_try::DocumentRead refused = dentaro_try::ReadDocument(huge);
  rusage after {};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(refused.status, dentaro_try::DocumentRead::Status::Failed);
  EXPECT_NE(refused.error.find("line 1 is longer than 2147483647 bytes"), std::string::npos)
      << refused.error;
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 << 10) << "kilobytes more at the peak";

  struct Case {
    std::string bytes;
    bool read;
    const char* error;
  };
  const Case cases[] = {
      {"abcd\nxyz", true, ""},
      {"abcd", true, ""},
      {"abcde", false, "line 1 is longer than 4 bytes"},
      {"a\n\nabcde\n", false, "line 3 is longer than 4 bytes"},
      {"abcd\r\n", false, "line 1 is longer than 4 bytes"},
  };
  for (const Case& c : cases) {
    WriteFile(Path("doc"), c.bytes);
    const dentaro_try::DocumentRead read = dentaro_try::ReadDocument(Path("doc"), 4);
    EXPECT_EQ(read.status == dentaro_try::DocumentRead::Status::Read, c.read) << c.bytes;
    EXPECT_EQ(read.bytes, c.read ? c.bytes : "") << c.bytes;
    EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
  }
}

TEST_F(Document, OpeningSaysWhenTheFileCannotBeSaved) {
  WriteFile(Path("read-only"), "text");
  fs::permissions(Path("read-only"), fs::perms::owner_read | fs::perms::group_read |
                                         fs::perms::others_read);
  WriteFile(Path("writable"), "text");
  fs::permissions(Path("writable"), fs::perms::all);
  EXPECT_EQ(AsNobody([&] {
              const dentaro_try::DocumentRead read = dentaro_try::ReadDocument(Path("read-only"));
              if (read.status != dentaro_try::DocumentRead::Status::Read) return 1;
              if (!Mentions(read.notices, "read-only")) return 2;
              return dentaro_try::ReadDocument(Path("writable")).notices.empty() ? 0 : 3;
            }),
            0);

  // Nobody may write it: root neither.
  const dentaro_try::DocumentRead readOnly = dentaro_try::ReadDocument(Path("read-only"));
  EXPECT_TRUE(Mentions(readOnly.notices, "read-only")) << testing::PrintToString(readOnly.notices);
  std::string error;
  EXPECT_FALSE(dentaro_try::WriteDocument(Path("read-only"), "new", &error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(Path("read-only")), "text");

  const dentaro_try::DocumentRead missing = dentaro_try::ReadDocument(Path("nodir/x.txt"));
  EXPECT_EQ(missing.status, dentaro_try::DocumentRead::Status::Missing);
  EXPECT_TRUE(Mentions(missing.notices, "nodir does not exist")) << testing::PrintToString(missing.notices);
  EXPECT_TRUE(dentaro_try::ReadDocument(Path("new.txt")).notices.empty());
}

// ---- Saving and reading back, the plain cases ----------------------------------

TEST_F(Document, SavedBytesReadBackAsTheyWere) {
  const std::string bytes("  a\r\n\tb\n\0\xa0\r\nlast", 17);
  std::string error;
  ASSERT_TRUE(dentaro_try::WriteDocument(Path("doc"), "first", &error)) << error;
  chmod(Path("doc").c_str(), 0640);
  ASSERT_TRUE(dentaro_try::WriteDocument(Path("doc"), bytes, &error)) << error;

  const dentaro_try::DocumentRead read = dentaro_try::ReadDocument(Path("doc"));
  EXPECT_EQ(read.status, dentaro_try::DocumentRead::Status::Read);
  EXPECT_EQ(standin::Escape(read.bytes), standin::Escape(bytes));
  struct stat about;
  ASSERT_EQ(stat(Path("doc").c_str(), &about), 0);
  EXPECT_EQ(about.st_mode & 07777, 0640u) << "the file keeps its permissions";
  EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"doc"})) << "no temporary file is left";
}

TEST_F(Document, AFileReachedByALinkIsReplacedAndTheLinkStays) {
  std::string error;
  ASSERT_TRUE(dentaro_try::WriteDocument(Path("target"), "old", &error)) << error;
  ASSERT_EQ(symlink("target", Path("link").c_str()), 0);
  ASSERT_TRUE(dentaro_try::WriteDocument(Path("link"), "new", &error)) << error;
  struct stat about;
  ASSERT_EQ(lstat(Path("link").c_str(), &about), 0);
  EXPECT_TRUE(S_ISLNK(about.st_mode));
  EXPECT_EQ(dentaro_try::ReadDocument(Path("target")).bytes, "new");
  EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"link", "target"}));
}

TEST_F(Document, WhatCannotBeReadOrWrittenIsReported) {
  EXPECT_EQ(dentaro_try::ReadDocument(Path("missing")).status,
            dentaro_try::DocumentRead::Status::Missing);
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
  const dentaro_try::DocumentRead folder = dentaro_try::ReadDocument(Path("folder"));
  EXPECT_EQ(folder.status, dentaro_try::DocumentRead::Status::Failed);
  EXPECT_FALSE(folder.error.empty());

  std::string error;
  EXPECT_FALSE(dentaro_try::WriteDocument(Path("folder"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(dentaro_try::WriteDocument(Path("no/such/folder/doc"), "x", &error));
  EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
  EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"folder"})) << "nothing else is made";
}

}  // namespace
