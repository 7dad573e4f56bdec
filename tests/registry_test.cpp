// The registry functions: what they keep, how they name keys and how they
// fail. The same tests run against Wine's registry in the Windows build and
// against the stand-in natively, where each test works on a database of its
// own in a fresh temporary folder, named by DENTARO_REGISTRY; the stand-in's
// file, its treatment of what lies at its path, and its behaviour with many
// processes are tested natively only.

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "standin/registry/faults.h"
#include "tests/held_write_lock.h"
#include "tests/test_files.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* kKeyPath = "Software\\Far\\Plugins\\Dentaro";

LONG set(HKEY key, const char* name, DWORD type, const std::string& data) {
  return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

struct Read {
  LONG result;
  DWORD type;
  std::string data;

  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
  return out << "{result " << read.result << ", type " << read.type << ", "
             << read.data.size() << " bytes}";
}

// Asks for the size, then reads into a buffer with a byte to spare, which
// must stay as it was.
Read query(HKEY key, const char* name) {
  DWORD type = 0xdead;
  DWORD size = 0;
  LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
  if (result != ERROR_SUCCESS) return {result, type, {}};
  std::vector<BYTE> buffer(size + 1, 0xaa);
  DWORD capacity = static_cast<DWORD>(buffer.size());
  result = RegQueryValueExA(key, name, nullptr, &type, buffer.data(), &capacity);
  EXPECT_EQ(capacity, size);
  EXPECT_EQ(buffer.back(), 0xaa) << "written past the value";
  return {result, type, std::string(buffer.begin(), buffer.begin() + capacity)};
}

// What a value stored as Type with Data reads back as. Wine adds a NUL to a
// REG_SZ text stored without one; the stand-in keeps the bytes as given.
std::string stored(DWORD type, const std::string& data) {
#ifdef _WIN32
  if (type == REG_SZ && (data.empty() || data.back() != '\0')) return data + '\0';
#else
  (void)type;
#endif
  return data;
}

#ifndef _WIN32
using test_files::NamesIn;
using test_files::ReadFile;
using test_files::WriteFile;

// What shows whether a file was written: its bytes, its inode (which a
// replacing rename changes), its owner and its modification time.
struct FileState {
  std::string bytes;
  ino_t inode = 0;
  uid_t owner = 0;
  timespec modified{};

  bool operator==(const FileState& other) const {
    return bytes == other.bytes && inode == other.inode && owner == other.owner &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

FileState state_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {ReadFile(path), info.st_ino, info.st_uid, info.st_mtim};
}

// Sets a file's times far back, so that any write shows.
void age(const fs::path& path) {
  const timespec long_ago[2] = {{978307200, 0}, {978307200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Runs Body in a child process and gives back its exit code, or -1 if it
// did not exit within Seconds. When the tests run as root and Unprivileged
// holds, the child runs as "nobody", so that permissions hold for it.
int in_child(const std::function<int()>& body, bool unprivileged = false, unsigned seconds = 60) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(99);
    }
    ::alarm(seconds);  // a call that blocks ends the child
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs SQL on the database at Path directly, as a user with the sqlite3
// shell would; the rows come back as text, fields joined by '|'.
std::vector<std::string> sql(const fs::path& path, const std::string& statement) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
  char* error = nullptr;
  const int result = sqlite3_exec(
      db, statement.c_str(),
      [](void* out, int columns, char** values, char**) {
        std::string row;
        for (int i = 0; i < columns; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
      },
      &rows, &error);
  EXPECT_EQ(result, SQLITE_OK) << statement << ": " << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  return rows;
}
#endif

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    // Wine's registry lives in the build's own prefix; the tests' keys go
    // below a key of their own, made anew for every test.
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kTestRoot, &root_), ERROR_SUCCESS);
#else
    folder_ = test_files::NewFolder("registry-test");
    ASSERT_FALSE(folder_.empty());
    file_ = folder_ / "config" / "registry.db";  // the folder is made by the first write
    ::setenv("DENTARO_REGISTRY", file_.c_str(), 1);
#endif
  }

  void TearDown() override {
    for (HKEY key : opened_) RegCloseKey(key);
#ifdef _WIN32
    RegCloseKey(root_);
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
#else
    for (const char* operation : {"open", "query", "set"}) StandinRegistryFail(operation, 0);
    std::error_code ignored;
    fs::permissions(folder_ / "config", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
    ::unsetenv("DENTARO_REGISTRY");
#endif
  }

  // Opens Path below Parent, which must work; the key is closed after the test.
  HKEY open(HKEY parent, const std::string& path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(parent, path.c_str(), &key), ERROR_SUCCESS) << path;
    opened_.push_back(key);
    return key;
  }

  // Removes the key at Path below the tests' root, as another program would.
  void remove_key(const std::string& path) {
#ifdef _WIN32
    ASSERT_EQ(RegDeleteTreeA(root_, path.c_str()), ERROR_SUCCESS);  // the key and all below
#else
    sql(file_, "DELETE FROM keys WHERE path LIKE '" + path + "%'");
#endif
  }

#ifdef _WIN32
  static constexpr const char* kTestRoot = "Software\\Dentaro Tests\\Registry";
  HKEY root_ = nullptr;
#else
  const HKEY root_ = HKEY_CURRENT_USER;
  fs::path folder_;
  fs::path file_;
#endif
  std::vector<HKEY> opened_;
};

