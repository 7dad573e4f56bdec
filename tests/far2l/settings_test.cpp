// The CopySpaces setting in its own file in far2l's config folder: where
// that folder is, what start-up reads, and what the dialog stores: the
// setting under [Dentaro], every other byte of the user's file kept, the
// file itself kept what it is (a link, other names, attributes, read-only),
// never grown past what is read, and each failing system call reported.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "far2l/settings.h"
#include "tests/far2l/module_fixture.h"
#include "tests/not_stored.h"
#include "tests/system_call_faults.h"

namespace {

using Calls = std::vector<std::string>;

// The flag the module starts with from the file at `path`: off when the
// file holds none.
bool StoredFlag(const char* path) {
  bool on = false;
  dentaro_far2l::ReadSetting(path, on);
  return on;
}

// ---- Where the file is: far2l's own rule for its config folder ----------------

struct FolderCase {
  // Goes to the trace, so that a failed row can be told from the others in the same loop.
  const char* name;
  // The three inputs in the order `SettingsFilePath` takes them; null stands for a variable that
  // is not set.
  const char *farSettings, *xdgConfigHome, *home;
  const char* path;  // null: no folder named
};

// The rows show the precedence: `farSettings` first, then `xdgConfigHome`, then `home`. A full
// path in FARSETTINGS gets "/.config" and no "far2l" part, while the other two folders get "far2l"
// below them. A FARSETTINGS that is not a full path only picks a subfolder: "work" with "/x" gives
// "/x/far2l/custom/work/plugins/dentaro.ini".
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
    // Filled beforehand, so that a refusal that left the buffer alone would show: the row with a
    // null `path` expects an empty string, not "unchanged".
    char path[dentaro_far2l::kMaxPathSize] = "unchanged";
    const bool named =
        dentaro_far2l::SettingsFilePath(c.farSettings, c.xdgConfigHome, c.home, path, sizeof path);
    EXPECT_EQ(named, c.path != nullptr);
    EXPECT_EQ(std::string(path), c.path != nullptr ? c.path : "");
  }
}

TEST(Far2lSettingsFolder, APathThatDoesNotFitNamesNothing) {
  // One character more than the whole buffer holds, so the folder alone does not fit, before any
  // file name is added.
  const std::string longFolder = "/" + std::string(dentaro_far2l::kMaxPathSize, 'a');
  char path[dentaro_far2l::kMaxPathSize] = "unchanged";
  EXPECT_FALSE(dentaro_far2l::SettingsFilePath(longFolder.c_str(), nullptr, "/h", path,
                                               sizeof path));
  EXPECT_EQ(std::string(path), "");
  // One byte short of the whole path.
  char small[sizeof "/p/.config/plugins/dentaro.ini" - 1];
  // The path has 30 characters and `sizeof` counts the closing null too, so `small` has 30 bytes,
  // room for the characters but not for the null, and `exact` has 31. The pair pins the limit to
  // the byte.
  EXPECT_FALSE(dentaro_far2l::SettingsFilePath("/p", nullptr, nullptr, small, sizeof small));
  char exact[sizeof "/p/.config/plugins/dentaro.ini"];
  EXPECT_TRUE(dentaro_far2l::SettingsFilePath("/p", nullptr, nullptr, exact, sizeof exact));
}

// Without FARSETTINGS and XDG_CONFIG_HOME the home folder is the account's,
// as far2l takes it, whatever $HOME says.
TEST(Far2lSettingsFolder, TheEnvironmentIsReadAsFar2lReadsIt) {
  // Copied into a string because the pointer `getenv` gives may not outlive the next `setenv`. A
  // variable that was unset comes back empty at the end, which the path rule counts as unset.
  const std::string savedSettings = getenv("FARSETTINGS") ? getenv("FARSETTINGS") : "";
  char path[dentaro_far2l::kMaxPathSize];
  setenv("FARSETTINGS", "/some/profile", 1);
  ASSERT_TRUE(dentaro_far2l::SettingsFilePathFromEnvironment(path, sizeof path));
  EXPECT_EQ(std::string(path), "/some/profile/.config/plugins/dentaro.ini");

  // FARSETTINGS has to go before XDG_CONFIG_HOME can be seen to work, as a full path in it wins
  // over the other.
  unsetenv("FARSETTINGS");
  setenv("XDG_CONFIG_HOME", "/some/config", 1);
  ASSERT_TRUE(dentaro_far2l::SettingsFilePathFromEnvironment(path, sizeof path));
  EXPECT_EQ(std::string(path), "/some/config/far2l/plugins/dentaro.ini");

  unsetenv("XDG_CONFIG_HOME");
  // The expected folder comes from the account's entry for the effective user, so a `$HOME` that
  // says something else would make a wrong lookup visible.
  const passwd* account = getpwuid(geteuid());
  ASSERT_NE(account, nullptr);
  ASSERT_TRUE(dentaro_far2l::SettingsFilePathFromEnvironment(path, sizeof path));
  EXPECT_EQ(std::string(path), std::string(account->pw_dir) + "/.config/far2l/plugins/dentaro.ini");
  setenv("FARSETTINGS", savedSettings.c_str(), 1);
}

// The variables far2l's rule reads, as they were, for as long as it lives.
class SavedEnvironment {
 public:
  SavedEnvironment() {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
  }
  ~SavedEnvironment() {
    for (const Saved& saved : saved_) {
      if (saved.set) setenv(saved.name, saved.value.c_str(), 1);
      else unsetenv(saved.name);
    }
  }
  // Sets `name` to `value`; null unsets it.
  static void Set(const char* name, const char* value) {
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }

