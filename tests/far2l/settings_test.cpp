// The CopySpaces setting in its own file in far2l's config folder: where
// that folder is, what start-up reads, and what the dialog stores.
#include <dirent.h>
#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "far2l/settings.h"
#include "tests/far2l/far2l_fixture.h"
#include "tests/not_stored.h"

namespace {

using Calls = std::vector<std::string>;

// ---- Where the file is: far2l's own rule for its config folder ----------------

struct FolderCase {
  const char* name;
  const char *farSettings, *xdgConfigHome, *home;
  const char* path;  // null: no folder named
};

const FolderCase kFolders[] = {
    {"FARSETTINGS, a full path, as -u DIR sets it", "/p/profile", "/x", "/h",
     "/p/profile/.config/plugins/dentaro.ini"},
    {"FARSETTINGS's trailing slashes go", "/p/profile///", nullptr, "/h",
     "/p/profile/.config/plugins/dentaro.ini"},
    {"FARSETTINGS of the root folder", "/", nullptr, "/h", "/.config/plugins/dentaro.ini"},
    {"XDG_CONFIG_HOME, a full path", nullptr, "/x/config", "/h",
     "/x/config/far2l/plugins/dentaro.ini"},
    {"XDG_CONFIG_HOME's trailing slash goes", nullptr, "/x/config/", "/h",
     "/x/config/far2l/plugins/dentaro.ini"},
    {"XDG_CONFIG_HOME that is not a full path is passed over", nullptr, "x/config", "/h",
     "/h/.config/far2l/plugins/dentaro.ini"},
    {"the home folder", nullptr, nullptr, "/h", "/h/.config/far2l/plugins/dentaro.ini"},
    {"empty values count as unset", "", "", "/h", "/h/.config/far2l/plugins/dentaro.ini"},
    {"FARSETTINGS that is not a full path names a profile under XDG_CONFIG_HOME", "work",
     "/x", "/h", "/x/far2l/custom/work/plugins/dentaro.ini"},
    {"FARSETTINGS that is not a full path names a profile under the home folder", "work",
     nullptr, "/h", "/h/.config/far2l/custom/work/plugins/dentaro.ini"},
    {"no home and nothing else", nullptr, nullptr, nullptr, nullptr},
};

TEST(Far2lSettingsFolder, FollowsFar2lsOwnRule) {
  for (const FolderCase& c : kFolders) {
    SCOPED_TRACE(c.name);
    char path[dentaro_far2l::kMaxPathSize] = "unchanged";
    const bool named =
        dentaro_far2l::SettingsFilePath(c.farSettings, c.xdgConfigHome, c.home, path, sizeof path);
    EXPECT_EQ(named, c.path != nullptr);
    EXPECT_EQ(std::string(path), c.path != nullptr ? c.path : "");
  }
}

TEST(Far2lSettingsFolder, APathThatDoesNotFitNamesNothing) {
  const std::string longFolder = "/" + std::string(dentaro_far2l::kMaxPathSize, 'a');
  char path[dentaro_far2l::kMaxPathSize] = "unchanged";
  EXPECT_FALSE(dentaro_far2l::SettingsFilePath(longFolder.c_str(), nullptr, "/h", path,
                                               sizeof path));
  EXPECT_EQ(std::string(path), "");
  // One byte short of the whole path.
  char small[sizeof "/p/.config/plugins/dentaro.ini" - 1];
  EXPECT_FALSE(dentaro_far2l::SettingsFilePath("/p", nullptr, nullptr, small, sizeof small));
  char exact[sizeof "/p/.config/plugins/dentaro.ini"];
  EXPECT_TRUE(dentaro_far2l::SettingsFilePath("/p", nullptr, nullptr, exact, sizeof exact));
}

// Without FARSETTINGS and XDG_CONFIG_HOME the home folder is the account's,
// as far2l takes it, whatever $HOME says.
TEST(Far2lSettingsFolder, TheEnvironmentIsReadAsFar2lReadsIt) {
  const std::string savedSettings = getenv("FARSETTINGS") ? getenv("FARSETTINGS") : "";
  char path[dentaro_far2l::kMaxPathSize];
  setenv("FARSETTINGS", "/some/profile", 1);
  ASSERT_TRUE(dentaro_far2l::SettingsFilePathFromEnvironment(path, sizeof path));
  EXPECT_EQ(std::string(path), "/some/profile/.config/plugins/dentaro.ini");

  unsetenv("FARSETTINGS");
  setenv("XDG_CONFIG_HOME", "/some/config", 1);
  ASSERT_TRUE(dentaro_far2l::SettingsFilePathFromEnvironment(path, sizeof path));
  EXPECT_EQ(std::string(path), "/some/config/far2l/plugins/dentaro.ini");

  unsetenv("XDG_CONFIG_HOME");
  const passwd* account = getpwuid(geteuid());
  ASSERT_NE(account, nullptr);
  ASSERT_TRUE(dentaro_far2l::SettingsFilePathFromEnvironment(path, sizeof path));
  EXPECT_EQ(std::string(path), std::string(account->pw_dir) + "/.config/far2l/plugins/dentaro.ini");
  setenv("FARSETTINGS", savedSettings.c_str(), 1);
}

// ---- What start-up reads ----------------------------------------------------------

struct ReadCase {
  const char* name;
  const char* contents;  // null: no file
  bool on;
};

const ReadCase kReads[] = {
    {"no file", nullptr, false},
    {"on, as the dialog stores it", "[Dentaro]\nCopySpaces=1\n", true},
    {"off, as the dialog stores it", "[Dentaro]\nCopySpaces=0\n", false},
    {"on, without a section or a line end", "CopySpaces=1", true},
    {"on, with blanks around and a CR LF", "[Dentaro]\r\n  CopySpaces = 1 \r\n", true},
    {"on, among other lines", "; mine\n[Dentaro]\nOther=2\nCopySpaces=1\n", true},
    {"the first setting line decides", "CopySpaces=0\nCopySpaces=1\n", false},
    {"a word", "[Dentaro]\nCopySpaces=yes\n", false},
    {"another number", "[Dentaro]\nCopySpaces=2\n", false},
    {"a number with more digits", "[Dentaro]\nCopySpaces=10\n", false},
    {"an empty value", "[Dentaro]\nCopySpaces=\n", false},
    {"a key of another case", "[Dentaro]\ncopyspaces=1\n", false},
    {"a longer key", "[Dentaro]\nCopySpacesX=1\n", false},
    {"bytes before the key", "\x01\x02\xff" "CopySpaces=1", false},
    {"an empty file", "", false},
};

class ReadTable : public Far2lTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTable, StartUpReadsTheFileAndLeavesItAsItIs) {
  const ReadCase& c = GetParam();
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  if (c.contents != nullptr) WriteFile(SettingsFile(), c.contents);
  const std::string before = FileBytes(SettingsFile());
  Start();
  EXPECT_EQ(Flag(), c.on);
  EXPECT_EQ(FileBytes(SettingsFile()), before);
}

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ReadTable, testing::ValuesIn(kReads),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                           return TestName(info.param.name);
                         });