TEST_F(Registry, ValuesKeepTheirTypeAndExactBytes) {
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  };
  const Case cases[] = {
      {"CopySpaces", REG_SZ, "0"s},  // one byte, no terminating NUL added
      {"", REG_SZ, "default value"s},
      {"Empty", REG_BINARY, ""s},
      {"Nuls", REG_BINARY, "\0\x01\xff\0"s},
      {"Count", REG_DWORD, "\x2a\0\0\0"s},
      {"Text", REG_SZ, "tab\tnewline\n\0"s},
      {"quote \" and \\ backslash", 0x12345678, "x"s},
      {"[not a key]", REG_NONE, "\r\n"s},
      {" spaced ", REG_SZ, " "s},
      {"Large", REG_BINARY, std::string(100000, '\xa5')},
  };
  const HKEY writer = open(root_, kKeyPath);
  for (const Case& c : cases) ASSERT_EQ(set(writer, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;

  const HKEY reader = open(root_, kKeyPath);
  for (const Case& c : cases) {
    EXPECT_EQ(query(reader, c.name), (Read{ERROR_SUCCESS, c.type, stored(c.type, c.data)})) << c.name;
  }
  EXPECT_EQ(query(reader, nullptr), (Read{ERROR_SUCCESS, REG_SZ, stored(REG_SZ, "default value")}));
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  const HKEY dentaro = open(root_, kKeyPath);
  ASSERT_EQ(set(dentaro, "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);

  const HKEY far_key = open(root_, "SOFTWARE\\far");  // made on the way to Dentaro
  const HKEY nested = open(far_key, "plugins\\DENTARO");
  EXPECT_EQ(query(nested, "COPYSPACES"), (Read{ERROR_SUCCESS, REG_SZ, stored(REG_SZ, "0")}));

  ASSERT_EQ(set(nested, "copyspaces", REG_BINARY, "1"), ERROR_SUCCESS);
  EXPECT_EQ(query(dentaro, "CopySpaces"), (Read{ERROR_SUCCESS, REG_BINARY, "1"}));
  EXPECT_EQ(query(open(dentaro, ""), "copySPACES"), (Read{ERROR_SUCCESS, REG_BINARY, "1"}));

  open(far_key, "New\\Deeper");
#ifndef _WIN32
  EXPECT_EQ(sql(file_, "SELECT path FROM keys ORDER BY path"),
            (std::vector<std::string>{"", "Software", "Software\\Far", "Software\\Far\\New",
                                      "Software\\Far\\New\\Deeper", "Software\\Far\\Plugins",
                                      "Software\\Far\\Plugins\\Dentaro"}));
  EXPECT_EQ(sql(file_, "SELECT key, name, type, hex(data) FROM key_values"),
            std::vector<std::string>{"Software\\Far\\Plugins\\Dentaro|CopySpaces|3|31"});

  // Only ASCII letters fold: the Latin-1 capital and small A with diaeresis
  // are two names.
  ASSERT_EQ(set(dentaro, "\xc4rger", REG_SZ, "capital"), ERROR_SUCCESS);
  ASSERT_EQ(set(dentaro, "\xe4rger", REG_SZ, "small"), ERROR_SUCCESS);
  EXPECT_EQ(query(dentaro, "\xc4RGER"), (Read{ERROR_SUCCESS, REG_SZ, "capital"}));
  EXPECT_EQ(query(dentaro, "\xe4rger"), (Read{ERROR_SUCCESS, REG_SZ, "small"}));
#endif
}

TEST_F(Registry, FailsWithTheSystemsCodes) {
  const HKEY key = open(root_, kKeyPath);
  ASSERT_EQ(set(key, "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);
#ifndef _WIN32
  age(file_);
  const FileState before = state_of(file_);
#endif

  int not_a_key = 0;
  const HKEY made_up = reinterpret_cast<HKEY>(&not_a_key);
  HKEY result = nullptr;
  BYTE data[4] = {};
  DWORD size = sizeof data;
  DWORD reserved = 0;
  auto create = [&](HKEY parent, const std::string& path) {
    return RegCreateKeyA(parent, path.c_str(), &result);
  };
  struct Case {
    const char* what;
    LONG expected;
    std::function<LONG()> call;
  };
  const Case cases[] = {
      {"leading backslash", ERROR_BAD_PATHNAME,
       [&] { return create(HKEY_CURRENT_USER, "\\Software"); }},
      {"lone backslash below a key", ERROR_BAD_PATHNAME,
       [&] { return create(key, "\\"); }},
      {"create below a made-up key", ERROR_INVALID_HANDLE,
       [&] { return create(made_up, "Software"); }},
      {"query a made-up key", ERROR_INVALID_HANDLE,
       [&] { return RegQueryValueExA(made_up, "CopySpaces", nullptr, nullptr, data, &size); }},
      {"set a made-up key", ERROR_INVALID_HANDLE,
       [&] { return set(made_up, "CopySpaces", REG_SZ, "1"); }},
      {"close a made-up key", ERROR_INVALID_HANDLE,
       [&] { return RegCloseKey(made_up); }},
      {"close no key", ERROR_INVALID_HANDLE,
       [&] { return RegCloseKey(nullptr); }},
      {"missing value", ERROR_FILE_NOT_FOUND,
       [&] { return RegQueryValueExA(key, "Missing", nullptr, nullptr, data, &size); }},
      {"missing default value", ERROR_FILE_NOT_FOUND,
       [&] { return RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"query with reserved", ERROR_INVALID_PARAMETER,
       [&] { return RegQueryValueExA(key, "CopySpaces", &reserved, nullptr, data, &size); }},
      {"data without a size", ERROR_INVALID_PARAMETER,
       [&] { return RegQueryValueExA(key, "CopySpaces", nullptr, nullptr, data, nullptr); }},
#ifndef _WIN32
      // Measured: Wine takes these (doubled and trailing backslashes, an
      // overlong part, control characters, HKEY_LOCAL_MACHINE, a reserved
      // argument) or faults on the null pointers; the stand-in holds to the
      // stricter results Windows documents.
      {"doubled backslash", ERROR_BAD_PATHNAME,
       [&] { return create(root_, "Software\\\\Far"); }},
      {"trailing backslash", ERROR_BAD_PATHNAME,
       [&] { return create(root_, "Software\\"); }},
      {"part of 256 characters", ERROR_INVALID_PARAMETER,
       [&] { return create(key, "A\\" + std::string(256, 'k')); }},
      {"control character in a key", ERROR_INVALID_PARAMETER,
       [&] { return create(key, "Soft\x01ware"); }},
      {"no sub key", ERROR_INVALID_PARAMETER,
       [&] { return RegCreateKeyA(key, nullptr, &result); }},
      {"no place for the result", ERROR_INVALID_PARAMETER,
       [&] { return RegCreateKeyA(key, "Sub", nullptr); }},
      {"another root", ERROR_INVALID_HANDLE,
       [&] {
         return create(reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)), "Software");
       }},
      {"control character in a value name", ERROR_INVALID_PARAMETER,
       [&] { return set(key, "Copy\nSpaces", REG_SZ, "1"); }},
      {"set with reserved", ERROR_INVALID_PARAMETER,
       [&] { return RegSetValueExA(key, "CopySpaces", 1, REG_SZ, data, 1); }},
      {"size without data", ERROR_INVALID_PARAMETER,
       [&] { return RegSetValueExA(key, "CopySpaces", 0, REG_SZ, nullptr, 1); }},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  EXPECT_EQ(result, nullptr) << "a failed open gave a handle";
  EXPECT_EQ(query(key, "CopySpaces"), (Read{ERROR_SUCCESS, REG_SZ, stored(REG_SZ, "0")}));
#ifndef _WIN32
  EXPECT_EQ(state_of(file_), before) << "a failed call changed the file";
#endif

  open(key, "A\\" + std::string(255, 'k'));  // the longest part there may be

  HKEY closed = nullptr;
  ASSERT_EQ(RegCreateKeyA(key, "", &closed), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  EXPECT_EQ(query(closed, "CopySpaces").result, ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

  remove_key("Software\\Far\\Plugins");  // the key behind the handle is gone
  EXPECT_EQ(query(key, "CopySpaces").result, ERROR_KEY_DELETED);
  EXPECT_EQ(set(key, "CopySpaces", REG_SZ, "1"), ERROR_KEY_DELETED);
  EXPECT_EQ(create(key, "Sub"), ERROR_KEY_DELETED);
}

TEST_F(Registry, ShortBufferGetsTheSizeAndNoBytes) {
  const HKEY key = open(root_, kKeyPath);
  ASSERT_EQ(set(key, "Value", REG_BINARY, "abcdef"), ERROR_SUCCESS);
  struct Case {
    DWORD capacity;
    LONG expected;
    std::string buffer_after;
  };
  const Case cases[] = {
      {0, ERROR_MORE_DATA, "xxxxxxxx"},
      {5, ERROR_MORE_DATA, "xxxxxxxx"},
      {6, ERROR_SUCCESS, "abcdefxx"},
      {8, ERROR_SUCCESS, "abcdefxx"},
  };
  for (const Case& c : cases) {
    std::string buffer(8, 'x');
    DWORD type = 0;
    DWORD size = c.capacity;
    EXPECT_EQ(RegQueryValueExA(key, "Value", nullptr, &type,
                               reinterpret_cast<BYTE*>(buffer.data()), &size),
              c.expected) << c.capacity;
    EXPECT_EQ(size, 6u) << c.capacity;
    EXPECT_EQ(type, REG_BINARY) << c.capacity;
    EXPECT_EQ(buffer, c.buffer_after) << c.capacity;
  }
  EXPECT_EQ(RegQueryValueExA(key, "Value", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
}

#ifndef _WIN32
// ---- The stand-in's database file ---------------------------------------------

TEST_F(Registry, AnotherProcessSeesWhatOneWrote) {
  const HKEY key = open(HKEY_CURRENT_USER, kKeyPath);  // open before the child writes

  EXPECT_EQ(in_child([] {
              HKEY child_key = nullptr;
              const char* other_spelling = "software\\far\\plugins\\dentaro";
              if (RegCreateKeyA(HKEY_CURRENT_USER, other_spelling, &child_key) != 0) return 1;
              return set(child_key, "FromChild", REG_SZ, "child") == ERROR_SUCCESS ? 0 : 2;
            }),
            0);
  EXPECT_EQ(query(key, "FromChild"), (Read{ERROR_SUCCESS, REG_SZ, "child"}));

  ASSERT_EQ(set(key, "FromParent", REG_DWORD, "\x07\0\0\0"s), ERROR_SUCCESS);
  EXPECT_EQ(in_child([] {
              HKEY child_key = nullptr;
              if (RegCreateKeyA(HKEY_CURRENT_USER, kKeyPath, &child_key) != 0) return 1;
              const Read expected{ERROR_SUCCESS, REG_DWORD, "\x07\0\0\0"s};
              return query(child_key, "FromParent") == expected ? 0 : 2;
            }),
            0);
}

// Many processes saving at once, each a key of its own and a value of its
// own in one shared key, over and over: every call succeeds, and at the end
// every key is there and every process's last value is stored.
TEST_F(Registry, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 8;
  constexpr int kSaves = 40;
  open(HKEY_CURRENT_USER, "Software\\Writers");  // the database exists before they start
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(120);
      const std::string name = "P" + std::to_string(writer);
      for (int save = 0; save < kSaves; ++save) {
        const std::string number = std::to_string(save);
        HKEY own = nullptr;
        HKEY shared = nullptr;
        const std::string own_path = "Software\\Writers\\" + name + "\\K" + number;
        if (RegCreateKeyA(HKEY_CURRENT_USER, own_path.c_str(), &own) != ERROR_SUCCESS) ::_exit(1);
        if (set(own, "Value", REG_SZ, number) != ERROR_SUCCESS) ::_exit(2);
        if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Writers", &shared) != ERROR_SUCCESS) ::_exit(3);
        if (set(shared, name.c_str(), REG_SZ, number) != ERROR_SUCCESS) ::_exit(4);
        RegCloseKey(own);
        RegCloseKey(shared);
      }
      ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    writers.push_back(pid);
  }
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed: " << status;
  }

  const HKEY shared = open(HKEY_CURRENT_USER, "Software\\Writers");
  for (int writer = 0; writer < kWriters; ++writer) {
    const std::string name = "P" + std::to_string(writer);
    EXPECT_EQ(query(shared, name.c_str()), (Read{ERROR_SUCCESS, REG_SZ, std::to_string(kSaves - 1)}))
        << name;
    for (int save = 0; save < kSaves; ++save) {
      const std::string path = "Software\\Writers\\" + name + "\\K" + std::to_string(save);
      EXPECT_EQ(query(open(HKEY_CURRENT_USER, path), "Value"),
                (Read{ERROR_SUCCESS, REG_SZ, std::to_string(save)})) << path;
    }
  }
  EXPECT_EQ(sql(file_, "SELECT count(*) FROM keys"),
            std::vector<std::string>{std::to_string(3 + kWriters * (1 + kSaves))});
}

// A program that keeps a writing transaction open, longer than a read could
// ever wait, holds up no reader: this process and another read the last
// committed value while the lock is still held.
TEST_F(Registry, AReadDoesNotWaitForAWriter) {
  const HKEY key = open(HKEY_CURRENT_USER, kKeyPath);
  ASSERT_EQ(set(key, "CopySpaces", REG_SZ, "1"), ERROR_SUCCESS);
  const testing_registry::HeldWriteLock lock(file_);
  ASSERT_TRUE(lock.Held());

  EXPECT_EQ(in_child([] {
              HKEY child_key = nullptr;
              if (RegCreateKeyA(HKEY_CURRENT_USER, kKeyPath, &child_key) != ERROR_SUCCESS) return 1;
              return query(child_key, "CopySpaces") == Read{ERROR_SUCCESS, REG_SZ, "1"} ? 0 : 2;
            }),
            0);
  EXPECT_EQ(query(key, "CopySpaces"), (Read{ERROR_SUCCESS, REG_SZ, "1"}));
  EXPECT_TRUE(lock.StillHeld()) << "the reads waited until the lock was let go";
}

TEST_F(Registry, OpeningKeysThatExistWritesNothing) {
  ASSERT_EQ(set(open(HKEY_CURRENT_USER, kKeyPath), "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);
  open(HKEY_CURRENT_USER, "Other");
  age(file_);
  const FileState before = state_of(file_);

  EXPECT_EQ(query(open(HKEY_CURRENT_USER, "software\\FAR\\plugins\\dentaro"), "CopySpaces"),
            (Read{ERROR_SUCCESS, REG_SZ, "0"}));
  EXPECT_EQ(query(open(HKEY_CURRENT_USER, "software\\far"), "CopySpaces"),
            (Read{ERROR_FILE_NOT_FOUND, 0xdead, ""}));
  const HKEY other = open(HKEY_CURRENT_USER, "other");
  EXPECT_EQ(state_of(file_), before) << "opening keys that exist changed the file";
  EXPECT_EQ(NamesIn(file_.parent_path()), std::vector<std::string>{"registry.db"});

  // A new key is written into the same file, not a file put in its place.
  open(other, "New");
  const FileState after = state_of(file_);
  EXPECT_NE(after.bytes, before.bytes);
  EXPECT_EQ(after.inode, before.inode);
}

TEST_F(Registry, AFolderThatCannotBeWrittenKeepsTheFile) {
  const HKEY key = open(HKEY_CURRENT_USER, kKeyPath);
  ASSERT_EQ(set(key, "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);
  const std::string before = ReadFile(file_);

  // The file may be written but not its folder, where SQLite keeps the
  // journal that makes a write safe: nothing is written.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read |
                             fs::perms::others_write);
  const auto write_in_child = [](const char* sub_key) {
    return in_child([sub_key] {
      HKEY child_key = nullptr;
      const LONG opened = RegCreateKeyA(HKEY_CURRENT_USER, sub_key, &child_key);
      if (opened != ERROR_SUCCESS) return static_cast<int>(opened);
      return static_cast<int>(set(child_key, "CopySpaces", REG_SZ, "1"));
    }, true);
  };
  EXPECT_EQ(write_in_child(kKeyPath), ERROR_ACCESS_DENIED) << "setting a value";
  EXPECT_EQ(write_in_child("Software\\New"), ERROR_ACCESS_DENIED) << "creating a key";
  EXPECT_EQ(ReadFile(file_), before);
  EXPECT_EQ(NamesIn(file_.parent_path()), std::vector<std::string>{"registry.db"});
}

// Root, who may write any file, writes neither a file without write
// permission nor changes the owner of another user's file.
TEST_F(Registry, ReadOnlyFilesAreReadAndOwnersKept) {
  const HKEY key = open(HKEY_CURRENT_USER, kKeyPath);
  ASSERT_EQ(set(key, "CopySpaces", REG_SZ, "1"), ERROR_SUCCESS);

  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  age(file_);
  const FileState before = state_of(file_);
  EXPECT_EQ(query(key, "CopySpaces"), (Read{ERROR_SUCCESS, REG_SZ, "1"}));
  EXPECT_EQ(set(key, "CopySpaces", REG_SZ, "0"), ERROR_ACCESS_DENIED);
  HKEY result = nullptr;
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\New", &result), ERROR_ACCESS_DENIED);
  EXPECT_EQ(state_of(file_), before);
  EXPECT_EQ(query(key, "CopySpaces"), (Read{ERROR_SUCCESS, REG_SZ, "1"}));

  if (::geteuid() != 0) GTEST_SKIP() << "another user's file needs root to set up";
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
  ASSERT_EQ(::chown(file_.c_str(), 65534, 65534), 0);
  EXPECT_EQ(set(key, "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);
  EXPECT_EQ(query(key, "CopySpaces"), (Read{ERROR_SUCCESS, REG_SZ, "0"}));
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_ino, before.inode);
}

TEST_F(Registry, ALinkedFileIsWrittenThroughTheLink) {
  const fs::path real = folder_ / "elsewhere" / "store.db";
  fs::create_directories(real.parent_path());
  fs::create_directories(file_.parent_path());
  fs::create_symlink(real, file_);  // dangling until the target exists

  HKEY result = nullptr;
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKeyPath, &result), ERROR_ACCESS_DENIED)
      << "a link to nothing";
  EXPECT_FALSE(fs::exists(real));

  WriteFile(real, "");  // an empty file is a database yet to be set up
  ASSERT_EQ(set(open(HKEY_CURRENT_USER, kKeyPath), "CopySpaces", REG_SZ, "1"), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(fs::read_symlink(file_), real);
  EXPECT_EQ(sql(real, "SELECT hex(data) FROM key_values"), std::vector<std::string>{"31"});
}

// Whatever lies at the path that is not a regular file is refused at once:
// never waited on, never read without end, never replaced.
TEST_F(Registry, APathThatIsNoRegularFileIsRefused) {
  fs::create_directories(file_.parent_path());
  struct Case {
    const char* what;
    std::function<bool(const fs::path&)> make;  // false: cannot be made here
    std::filesystem::file_type type;
  };
  const Case cases[] = {
      {"folder", [](const fs::path& p) { return fs::create_directory(p); },
       fs::file_type::directory},
      {"pipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
       fs::file_type::fifo},
      {"copy of /dev/null",
       [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       fs::file_type::character},
      {"copy of /dev/zero",
       [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0; },
       fs::file_type::character},
      {"link to /dev/zero",
       [](const fs::path& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
       fs::file_type::symlink},
      {"link to nothing",
       [](const fs::path& p) { return ::symlink("missing.db", p.c_str()) == 0; },
       fs::file_type::symlink},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    fs::remove_all(file_, ignored);
    if (!c.make(file_)) {
      std::cout << "[ note ] " << c.what << " cannot be made here (" << std::strerror(errno)
                << "); not tried\n";
      continue;
    }
    // In a child with a time limit and a memory limit, so that a call that
    // blocks or reads without end fails the test instead of hanging it.
    const int outcome = in_child([] {
      // 256 MiB beyond what the child has mapped already (a sanitizer maps
      // much at start).
      std::ifstream statm("/proc/self/statm");
      rlim_t pages = 0;
      statm >> pages;
      const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
      const rlimit memory{limit, limit};
      ::setrlimit(RLIMIT_AS, &memory);
      HKEY key = nullptr;
      if (RegCreateKeyA(HKEY_CURRENT_USER, kKeyPath, &key) != ERROR_ACCESS_DENIED) return 1;
      DWORD size = 0;
      if (RegQueryValueExA(HKEY_CURRENT_USER, "v", nullptr, nullptr, nullptr, &size) !=
          ERROR_ACCESS_DENIED)
        return 2;
      return 0;
    }, false, 10);
    EXPECT_EQ(outcome, 0) << c.what;
    EXPECT_EQ(fs::symlink_status(file_).type(), c.type) << c.what << " was replaced";
    EXPECT_FALSE(fs::exists(file_.parent_path() / "missing.db")) << c.what;
  }
}

TEST_F(Registry, AFileThatIsNotTheRegistrysIsNeverWritten) {
  const HKEY key = open(HKEY_CURRENT_USER, "K");
  const fs::path other_database = folder_ / "other.db";
  sql(other_database, "PRAGMA application_id = 42; CREATE TABLE t(x);");
  const fs::path unmarked_database = folder_ / "unmarked.db";
  sql(unmarked_database, "CREATE TABLE keys(path);");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a text", "hello\n"},
      {"the start of an ELF file", "\x7f\x45LF\x02\x01\x01"},
      {"a short SQLite header", "SQLite format 3"s + '\0'},
      {"another program's database", ReadFile(other_database)},
      {"a database that is not marked as the registry's", ReadFile(unmarked_database)},
  };
  for (const Case& c : cases) {
    WriteFile(file_, c.bytes);
    age(file_);
    const FileState before = state_of(file_);

    HKEY result = nullptr;
    DWORD size = 0;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "K", &result), ERROR_BADDB) << c.what;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "New", &result), ERROR_BADDB) << c.what;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_BADDB) << c.what;
    EXPECT_EQ(set(key, "v", REG_SZ, "1"), ERROR_BADDB) << c.what;
    EXPECT_EQ(state_of(file_), before) << c.what;
    EXPECT_EQ(NamesIn(file_.parent_path()), std::vector<std::string>{"registry.db"}) << c.what;
  }
}

// A database made before the schema lost its unused parts (a foreign key
// clause, foreign keys being off, and a user_version nothing reads) is still
// the registry's: read and written as it is.
TEST_F(Registry, ADatabaseOfTheEarlierSchemaIsReadAndWritten) {
  fs::create_directories(file_.parent_path());
  sql(file_,
      "PRAGMA application_id = 1148089458; PRAGMA user_version = 1;"
      "CREATE TABLE keys(path TEXT PRIMARY KEY COLLATE NOCASE) WITHOUT ROWID;"
      "CREATE TABLE key_values("
      "  key TEXT NOT NULL COLLATE NOCASE REFERENCES keys(path),"
      "  name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,"
      "  PRIMARY KEY(key, name)) WITHOUT ROWID;"
      "INSERT INTO keys VALUES(''), ('Software'), ('Software\\Dentaro');"
      "INSERT INTO key_values VALUES('Software\\Dentaro', 'CopySpaces', 1, X'31');");
  const HKEY key = open(HKEY_CURRENT_USER, "software\\dentaro");
  EXPECT_EQ(query(key, "CopySpaces"), (Read{ERROR_SUCCESS, REG_SZ, "1"}));
  ASSERT_EQ(set(key, "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);
  EXPECT_EQ(query(open(HKEY_CURRENT_USER, "Software\\Dentaro\\New"), "v").result,
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(sql(file_, "SELECT key, name, type, quote(data) FROM key_values ORDER BY key, name"),
            (std::vector<std::string>{"Software\\Dentaro|CopySpaces|1|X'30'"}));
  EXPECT_EQ(sql(file_, "PRAGMA user_version"), std::vector<std::string>{"1"});
}

// Without DENTARO_REGISTRY the database is at the default place, its folders
// made as needed: below XDG_CONFIG_HOME, else below HOME's .config.
TEST_F(Registry, WithoutTheVariableTheDatabaseIsInTheConfigFolder) {
  ::unsetenv("DENTARO_REGISTRY");
  const char* const home = std::getenv("HOME");
  const char* const config = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_home = home ? home : "";
  const std::string saved_config = config ? config : "";
  struct Case {
    const char* what;
    bool config_set;  // XDG_CONFIG_HOME set, else only HOME
    fs::path folder;  // where the database is to be
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME", true, folder_ / "xdg" / "dentaro"},
      {"HOME", false, folder_ / "home" / ".config" / "dentaro"},
  };
  for (const Case& c : cases) {
    ::setenv("HOME", (folder_ / "home").c_str(), 1);
    if (c.config_set) {
      ::setenv("XDG_CONFIG_HOME", (folder_ / "xdg").c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    const HKEY key = open(HKEY_CURRENT_USER, "Software\\Far\\Plugins\\Dentaro");
    ASSERT_EQ(set(key, "CopySpaces", REG_SZ, "1"), ERROR_SUCCESS) << c.what;
    EXPECT_EQ(query(key, "copyspaces"), (Read{ERROR_SUCCESS, REG_SZ, "1"})) << c.what;
    EXPECT_EQ(NamesIn(c.folder), std::vector<std::string>{"registry.db"}) << c.what;
  }
  saved_home.empty() ? ::unsetenv("HOME") : ::setenv("HOME", saved_home.c_str(), 1);
  saved_config.empty() ? ::unsetenv("XDG_CONFIG_HOME")
                       : ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
}

TEST_F(Registry, InjectedFaultsStopAnOperationUntilCleared) {
  const HKEY key = open(HKEY_CURRENT_USER, kKeyPath);
  ASSERT_EQ(set(key, "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);

  HKEY result;
  DWORD type;
  BYTE data[4];
  DWORD size;
  struct Case {
    const char* operation;
    LONG code;
    std::function<LONG()> call;
  };
  const Case cases[] = {
      {"open", ERROR_ACCESS_DENIED,
       [&] { return RegCreateKeyA(HKEY_CURRENT_USER, "Software\\New", &result); }},
      {"query", ERROR_BADDB,
       [&] { return RegQueryValueExA(key, "CopySpaces", nullptr, &type, data, &size); }},
      {"set", 1234, [&] { return RegSetValueExA(key, "CopySpaces", 0, REG_SZ, data, 1); }},
  };
  for (const Case& c : cases) {
    result = nullptr;
    type = 77;
    size = sizeof data;
    std::fill(std::begin(data), std::end(data), BYTE{'x'});
    const FileState before = state_of(file_);

    StandinRegistryFail(c.operation, c.code);
    EXPECT_EQ(c.call(), c.code) << c.operation;
    EXPECT_EQ(c.call(), c.code) << c.operation << ", asked again";
    EXPECT_EQ(state_of(file_), before) << c.operation;
    EXPECT_EQ(result, nullptr) << c.operation;
    EXPECT_EQ(type, 77u) << c.operation;
    EXPECT_EQ(size, sizeof data) << c.operation;

    StandinRegistryFail(c.operation, 0);
    EXPECT_EQ(c.call(), ERROR_SUCCESS) << c.operation;
    if (result != nullptr) opened_.push_back(result);
  }
}

#endif  // !_WIN32

}  // namespace