 private:
  static constexpr const char* kNames[] = {"FARSETTINGS", "XDG_CONFIG_HOME", "HOME", "PWD",
                                           "TMPDIR", "far2l_home_tmp"};
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

struct HomeCase {
  const char* name;
  const char* account;  // the account's home folder; null: no passwd entry
  const char* home;     // $HOME; null: unset
  const char* started;  // $PWD, the folder far2l started in; null: unset
  const char* chosen;   // $far2l_home_tmp, far2l's folder in the temporary folder
  const char* path;     // the settings file, under the test's folder "@"
};

// The folders the cases name, under "@" (the working folder is "@/start",
// as far2l's start folder): "home" and "start/rel" are usable,
// "home-file" is a file, "tmp" is $TMPDIR, where "far2l_home_<user>_0" is
// another user's and "far2l_home_<user>_1" is missing.
const HomeCase kHomes[] = {
    {"the account's home folder, whatever $HOME", "@/home", "@/start", nullptr, nullptr,
     "@/home/.config/far2l/plugins/dentaro.ini"},
    {"an account's home that is missing: $HOME", "@/missing", "@/home", nullptr, nullptr,
     "@/home/.config/far2l/plugins/dentaro.ini"},
    {"an account's home that is a file: $HOME", "@/home-file", "@/home", nullptr, nullptr,
     "@/home/.config/far2l/plugins/dentaro.ini"},
    {"no passwd entry: $HOME", nullptr, "@/home", nullptr, nullptr,
     "@/home/.config/far2l/plugins/dentaro.ini"},
    {"no passwd entry, a relative $HOME: from the folder far2l started in", nullptr, "rel",
     "@/start", nullptr, "@/start/rel/.config/far2l/plugins/dentaro.ini"},
    {"a relative $HOME without $PWD: from the working folder", nullptr, "rel", nullptr, nullptr,
     "@/start/rel/.config/far2l/plugins/dentaro.ini"},
    {"a relative $HOME that is no folder there: the temporary folder", nullptr, "none",
     "@/start", nullptr, "@/tmp/far2l_home_%U_1/.config/far2l/plugins/dentaro.ini"},
    {"no passwd entry and no $HOME: the folder far2l chose in the temporary folder", nullptr,
     nullptr, nullptr, "@/chosen/far2l_home_0_0",
     "@/chosen/far2l_home_0_0/.config/far2l/plugins/dentaro.ini"},
    {"no passwd entry and no $HOME, nothing chosen yet: the one far2l would choose", nullptr,
     nullptr, nullptr, nullptr, "@/tmp/far2l_home_%U_1/.config/far2l/plugins/dentaro.ini"},
    {"a $HOME that is a file: the temporary folder", nullptr, "@/home-file", nullptr, nullptr,
     "@/tmp/far2l_home_%U_1/.config/far2l/plugins/dentaro.ini"},
    {"an empty $HOME, which far2l takes as it is", nullptr, "", nullptr, nullptr,
     "/.config/far2l/plugins/dentaro.ini"},
};

// Where far2l keeps its settings, as its own code (GetMyHome) decides, in
// every case of home: the passwd entry comes through the table.
TEST(Far2lSettingsFolder, TheHomeFolderIsFar2lsInEveryCase) {
  SavedEnvironment saved;
  std::string root = std::filesystem::temp_directory_path() / "dentaro-home-XXXXXX";
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  const std::string user = [] {
    char hex[32];
    snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(geteuid()));
    return std::string(hex);
  }();
  const auto place = [&](const char* text) -> std::string {
    std::string out = text;
    if (out.rfind("@", 0) == 0) out = root + out.substr(1);
    if (const std::size_t at = out.find("%U"); at != std::string::npos) out.replace(at, 2, user);
    return out;
  };
  for (const char* folder : {"home", "start/rel", "tmp", "chosen/far2l_home_0_0"})
    std::filesystem::create_directories(root + "/" + folder);
  WriteFile(root + "/home-file", "");
  // Another user's folder of the name far2l tries first: passed over.
  const std::string taken = root + "/tmp/far2l_home_" + user + "_0";
  mkdir(taken.c_str(), 0700);
  const bool otherOwner = chown(taken.c_str(), geteuid() == 0 ? 65534 : 0, 65534) == 0;
  setenv("TMPDIR", (root + "/tmp").c_str(), 1);
  unsetenv("FARSETTINGS");
  unsetenv("XDG_CONFIG_HOME");

  static std::string account;
  static bool hasAccount;
  static passwd entry;
  static std::string working;
  working = root + "/start";
  faults::Replaced table;
  table.Calls().getpwuid = [](uid_t) -> passwd* {
    if (!hasAccount) return nullptr;
    entry.pw_dir = account.data();
    return &entry;
  };
  // The working folder, where $PWD does not say where far2l started.
  table.Calls().getcwd = [](char* path, std::size_t size) -> char* {
    if (working.size() >= size) return nullptr;
    return std::strcpy(path, working.c_str());
  };
  for (const HomeCase& c : kHomes) {
    SCOPED_TRACE(c.name);
    if (!otherOwner && std::string(c.path).find("%U_1") != std::string::npos) {
      std::cout << "[ note ] " << c.name << ": no folder of another user can be made here\n";
      continue;
    }
    hasAccount = c.account != nullptr;
    account = hasAccount ? place(c.account) : "";
    SavedEnvironment::Set("HOME", c.home != nullptr ? place(c.home).c_str() : nullptr);
    SavedEnvironment::Set("PWD", c.started != nullptr ? place(c.started).c_str() : nullptr);
    SavedEnvironment::Set("far2l_home_tmp", c.chosen != nullptr ? place(c.chosen).c_str() : nullptr);
    char path[dentaro_far2l::kMaxPathSize];
    ASSERT_TRUE(dentaro_far2l::SettingsFilePathFromEnvironment(path, sizeof path));
    EXPECT_EQ(std::string(path), place(c.path));
  }
  std::filesystem::remove_all(root);
}