// What stands at the file's path and cannot be read as a file reads as off
// and is never touched, at start-up or by the dialog.
TEST_F(Far2lTest, WhatCannotBeReadIsOffAndKept) {
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  struct {
    const char* name;
    void (*make)(const std::string& path);
  } const kinds[] = {
      {"a folder", [](const std::string& path) { mkdir(path.c_str(), 0700); }},
      {"a pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
      {"a file over 64 KiB",
       [](const std::string& path) {
         WriteFile(path, "CopySpaces=1\n" + std::string(70000, '#'));
       }},
  };
  std::size_t told = 0;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    kind.make(SettingsFile());
    struct stat before;
    ASSERT_EQ(lstat(SettingsFile().c_str(), &before), 0);
    Start();
    EXPECT_FALSE(Flag());
    host_.SetDialogRunner([](const standin_far2l::DialogCall&, std::map<int, int>& checks) {
      checks[1] = 1;
      return 3;
    });
    EXPECT_EQ(module_.ConfigureW(0), 1);
    EXPECT_TRUE(Flag()) << "the setting holds for the session";
    EXPECT_EQ(host_.MessageCalls().size(), ++told) << "and the user is told";
    struct stat after;
    ASSERT_EQ(lstat(SettingsFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    std::filesystem::remove_all(SettingsFile());
  }
}

TEST_F(Far2lTest, TheFileIsReadOnceAtStartUp) {
  StartWithCopySpaces(true);
  WriteFile(SettingsFile(), "CopySpaces=0\n");
  EXPECT_TRUE(Flag());
  Start();
  EXPECT_FALSE(Flag());
}

// ---- What the dialog stores -------------------------------------------------------

// Accepts the dialog with the check box at `on`.
void Accept(standin_far2l::Host& host, bool on) {
  host.SetDialogRunner([on](const standin_far2l::DialogCall&, std::map<int, int>& checks) {
    checks[1] = on ? 1 : 0;
    return 3;
  });
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir))
    if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
      names.push_back(entry->d_name);
  closedir(dir);
  return names;
}