// The same for real: a user with no passwd entry and no $HOME (as root
// can become one here), in far2l's folder in the temporary folder.
TEST(Far2lSettingsFolder, AUserWithoutAPasswdEntryHasTheTemporaryFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become a user without a passwd entry";
  constexpr uid_t kNoEntry = 54321;
  ASSERT_EQ(getpwuid(kNoEntry), nullptr);
  std::string root = std::filesystem::temp_directory_path() / "dentaro-nohome-XXXXXX";
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  chmod(root.c_str(), 0777);
  const pid_t child = fork();
  if (child == 0) {
    unsetenv("HOME");
    unsetenv("FARSETTINGS");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("far2l_home_tmp");
    setenv("TMPDIR", root.c_str(), 1);
    if (setgid(kNoEntry) != 0 || setuid(kNoEntry) != 0) _exit(2);
    char path[dentaro_far2l::kMaxPathSize];
    const bool named = dentaro_far2l::SettingsFilePathFromEnvironment(path, sizeof path);
    _exit(named && std::string(path) == root + "/far2l_home_d431_0/.config/far2l/plugins/dentaro.ini"
              ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::filesystem::remove_all(root);
}

// ---- What start-up reads ----------------------------------------------------------

struct ReadCase {
  // Names the test made from this row, through `TestName`.
  const char* name;
  // An empty string is an empty file, which is a different case from null.
  const char* contents;  // null: no file
  bool on;
};

// Only a value of exactly "1" turns the setting on: "10", "2" and "yes" all read as off. Blanks
// around key, value and section name are dropped, but case counts. Among several setting lines
// under [Dentaro] the first decides, so 0 followed by 1 is off. The row with stray bytes splits
// its literal because the C of "CopySpaces" is a hex digit and would otherwise be taken into
// `\xff`.
const ReadCase kReads[] = {
    {"no file", nullptr, false},
    {"on, as the dialog stores it", "[Dentaro]\nCopySpaces=1\n", true},
    {"off, as the dialog stores it", "[Dentaro]\nCopySpaces=0\n", false},
    {"on, without a line end", "[Dentaro]\nCopySpaces=1", true},
    {"on, with blanks around and a CR LF", "[Dentaro]\r\n  CopySpaces = 1 \r\n", true},
    {"on, among other lines", "; mine\n[Dentaro]\nOther=2\nCopySpaces=1\n", true},
    {"on, after a byte order mark", "\xEF\xBB\xBF[Dentaro]\nCopySpaces=1\n", true},
    {"on, blanks around the section's name", " [Dentaro]\t\r\nCopySpaces=1\r\n", true},
    {"on, in a second [Dentaro] section", "[Dentaro]\nA=1\n[Other]\nB=2\n[Dentaro]\nCopySpaces=1\n",
     true},
    {"on, another section's key after ours", "[Dentaro]\nCopySpaces=1\n[Other]\nCopySpaces=0\n",
     true},
    {"outside any section: not ours", "CopySpaces=1\n", false},
    {"in another section: not ours", "[Other]\nCopySpaces=1\n", false},
    {"another section's key before ours", "[Other]\nCopySpaces=1\n[Dentaro]\nCopySpaces=0\n",
     false},
    {"a section of another case", "[dentaro]\nCopySpaces=1\n", false},
    {"the first setting line decides", "[Dentaro]\nCopySpaces=0\nCopySpaces=1\n", false},
    {"a word", "[Dentaro]\nCopySpaces=yes\n", false},
    {"another number", "[Dentaro]\nCopySpaces=2\n", false},
    {"a number with more digits", "[Dentaro]\nCopySpaces=10\n", false},
    {"an empty value", "[Dentaro]\nCopySpaces=\n", false},
    {"a key of another case", "[Dentaro]\ncopyspaces=1\n", false},
    {"a longer key", "[Dentaro]\nCopySpacesX=1\n", false},
    {"bytes before the key", "[Dentaro]\n\x01\x02\xff" "CopySpaces=1", false},
    {"an empty file", "", false},
};

// Joins the far2l fixture with a row of the table, so each row runs as a test of its own with a
// fresh fixture.
class ReadTable : public Far2lTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTable, StartUpReadsTheFileAndLeavesItAsItIs) {
  const ReadCase& c = GetParam();
  // `WriteFile` needs the folder to be there; the row without a file keeps the folder too, so only
  // the file is missing.
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  if (c.contents != nullptr) WriteFile(SettingsFile(), c.contents);
  // For a file that is not there `FileBytes` gives "<missing>", so the comparison at the end also
  // shows that start-up makes no file.
  const std::string before = FileBytes(SettingsFile());
  Start();
  EXPECT_EQ(Flag(), c.on);
  EXPECT_EQ(FileBytes(SettingsFile()), before);
}

// GoogleTest finds this by the type's namespace and prints the row's name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ReadTable, testing::ValuesIn(kReads),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and no name twice, so the free text of a row has to be turned into
                           // one.
                           return TestName(info.param.name);
                         });

// What stands at the file's path and cannot be read as a file reads as off
// and is never touched, at start-up or by the dialog.
TEST_F(Far2lTest, WhatCannotBeReadIsOffAndKept) {
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  // `make` is a plain function pointer, so the lambdas below can capture nothing and get the path
  // as an argument.
  struct {
    const char* name;
    void (*make)(const std::string& path);
  } const kinds[] = {
      {"a folder", [](const std::string& path) { mkdir(path.c_str(), 0700); }},
      {"a pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
      {"a file over 64 KiB",
       [](const std::string& path) {
         // 13 + 70000 = 70013 bytes, past the 65536 that are read.
         WriteFile(path, "CopySpaces=1\n" + std::string(70000, '#'));
       }},
  };
  // The host is shared by all turns of the loop and its list of messages keeps growing, so the
  // expected count grows by one for each kind.
  std::size_t told = 0;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    kind.make(SettingsFile());
    struct stat before;
    // `lstat` looks at the entry itself. Its inode, mode and size are compared after the dialog,
    // which would expose an entry replaced by a renamed file even if the new one looked alike.
    ASSERT_EQ(lstat(SettingsFile().c_str(), &before), 0);
    Start();
    EXPECT_FALSE(Flag());
    host_.SetDialogRunner([](const standin_far2l::DialogCall&, std::map<int, int>& checks) {
      checks[1] = 1;
      return 3;
    });
    // Accepting gives 1 even though nothing could be stored; the failure reaches the user by the
    // message, not by the return value.
    EXPECT_EQ(module_.ConfigureW(0), 1);
    EXPECT_TRUE(Flag()) << "the setting holds for the session";
    EXPECT_EQ(host_.MessageCalls().size(), ++told) << "and the user is told";
    struct stat after;
    ASSERT_EQ(lstat(SettingsFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    // Clears the path for the next kind; `remove_all` takes a folder as well as a file or a pipe.
    std::filesystem::remove_all(SettingsFile());
  }
}

TEST_F(Far2lTest, TheFileIsReadOnceAtStartUp) {
  StartWithCopySpaces(true);
  // Changes the file behind the running module: the flag must stay on until the next `Start` reads
  // the file again.
  WriteFile(SettingsFile(), "CopySpaces=0\n");
  EXPECT_TRUE(Flag());
  Start();
  EXPECT_FALSE(Flag());
}

// ---- What the dialog stores -------------------------------------------------------

// Accepts the dialog with the check box at `on`.
void Accept(standin_far2l::Host& host, bool on) {
  // The runner is only stored here and runs later, inside `ConfigureW`, so `on` is captured by
  // value. Item 1 is the check box, and 3 is the item whose return the module takes as acceptance.
  host.SetDialogRunner([on](const standin_far2l::DialogCall&, std::map<int, int>& checks) {
    checks[1] = on ? 1 : 0;
    return 3;
  });
}

// Names starting with a dot are listed too, which matters because the temporary files of a save
// start with one. The order is whatever `readdir` gives, so a list of several names needs sorting
// before it is compared with a fixed one. A folder that cannot be opened gives an empty list.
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
  // The whole log is compared, so the order counts: the check box is read after the dialog has run
  // and before it is freed, while its state still exists.
  EXPECT_EQ(host_.CallLog(),
            (Calls{"DIALOG INIT", "DIALOG RUN", "DM_GETCHECK 1", "DIALOG FREE"}));
  // The plugins folder is made when missing.
  EXPECT_EQ(FileBytes(SettingsFile()), "[Dentaro]\nCopySpaces=1\n");
  EXPECT_TRUE(Flag());
  // The second round starts from an existing file, so it goes through rewriting a line where the
  // first one made the file.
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
  // Checked first, since calling a null pointer would end the whole test program instead of
  // failing this test.
  ASSERT_NE(module_.OpenPluginW, nullptr);
  EXPECT_EQ(module_.OpenPluginW(far2l::OPEN_EDITOR, 0), reinterpret_cast<far2l::HANDLE>(-1));
  EXPECT_EQ(host_.CallLog(),
            (Calls{"DIALOG INIT", "DIALOG RUN", "DM_GETCHECK 1", "DIALOG FREE"}));
  EXPECT_EQ(FileBytes(SettingsFile()), "[Dentaro]\nCopySpaces=1\n");
  EXPECT_TRUE(Flag());
}

TEST_F(Far2lTest, CancellingTheDialogStoresNothing) {
  Start();
  // Any result but 3 is a cancel: -1 for a dialog closed without an item, the others for items
  // that do not accept. The box is ticked each time, so a module that looked only at the box would
  // turn the setting on and be caught.
  for (int closedBy : {-1, 4, 0, 1}) {
    host_.SetDialogRunner([closedBy](const standin_far2l::DialogCall&, std::map<int, int>& checks) {
      checks[1] = 1;
      return closedBy;
    });
    EXPECT_EQ(module_.ConfigureW(0), 0) << closedBy;
    EXPECT_FALSE(Flag());
  }
  // No file at all, not one with the old value: neither start-up nor a cancelled dialog may create
  // it.
  EXPECT_EQ(FileBytes(SettingsFile()), "<missing>");
}

TEST_F(Far2lTest, StoringKeepsEveryOtherLineOfTheFile) {
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  // "CopySpaces = yes" is a line of ours with a value that is not 1: it reads as off, yet storing
  // must rewrite that line and not add a second one. The last line has no line end, and must not
  // get one.
  WriteFile(SettingsFile(), "; my notes\n[Dentaro]\nCopySpaces = yes\nOther=3\n\n[More]\nx");
  Start();
  EXPECT_FALSE(Flag());
  Accept(host_, true);
  EXPECT_EQ(module_.ConfigureW(0), 1);
  EXPECT_EQ(FileBytes(SettingsFile()), "; my notes\n[Dentaro]\nCopySpaces=1\nOther=3\n\n[More]\nx");
  // A file without the setting gets it at its section's end.
  WriteFile(SettingsFile(), "[Dentaro]\nOther=3\n");
  // Off is written out as 0 even where the missing line already means off.
  Accept(host_, false);
  module_.ConfigureW(0);
  EXPECT_EQ(FileBytes(SettingsFile()), "[Dentaro]\nOther=3\nCopySpaces=0\n");
}

// The new text goes to a new file in the same folder, renamed over the old
// one: nothing is left beside it, and the old file's permissions stay.
TEST_F(Far2lTest, StoringReplacesTheFileWhole) {
  StartWithCopySpaces(false);
  // 0640 differs from the 0600 a newly made settings file gets, so the check below cannot pass by
  // chance.
  chmod(SettingsFile().c_str(), 0640);
  struct stat before;
  ASSERT_EQ(stat(SettingsFile().c_str(), &before), 0);
  Accept(host_, true);
  EXPECT_EQ(module_.ConfigureW(0), 1);
  struct stat after;
  ASSERT_EQ(stat(SettingsFile().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file, renamed over the old";
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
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
      {"not written", profile_, not_stored::Reason::NotWritten, language_texts::kEnglish[14]},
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
    const std::string place = c.detail.empty() ? "" : SettingsFile();
    not_stored::ExpectToldOnce(host.MessageCalls(), c.reason, place, c.detail,
                               standin_far2l::ToUtf8);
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
                             SettingsFile(), std::strerror(ENOENT), standin_far2l::ToUtf8);
}

// The warning names the file and says why in the user's language, in the
// module's own words for the reasons a user meets (the system's words, from
// strerror, are English whatever the language); nothing on the disk changes.
TEST_F(Far2lTest, EachReasonIsToldInTheUsersLanguageNamingTheFile) {
  const std::string plugins = ConfigFolder() + "/plugins";
  const struct {
    const char* name;
    std::function<void(const std::string& file)> make;
    int message;  // the reason's text
  } cases[] = {
      {"a read-only file", [](const std::string& file) {
         WriteFile(file, "[Dentaro]\nCopySpaces=0\n");
         chmod(file.c_str(), 0444);
       }, 9},
      {"a file over 64 KiB", [](const std::string& file) {
         WriteFile(file, "[Dentaro]\nCopySpaces=0\n" + std::string(70000, '#'));
       }, 12},
      {"a folder at its path", [](const std::string& file) { mkdir(file.c_str(), 0700); }, 13},
      {"plugins a file", [&](const std::string&) {
         std::filesystem::remove_all(plugins);
         WriteFile(plugins, "not a folder");
       }, 14},
      {"a pipe at its path", [](const std::string& file) { mkfifo(file.c_str(), 0600); }, 15},
  };
  for (const language_texts::Language& language : language_texts::kLanguages) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(language.file) + ": " + c.name);
      std::filesystem::remove_all(plugins);
      mkdir(plugins.c_str(), 0700);
      c.make(SettingsFile());
      standin_far2l::Host host(editor_);
      ASSERT_TRUE(host.LoadMessages(module_.Folder() + "/" + language.file));
      const far2l::PluginStartupInfo info = host.StartupInfo();
      module_.SetStartupInfoW(&info);
      Accept(host, true);
      EXPECT_EQ(module_.ConfigureW(0), 1);
      const std::vector<std::string>& texts = *language.messages;
      not_stored::ExpectToldOnce(host.MessageCalls(), not_stored::Reason::NotWritten,
                                 SettingsFile(), texts[c.message], standin_far2l::ToUtf8, texts);
      chmod(SettingsFile().c_str(), 0600);
    }
  }
  std::filesystem::remove_all(plugins);
}