TEST_F(Far2lTest, AcceptingTheDialogStoresTheSetting) {
  Start();
  Accept(host_, true);
  EXPECT_EQ(module_.ConfigureW(0), 1);
  EXPECT_EQ(host_.CallLog(),
            (Calls{"DIALOG INIT", "DIALOG RUN", "DM_GETCHECK 1", "DIALOG FREE"}));
  // The plugins folder is made when missing.
  EXPECT_EQ(FileBytes(SettingsFile()), "[Dentaro]\nCopySpaces=1\n");
  EXPECT_TRUE(Flag());
  Accept(host_, false);
  EXPECT_EQ(module_.ConfigureW(0), 1);
  EXPECT_EQ(FileBytes(SettingsFile()), "[Dentaro]\nCopySpaces=0\n");
  EXPECT_FALSE(Flag());
  // The next start reads what was stored.
  Accept(host_, true);
  module_.ConfigureW(0);
  Start();
  EXPECT_TRUE(Flag());
}

// The editor's F11 menu entry opens the same dialog; no panel comes of it.
TEST_F(Far2lTest, TheEditorMenuEntryOpensTheSettings) {
  Start();
  Accept(host_, true);
  ASSERT_NE(module_.OpenPluginW, nullptr);
  EXPECT_EQ(module_.OpenPluginW(far2l::OPEN_EDITOR, 0), reinterpret_cast<far2l::HANDLE>(-1));
  EXPECT_EQ(host_.CallLog(),
            (Calls{"DIALOG INIT", "DIALOG RUN", "DM_GETCHECK 1", "DIALOG FREE"}));
  EXPECT_EQ(FileBytes(SettingsFile()), "[Dentaro]\nCopySpaces=1\n");
  EXPECT_TRUE(Flag());
}

TEST_F(Far2lTest, CancellingTheDialogStoresNothing) {
  Start();
  for (int closedBy : {-1, 4, 0, 1}) {
    host_.SetDialogRunner([closedBy](const standin_far2l::DialogCall&, std::map<int, int>& checks) {
      checks[1] = 1;
      return closedBy;
    });
    EXPECT_EQ(module_.ConfigureW(0), 0) << closedBy;
    EXPECT_FALSE(Flag());
  }
  EXPECT_EQ(FileBytes(SettingsFile()), "<missing>");
}

TEST_F(Far2lTest, StoringKeepsEveryOtherLineOfTheFile) {
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  WriteFile(SettingsFile(), "; my notes\n[Dentaro]\nCopySpaces = yes\nOther=3\n\n[More]\nx");
  Start();
  EXPECT_FALSE(Flag());
  Accept(host_, true);
  EXPECT_EQ(module_.ConfigureW(0), 1);
  EXPECT_EQ(FileBytes(SettingsFile()),
            "; my notes\n[Dentaro]\nCopySpaces=1\nOther=3\n\n[More]\nx\n");
  // A file without the setting gets it at its end.
  WriteFile(SettingsFile(), "[Dentaro]\nOther=3\n");
  Accept(host_, false);
  module_.ConfigureW(0);
  EXPECT_EQ(FileBytes(SettingsFile()), "[Dentaro]\nOther=3\nCopySpaces=0\n");
}