TEST_F(Far2lTest, TheSettingDecidesWhatABlankLineReceives) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    StartWithCopySpaces(on);
    Edit({L"\t x", L"            "}, 1, 12);
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(editor_.lines[1].text, on ? L"\t " : L"");
    EXPECT_EQ(editor_.CursorColumn(), 9);
  }
}

// ---- The stored text, case by case (the file's code compiled in) --------------------

struct TextCase {
  const char* name;
  // Null leaves only the empty plugins folder, so the save has to create the file.
  const char* before;  // null: no file
  bool on;
  // Compared byte for byte, line ends included.
  const char* after;
};

// A macro and not a constant, since the rows join it to the literal next to it at compile time.
#define BOM "\xEF\xBB\xBF"

// Where a line of ours exists, each one under a [Dentaro] section is rewritten and none added.
// Otherwise one line goes to the end of the first such section, before its blank lines, or a new
// section goes to the end of the file. A last line without an end stays so: "[Dentaro]\nOther=3"
// gets its missing "\n" between the two lines, and the added line has none. Added lines take CR LF
// where the file uses it.
const TextCase kTexts[] = {
    {"no file", nullptr, true, "[Dentaro]\nCopySpaces=1\n"},
    {"an empty file", "", false, "[Dentaro]\nCopySpaces=0\n"},
    {"only a byte order mark", BOM, true, BOM "[Dentaro]\nCopySpaces=1\n"},
    {"the line rewritten, the rest kept", "; my notes\n[Dentaro]\n  CopySpaces = yes \nOther=3\n",
     true, "; my notes\n[Dentaro]\nCopySpaces=1\nOther=3\n"},
    {"added at the section's end, before its blank lines",
     "[Dentaro]\nOther=3\n\n\n[More]\nx=1\n", true,
     "[Dentaro]\nOther=3\nCopySpaces=1\n\n\n[More]\nx=1\n"},
    {"added to a section of no key", "[Dentaro]\n[More]\n", true,
     "[Dentaro]\nCopySpaces=1\n[More]\n"},
    {"added to the first of two sections", "[Dentaro]\nA=1\n[Dentaro]\nB=2\n", false,
     "[Dentaro]\nA=1\nCopySpaces=0\n[Dentaro]\nB=2\n"},
    {"added after a last line without an end, which stays so", "[Dentaro]\nOther=3", true,
     "[Dentaro]\nOther=3\nCopySpaces=1"},
    {"a new section after a last line without an end", "[Other]\nkey=1", true,
     "[Other]\nkey=1\n[Dentaro]\nCopySpaces=1"},
    {"a new section after the last line end", "[Other]\nkey=1\n", true,
     "[Other]\nkey=1\n[Dentaro]\nCopySpaces=1\n"},
    {"the key in another section is not ours", "[Other]\nCopySpaces=0\n", true,
     "[Other]\nCopySpaces=0\n[Dentaro]\nCopySpaces=1\n"},
    {"the key before any section is not ours", "CopySpaces=0\n", true,
     "CopySpaces=0\n[Dentaro]\nCopySpaces=1\n"},
    {"every line of ours rewritten, no other",
     "[Dentaro]\nCopySpaces=0\n[Other]\nCopySpaces=0\n[Dentaro]\nCopySpaces=\n", true,
     "[Dentaro]\nCopySpaces=1\n[Other]\nCopySpaces=0\n[Dentaro]\nCopySpaces=1\n"},
    {"CR LF: the line keeps its CR", "[Dentaro]\r\nCopySpaces=0\r\nOther=1\r\n", true,
     "[Dentaro]\r\nCopySpaces=1\r\nOther=1\r\n"},
    {"CR LF: an added line takes them", "[Dentaro]\r\nOther=1\r\n", true,
     "[Dentaro]\r\nOther=1\r\nCopySpaces=1\r\n"},
    {"CR LF: a new section takes them", "[Other]\r\nk=1", true,
     "[Other]\r\nk=1\r\n[Dentaro]\r\nCopySpaces=1"},
    {"mixed ends: each line keeps its own", "[Dentaro]\nA=1\r\nCopySpaces=0\nB=2\r\n", true,
     "[Dentaro]\nA=1\r\nCopySpaces=1\nB=2\r\n"},
    {"a byte order mark before the section", BOM "[Dentaro]\nCopySpaces=0\n", true,
     BOM "[Dentaro]\nCopySpaces=1\n"},
    {"a byte order mark before a section of another", BOM "[Other]\n", true,
     BOM "[Other]\n[Dentaro]\nCopySpaces=1\n"},
    {"bytes that are not text kept", "[Dentaro]\nx=\xff\xfe\n", true,
     "[Dentaro]\nx=\xff\xfe\nCopySpaces=1\n"},
};

// Uses the module's fixture for its profile folder only; the save and load functions are called
// directly, with no dialog or host between.
class TextTable : public Far2lTest, public testing::WithParamInterface<TextCase> {};

TEST_P(TextTable, StoringChangesOnlyTheSettingsLine) {
  const TextCase& c = GetParam();
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  if (c.before != nullptr) WriteFile(SettingsFile(), c.before);
  EXPECT_EQ(dentaro_far2l::SaveSettings(SettingsFile().c_str(), c.on), 0);
  EXPECT_EQ(FileBytes(SettingsFile()), c.after);
  EXPECT_EQ(StoredFlag(SettingsFile().c_str()), c.on) << "read back";
  struct stat about;
  ASSERT_EQ(stat(SettingsFile().c_str(), &about), 0);
  if (c.before == nullptr) {
    EXPECT_EQ(about.st_mode & 07777, 0600u) << "a new file is the user's alone";
  }
  // Stored again, the text stays as it is.
  EXPECT_EQ(dentaro_far2l::SaveSettings(SettingsFile().c_str(), c.on), 0);
  EXPECT_EQ(FileBytes(SettingsFile()), c.after);
}

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, TextTable, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<TextCase>& info) {
                           return TestName(info.param.name);
                         });

// ---- What the file is stays so --------------------------------------------------------

constexpr std::size_t k64KiB = 64 * 1024;

// `size` bytes: `head`, then comment lines.
std::string FileOf(std::size_t size, const std::string& head) {
  // Each turn adds at most 80 bytes, line end included, and never more than are missing, so the
  // text ends exactly at `size`. From the 8 bytes of "[Other]\n" to 65536 that is 819 full lines
  // and one of 8 bytes. Two heads of equal length get the same filler, which lets a rewritten file
  // be compared with a freshly built one.
  std::string text = head;
  while (text.size() < size) text += std::string(std::min<std::size_t>(size - text.size(), 80) - 1, '#') + "\n";
  // Changes something only when `head` is longer than `size`: it is then cut.
  text.resize(size, '#');
  return text;
}

struct FileCase {
  const char* name;
  // Sets up the settings file at `path` in the profile; false: it cannot
  // be set up here (the reason goes to `why`).
  std::function<bool(const std::string& profile, const std::string& path, std::string* why)> make;
  // 0 for a stored setting, otherwise the errno value of the refusal.
  int error;  // what SaveSettings(path, true) gives
  // What must hold after it, beside what every case checks.
  std::function<void(const std::string& profile, const std::string& path)> check;
};

const FileCase kFiles[] = {
    {"a link into a dotfiles folder: the file it leads to written, the link kept",
     [](const std::string& profile, const std::string& path, std::string*) {
       // The target lies outside the plugins folder, so a save that wrote beside the link instead
       // of the file it leads to would be noticed.
       mkdir((profile + "/dotfiles").c_str(), 0700);
       WriteFile(profile + "/dotfiles/dentaro.ini", "[Dentaro]\nCopySpaces=0\n");
       // The link is relative and is resolved from the folder it lies in: one step up from
       // "plugins" to the config folder, a second to the profile.
       return symlink("../../dotfiles/dentaro.ini", path.c_str()) == 0;
     },
     0,
     [](const std::string& profile, const std::string& path) {
       // `stat` would follow the link and describe the target, hiding a link that had been
       // replaced.
       struct stat link;
       ASSERT_EQ(lstat(path.c_str(), &link), 0);
       EXPECT_TRUE(S_ISLNK(link.st_mode));
       EXPECT_EQ(FileBytes(profile + "/dotfiles/dentaro.ini"), "[Dentaro]\nCopySpaces=1\n");
       // Also shows that no temporary file is left in the target's folder, which the common check
       // on "plugins" does not see.
       EXPECT_EQ(FolderEntries(profile + "/dotfiles"), std::vector<std::string>{"dentaro.ini"});
     }},
    {"a file with another name: written in place, both names show it",
     [](const std::string& profile, const std::string& path, std::string*) {
       WriteFile(path, "[Dentaro]\nCopySpaces=0\n");
       // A hard link. A renamed new file would leave "backup.ini" with the old text, so the save
       // must write into the same inode, as the comparison of the inodes confirms.
       return link(path.c_str(), (profile + "/backup.ini").c_str()) == 0;
     },
     0,
     [](const std::string& profile, const std::string& path) {
       EXPECT_EQ(FileBytes(profile + "/backup.ini"), "[Dentaro]\nCopySpaces=1\n");
       struct stat one, other;
       ASSERT_EQ(stat(path.c_str(), &one), 0);
       ASSERT_EQ(stat((profile + "/backup.ini").c_str(), &other), 0);
       EXPECT_EQ(one.st_ino, other.st_ino);
     }},
    {"a file with an extended attribute: it stays",
     [](const std::string&, const std::string& path, std::string* why) {
       WriteFile(path, "[Dentaro]\nCopySpaces=0\n");
       if (dentaro_posix::kSystemCalls.listAttributes == nullptr) {
         *why = std::string("the ") + dentaro_posix::kSystemName + " table knows no attributes";
         return false;
       }
       if (setxattr(path.c_str(), "user.dentaro.test", "kept", 4, 0) == 0) return true;
       *why = std::string("this file system keeps no user.* attributes: ") + std::strerror(errno);
       return false;
     },
     0,
     [](const std::string&, const std::string& path) {
       char value[8] = {};
       EXPECT_EQ(getxattr(path.c_str(), "user.dentaro.test", value, sizeof value), 4);
       EXPECT_STREQ(value, "kept");
     }},
    {"a read-only file (0444): refused, for root too",
     [](const std::string&, const std::string& path, std::string*) {
       WriteFile(path, "[Dentaro]\nCopySpaces=0\n");
       // The mode by itself would stop neither root nor a rename, which needs write permission on
       // the folder and not on the file, so the refusal cannot be left to the system.
       return chmod(path.c_str(), 0444) == 0;
     },
     EACCES,
     [](const std::string&, const std::string& path) {
       struct stat about;
       ASSERT_EQ(stat(path.c_str(), &about), 0);
       EXPECT_EQ(about.st_mode & 07777, 0444u);
     }},
    {"64 KiB without the setting: too large to grow",
     [](const std::string&, const std::string& path, std::string*) {
       // Section and line would add 23 bytes and make 65559, more than the loader takes: the save
       // would succeed and the next start would read the setting as off.
       WriteFile(path, FileOf(k64KiB, "[Other]\n"));
       return true;
     },
     EFBIG, [](const std::string&, const std::string&) {}},
    {"64 KiB with the setting: rewritten, as large as before",
     [](const std::string&, const std::string& path, std::string*) {
       // 0 becomes 1 in the same number of bytes, so a file already at the limit can still be
       // stored.
       WriteFile(path, FileOf(k64KiB, "[Dentaro]\nCopySpaces=0\n"));
       return true;
     },
     0,
     [](const std::string&, const std::string& path) {
       EXPECT_EQ(FileBytes(path), FileOf(k64KiB, "[Dentaro]\nCopySpaces=1\n"));
     }},
    {"one byte over 64 KiB: left as it is",
     [](const std::string&, const std::string& path, std::string*) {
       // Refused although the rewrite would not make it longer, because a file of 65537 bytes is
       // not read at start-up.
       WriteFile(path, FileOf(k64KiB + 1, "[Dentaro]\nCopySpaces=0\n"));
       return true;
     },
     EFBIG, [](const std::string&, const std::string&) {}},
    {"a folder", [](const std::string&, const std::string& path,
                    std::string*) { return mkdir(path.c_str(), 0700) == 0; },
     EISDIR, [](const std::string&, const std::string&) {}},
    {"a pipe: never waited on",
     [](const std::string&, const std::string& path, std::string*) {
       // Opening a pipe for reading normally waits for a writer, and none comes here: a save that
       // did so would hang the test instead of giving EINVAL.
       return mkfifo(path.c_str(), 0600) == 0;
     },
     EINVAL, [](const std::string&, const std::string&) {}},
};