// The new text goes to a new file in the same folder, renamed over the old
// one: nothing is left beside it, and the old file's permissions stay.
TEST_F(Far2lTest, StoringReplacesTheFileWhole) {
  StartWithCopySpaces(false);
  chmod(SettingsFile().c_str(), 0640);
  struct stat before;
  ASSERT_EQ(stat(SettingsFile().c_str(), &before), 0);
  Accept(host_, true);
  EXPECT_EQ(module_.ConfigureW(0), 1);
  struct stat after;
  ASSERT_EQ(stat(SettingsFile().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file, renamed over the old";
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(ConfigFolder() + "/plugins"), std::vector<std::string>{"dentaro.ini"});
}

// A setting that cannot be stored holds until far2l exits, and the user is
// told why: no folder can be named for the file, or it cannot be written
// (here "plugins" is a file, not a folder); nothing on the disk changes.
TEST_F(Far2lTest, ASettingThatCannotBeStoredIsToldAndHolds) {
  const std::string tooLong = "/" + std::string(dentaro_far2l::kMaxPathSize, 'p');
  const struct {
    const char* name;
    std::string farSettings;
    not_stored::Reason reason;
    std::string detail;
  } cases[] = {
      {"no folder named", tooLong, not_stored::Reason::NotOpened, ""},
      {"not written", profile_, not_stored::Reason::NotWritten, std::strerror(ENOTDIR)},
  };
  WriteFile(ConfigFolder() + "/plugins", "not a folder");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin_far2l::Host host(editor_);
    ASSERT_TRUE(host.LoadMessages(module_.Folder() + "/DentaroEng.lng"));
    setenv("FARSETTINGS", c.farSettings.c_str(), 1);
    const far2l::PluginStartupInfo info = host.StartupInfo();
    module_.SetStartupInfoW(&info);
    setenv("FARSETTINGS", profile_.c_str(), 1);
    Accept(host, true);
    EXPECT_EQ(module_.ConfigureW(0), 1);
    not_stored::ExpectToldOnce(host.MessageCalls(), c.reason, c.detail, standin_far2l::ToUtf8);
    EXPECT_EQ(FileBytes(ConfigFolder() + "/plugins"), "not a folder");
    Edit({L"\t x", L"            "}, 1, 12);
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(editor_.lines[1].text, L"\t ") << "the new value holds";
    host.CheckHandlesClosed();
    EXPECT_EQ(host.Problems(), std::vector<std::string>{});
  }
}

// The config folder itself is far2l's: the module never makes it.
TEST_F(Far2lTest, AMissingConfigFolderIsNotMade) {
  ASSERT_TRUE(host_.LoadMessages(module_.Folder() + "/DentaroEng.lng"));
  std::filesystem::remove_all(ConfigFolder());
  Start();
  Accept(host_, true);
  EXPECT_EQ(module_.ConfigureW(0), 1);
  EXPECT_TRUE(Flag()) << "the setting holds for the session";
  EXPECT_EQ(FolderEntries(profile_), std::vector<std::string>{});
  not_stored::ExpectToldOnce(host_.MessageCalls(), not_stored::Reason::NotWritten,
                             std::strerror(ENOENT), standin_far2l::ToUtf8);
}

TEST_F(Far2lTest, TheSettingDecidesWhatABlankLineReceives) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    StartWithCopySpaces(on);
    Edit({L"\t x", L"            "}, 1, 12);
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(editor_.lines[1].text, on ? L"\t " : L"");
    EXPECT_EQ(editor_.CursorCell(), 9);
  }
}

}  // namespace