class FileTable : public Far2lTest, public testing::WithParamInterface<FileCase> {};

// What a refused save leaves is byte for byte what was there; what a
// stored one leaves reads as stored. Nothing is left beside the file.
TEST_P(FileTable, StoringKeepsTheFileWhatItIs) {
  const FileCase& c = GetParam();
  const std::string plugins = ConfigFolder() + "/plugins";
  mkdir(plugins.c_str(), 0700);
  std::string why;
  if (!c.make(profile_, SettingsFile(), &why)) GTEST_SKIP() << why;
  // (A pipe is never opened here: reading it would wait for a writer.)
  struct stat about;
  const bool regular = stat(SettingsFile().c_str(), &about) == 0 && S_ISREG(about.st_mode);
  const std::string before = regular ? FileBytes(SettingsFile()) : "";
  const std::vector<std::string> entries = FolderEntries(plugins);
  EXPECT_EQ(dentaro_far2l::SaveSettings(SettingsFile().c_str(), true), c.error)
      << std::strerror(c.error);
  if (c.error != 0 && regular) {
    EXPECT_EQ(FileBytes(SettingsFile()), before) << "left as it was";
  } else if (c.error == 0) {
    EXPECT_TRUE(StoredFlag(SettingsFile().c_str()));
  }
  c.check(profile_, SettingsFile());
  EXPECT_EQ(FolderEntries(plugins), entries);
}

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, FileTable, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           return TestName(info.param.name);
                         });

// The loader takes exactly what a save may write: 64 KiB.
TEST_F(Far2lTest, A64KiBFileIsReadAndALargerOneIsNot) {
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  WriteFile(SettingsFile(), FileOf(k64KiB, "[Dentaro]\nCopySpaces=1\n"));
  EXPECT_TRUE(StoredFlag(SettingsFile().c_str()));
  WriteFile(SettingsFile(), FileOf(k64KiB + 1, "[Dentaro]\nCopySpaces=1\n"));
  EXPECT_FALSE(StoredFlag(SettingsFile().c_str()));
}

// ---- Failures, and what interrupted saves left ------------------------------------------

struct FaultCase {
  const char* name;
  // Puts failing functions into the table of system calls for one save.
  void (*put)(faults::SystemCalls& calls);
  int error;
  // Decides which text must be on the disk afterwards: the new one if true, the old one otherwise.
  bool renamed;  // the failure comes after the new file was renamed over the old
};

const FaultCase kFaults[] = {
    {"a write fails", [](faults::SystemCalls& c) { c.write = faults::FailingWrite<EIO>; }, EIO,
     false},
    {"the disk is full (ENOSPC on write)",
     [](faults::SystemCalls& c) { c.write = faults::WriteOneByteThenFail<ENOSPC>; }, ENOSPC,
     false},
    {"fsync of the file fails",
     [](faults::SystemCalls& c) { c.fsync = faults::FailingFsync<false>; }, EIO, false},
    {"rename fails", [](faults::SystemCalls& c) { c.renameat = faults::FailingRename<>; }, EIO, false},
    {"fsync of the folder fails",
     [](faults::SystemCalls& c) { c.fsync = faults::FailingFsync<true>; }, EIO, true},
};

// Each failing call is reported by its errno value; the old file stays
// whole (the new one once renamed), and no temporary file is left.
TEST_F(Far2lTest, EachFailingSystemCallIsReportedAndLeavesNoTemporary) {
  const std::string plugins = ConfigFolder() + "/plugins";
  mkdir(plugins.c_str(), 0700);
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    const std::string old = "; mine\n[Dentaro]\nCopySpaces=0\n";
    // Written anew for each fault, since the last row leaves the changed text behind.
    WriteFile(SettingsFile(), old);
    {
      // Lives only for this block, so the checks after it read the file and the folder without the
      // faults.
      faults::Replaced table;
      c.put(table.Calls());
      EXPECT_EQ(dentaro_far2l::SaveSettings(SettingsFile().c_str(), true), c.error);
    }
    EXPECT_EQ(FileBytes(SettingsFile()), c.renamed ? "; mine\n[Dentaro]\nCopySpaces=1\n" : old);
    EXPECT_EQ(FolderEntries(plugins), std::vector<std::string>{"dentaro.ini"});
  }
}

// Files beside the settings file are the user's whatever their names: a
// backup of it, or what a far2l stopped in the middle of a save left. No
// save removes one, whether another holds the folder's lock or not.
TEST_F(Far2lTest, FilesBesideTheSettingsFileAreNeverRemoved) {
  const std::string plugins = ConfigFolder() + "/plugins";
  mkdir(plugins.c_str(), 0700);
  WriteFile(SettingsFile(), "[Dentaro]\nCopySpaces=0\n");
  std::vector<std::string> names = {".dentaro.ini.backup", ".dentaro.ini.orig01",
                                    ".dentaro.ini.Ab3xYz", ".dentaro.ini.saving-q9Z0aa",
                                    "dentaro.ini.Ab3xYz"};
  for (const auto& name : names) WriteFile(plugins + "/" + name, "the user's " + name);
  EXPECT_EQ(dentaro_far2l::SaveSettings(SettingsFile().c_str(), true), 0);
  {
    const int held = open(plugins.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Past the wait for the lock, without it.
    EXPECT_EQ(dentaro_far2l::SaveSettings(SettingsFile().c_str(), false), 0);
    close(held);
  }
  EXPECT_EQ(FileBytes(SettingsFile()), "[Dentaro]\nCopySpaces=0\n");
  for (const auto& name : names) EXPECT_EQ(FileBytes(plugins + "/" + name), "the user's " + name);
  std::vector<std::string> entries = FolderEntries(plugins);
  names.push_back("dentaro.ini");
  std::sort(names.begin(), names.end());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, names);
}

// Three far2l processes accepting the dialog again and again at once: each
// save waits while another holds the folder's lock, and none fails.
TEST_F(Far2lTest, SavesAtOnceInThreeProcessesAllSucceed) {
  const std::string plugins = ConfigFolder() + "/plugins";
  mkdir(plugins.c_str(), 0700);
  WriteFile(SettingsFile(), "; mine\n[Dentaro]\nCopySpaces=0\n");
  constexpr int kSaves = 300;
  std::vector<pid_t> savers;
  for (int process = 0; process < 3; ++process) {
    const pid_t saver = fork();
    if (saver == 0) {
      int failed = 0;
      for (int save = 0; save < kSaves; ++save)
        failed += dentaro_far2l::SaveSettings(SettingsFile().c_str(), save % 2 == 0) != 0;
      _exit(failed > 255 ? 255 : failed);
    }
    savers.push_back(saver);
  }
  for (const pid_t saver : savers) {
    int status = -1;
    waitpid(saver, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed, of " << kSaves;
  }
  EXPECT_EQ(FolderEntries(plugins), std::vector<std::string>{"dentaro.ini"});
  EXPECT_EQ(FileBytes(SettingsFile()), "; mine\n[Dentaro]\nCopySpaces=0\n");
}

// A settings file at a path of 4088 bytes, which the system takes, is
// stored like any other (its temporary's full path is longer than any path
// the system takes: it is made relative to the folder).
TEST_F(Far2lTest, ASettingsFileAtALongPathIsStored) {
  constexpr std::size_t kLength = 4088;
  const std::string tail = "/plugins/dentaro.ini";
  std::string config = profile_;
  while (config.size() + tail.size() < kLength) {
    const std::size_t room = kLength - tail.size() - config.size() - 1;
    config += "/" + std::string(room > 200 ? 200 : room, 'c');
  }
  std::filesystem::create_directories(config + "/plugins");
  const std::string path = config + tail;
  ASSERT_EQ(path.size(), kLength);
  WriteFile(path, "[Dentaro]\nCopySpaces=0\n");
  EXPECT_EQ(dentaro_far2l::SaveSettings(path.c_str(), true), 0);
  EXPECT_TRUE(StoredFlag(path.c_str()));
  EXPECT_EQ(FolderEntries(config + "/plugins"), std::vector<std::string>{"dentaro.ini"});
}

// A settings file bind-mounted from a dotfiles folder (containers, some
// dotfile set-ups): the rename over it is refused (EBUSY), and it is
// written in place. In a mount of the test's own where the system lets it
// make one (the system-call seam holds the same in replace_file_test).
TEST_F(Far2lTest, ABindMountedSettingsFileIsStored) {
  const std::string plugins = ConfigFolder() + "/plugins";
  mkdir(plugins.c_str(), 0700);
  mkdir((profile_ + "/dotfiles").c_str(), 0700);
  const std::string source = profile_ + "/dotfiles/dentaro.ini";
  WriteFile(source, "[Dentaro]\nCopySpaces=0\n");
  WriteFile(SettingsFile(), "under the mount");
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(source.c_str(), SettingsFile().c_str(), nullptr, MS_BIND, nullptr) != 0)
      _exit(77);
    const int error = dentaro_far2l::SaveSettings(SettingsFile().c_str(), true);
    _exit(error > 255 ? 255 : error);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount may be made here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << std::strerror(WEXITSTATUS(status));
  EXPECT_EQ(FileBytes(source), "[Dentaro]\nCopySpaces=1\n");
  EXPECT_EQ(FileBytes(SettingsFile()), "under the mount");
  EXPECT_EQ(FolderEntries(plugins), std::vector<std::string>{"dentaro.ini"});
}

// A save and a load need little of the stack they run on (a host call's
// stack is not theirs): both work on a thread with 64 KiB of it, or with the
// least a thread may have where that is more (128 KiB on arm64).
TEST_F(Far2lTest, StoringAndReadingFitInASmallStack) {
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  WriteFile(SettingsFile(), FileOf(k64KiB - 100, "[Dentaro]\nCopySpaces=0\n"));
  struct Work {
    std::string path;
    int saved = -1;
    bool loaded = false;
  } work{SettingsFile()};
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  const std::size_t stack = std::max<std::size_t>(64 * 1024, PTHREAD_STACK_MIN);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes,
                           [](void* argument) -> void* {
                             auto* w = static_cast<Work*>(argument);
                             w->saved = dentaro_far2l::SaveSettings(w->path.c_str(), true);
                             w->loaded = StoredFlag(w->path.c_str());
                             return nullptr;
                           },
                           &work),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(work.saved, 0);
  EXPECT_TRUE(work.loaded);
}

}  // namespace
