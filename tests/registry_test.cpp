// The stand-in registry: what it keeps, how it names keys, how it fails, and
// how it treats its file. Each test works on a file of its own in a fresh
// temporary folder, named by DENTARO_REGISTRY.

#include "standin-registry/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* kKeyPath = "Software\\Far\\Plugins\\Dentaro";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// What shows whether a file was rewritten: its bytes, and the inode, which a
// replacing rename changes, and the modification time.
struct FileState {
  std::string bytes;
  ino_t inode = 0;
  timespec modified{};

  bool operator==(const FileState& other) const {
    return bytes == other.bytes && inode == other.inode &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

FileState state_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {read_file(path), info.st_ino, info.st_mtim};
}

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

// Runs Body in a child process and gives back its exit code. When the tests
// run as root, the child runs as "nobody", so that permissions hold for it.
int in_child(const std::function<int()>& body, bool unprivileged = false) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(99);
    }
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "registry-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    file_ = folder_ / "config" / "registry";  // the folder is made by the first write
    ::setenv("DENTARO_REGISTRY", file_.c_str(), 1);
  }

  void TearDown() override {
    for (const char* operation : {"open", "query", "set"}) StandinRegistryFail(operation, 0);
    for (HKEY key : opened_) RegCloseKey(key);
    std::error_code ignored;
    fs::permissions(folder_ / "config", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
    ::unsetenv("DENTARO_REGISTRY");
  }

  // Opens Path below Parent, which must work; the key is closed after the test.
  HKEY open(HKEY parent, const std::string& path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(parent, path.c_str(), &key), ERROR_SUCCESS) << path;
    opened_.push_back(key);
    return key;
  }

  fs::path folder_;
  fs::path file_;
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
  };
  const HKEY writer = open(HKEY_CURRENT_USER, kKeyPath);
  for (const Case& c : cases) ASSERT_EQ(set(writer, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;

  const HKEY reader = open(HKEY_CURRENT_USER, kKeyPath);
  for (const Case& c : cases) {
    EXPECT_EQ(query(reader, c.name), (Read{ERROR_SUCCESS, c.type, c.data})) << c.name;
  }
  EXPECT_EQ(query(reader, nullptr), (Read{ERROR_SUCCESS, REG_SZ, "default value"}));
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  const HKEY dentaro = open(HKEY_CURRENT_USER, kKeyPath);
  ASSERT_EQ(set(dentaro, "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);

  const HKEY far = open(HKEY_CURRENT_USER, "SOFTWARE\\far");  // made on the way to Dentaro
  const HKEY nested = open(far, "plugins\\DENTARO");
  EXPECT_EQ(query(nested, "COPYSPACES"), (Read{ERROR_SUCCESS, REG_SZ, "0"}));

  ASSERT_EQ(set(nested, "copyspaces", REG_BINARY, "1"), ERROR_SUCCESS);
  EXPECT_EQ(query(dentaro, "CopySpaces"), (Read{ERROR_SUCCESS, REG_BINARY, "1"}));
  EXPECT_EQ(query(open(dentaro, ""), "copySPACES"), (Read{ERROR_SUCCESS, REG_BINARY, "1"}));

  open(far, "New\\Deeper");
  const std::string text = read_file(file_);
  EXPECT_NE(text.find("[Software\\Far\\Plugins\\Dentaro]\n\"CopySpaces\" = 3 : 31\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("[Software\\Far\\New\\Deeper]\n"), std::string::npos) << text;
  for (const char* later_spelling : {"copyspaces", "SOFTWARE", "DENTARO", "plugins"}) {
    EXPECT_EQ(text.find(later_spelling), std::string::npos) << later_spelling << " in\n" << text;
  }
}

TEST_F(Registry, ReadsAHandWrittenFileAndRewritesItOnlyForANewKey) {
  fs::create_directories(file_.parent_path());
  write_file(file_,
             "# written by hand\r\n"
             "\n"
             "  [Software\\Far\\Plugins\\Dentaro]  \r\n"
             "\"CopySpaces\"=1:30\r\n"
             "\t\"Bytes\" = 3 : 0A ff\n"
             "[Other]\n");
  const FileState before = state_of(file_);

  EXPECT_EQ(query(open(HKEY_CURRENT_USER, kKeyPath), "CopySpaces"),
            (Read{ERROR_SUCCESS, REG_SZ, "0"}));
  EXPECT_EQ(query(open(HKEY_CURRENT_USER, "software\\far"), "Bytes"),
            (Read{ERROR_FILE_NOT_FOUND, 0xdead, ""}));
  const HKEY other = open(HKEY_CURRENT_USER, "other");
  EXPECT_EQ(state_of(file_), before) << "opening keys that exist changed the file";

  open(other, "New");
  EXPECT_NE(state_of(file_).inode, before.inode);
  EXPECT_EQ(query(open(HKEY_CURRENT_USER, kKeyPath), "bytes"),
            (Read{ERROR_SUCCESS, REG_BINARY, "\x0a\xff"}));
}

TEST_F(Registry, FailsWithTheSystemsCodes) {
  const HKEY key = open(HKEY_CURRENT_USER, kKeyPath);
  ASSERT_EQ(set(key, "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);
  const std::string before = read_file(file_);

  int not_a_key = 0;
  const HKEY made_up = reinterpret_cast<HKEY>(&not_a_key);
  const HKEY other_root = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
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
      {"doubled backslash", ERROR_BAD_PATHNAME,
       [&] { return create(HKEY_CURRENT_USER, "Software\\\\Far"); }},
      {"trailing backslash", ERROR_BAD_PATHNAME,
       [&] { return create(HKEY_CURRENT_USER, "Software\\"); }},
      {"lone backslash below a key", ERROR_BAD_PATHNAME,
       [&] { return create(key, "\\"); }},
      {"part of 256 characters", ERROR_INVALID_PARAMETER,
       [&] { return create(key, "A\\" + std::string(256, 'k')); }},
      {"control character in a key", ERROR_INVALID_PARAMETER,
       [&] { return create(key, "Soft\x01ware"); }},
      {"no sub key", ERROR_INVALID_PARAMETER,
       [&] { return RegCreateKeyA(key, nullptr, &result); }},
      {"no place for the result", ERROR_INVALID_PARAMETER,
       [&] { return RegCreateKeyA(key, "Sub", nullptr); }},
      {"another root", ERROR_INVALID_HANDLE,
       [&] { return create(other_root, "Software"); }},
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
      {"set with reserved", ERROR_INVALID_PARAMETER,
       [&] { return RegSetValueExA(key, "CopySpaces", 1, REG_SZ, data, 1); }},
      {"size without data", ERROR_INVALID_PARAMETER,
       [&] { return RegSetValueExA(key, "CopySpaces", 0, REG_SZ, nullptr, 1); }},
      {"control character in a value name", ERROR_INVALID_PARAMETER,
       [&] { return set(key, "Copy\nSpaces", REG_SZ, "1"); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  EXPECT_EQ(result, nullptr) << "a failed open gave a handle";
  EXPECT_EQ(read_file(file_), before) << "a failed call changed the file";

  open(key, "A\\" + std::string(255, 'k'));  // the longest part there may be

  HKEY closed = nullptr;
  ASSERT_EQ(RegCreateKeyA(key, "", &closed), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  EXPECT_EQ(query(closed, "CopySpaces").result, ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

  write_file(file_, "[Software]\n");  // the key behind the handle is gone
  EXPECT_EQ(query(key, "CopySpaces").result, ERROR_KEY_DELETED);
  EXPECT_EQ(set(key, "CopySpaces", REG_SZ, "1"), ERROR_KEY_DELETED);
  EXPECT_EQ(create(key, "Sub"), ERROR_KEY_DELETED);
}

TEST_F(Registry, ShortBufferGetsTheSizeAndNoBytes) {
  const HKEY key = open(HKEY_CURRENT_USER, kKeyPath);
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

TEST_F(Registry, WritesReplaceTheFileWhole) {
  const HKEY key = open(HKEY_CURRENT_USER, kKeyPath);
  ASSERT_EQ(set(key, "CopySpaces", REG_SZ, "0"), ERROR_SUCCESS);
  ASSERT_EQ(set(key, "", REG_BINARY, ""), ERROR_SUCCESS);
  open(HKEY_CURRENT_USER, "Software\\Far\\Empty");
  EXPECT_EQ(names_in(file_.parent_path()), std::set<std::string>{"registry"});
  const std::string before = read_file(file_);
  EXPECT_EQ(before,
            "; Dentaro registry stand-in: keys below HKEY_CURRENT_USER, values as \"name\" = type : hex bytes\n"
            "[Software\\Far\\Empty]\n"
            "[Software\\Far\\Plugins\\Dentaro]\n"
            "\"CopySpaces\" = 1 : 30\n"
            "\"\" = 3 :\n");

  // A folder nothing can be written into: the file stays as it was.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_exec | fs::perms::others_exec);
  // The file itself may be written, so only writing it in place would work.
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
  EXPECT_EQ(read_file(file_), before);
  EXPECT_EQ(names_in(file_.parent_path()), std::set<std::string>{"registry"});
}

TEST_F(Registry, MalformedFileFailsEveryCallAndIsNeverOverwritten) {
  const HKEY key = open(HKEY_CURRENT_USER, "K");
  const char* const malformed[] = {
      "\"v\" = 1 : 30\n",  // a value before any key
      "[K]\n\"v = 1 : 30\n",
      "[K]\n\"v\\n\" = 1 : 30\n",
      "[K]\n\"v\" = sz : 30\n",
      "[K]\n\"v\" = 4294967296 : 30\n",
      "[K]\n\"v\" = 1 : 3\n",
      "[K]\n\"v\" = 1 : 3031\n",
      "[K]\n\"v\" = 1 : 3g\n",
      "[K]\n\"v\" = 1 30\n",
      "[K]\n\"v\" 1 : 30\n",
      "[K\n",
      "[K\\\\L]\n",
      "[\\K]\n",
      "[K]\n[k]\n",
      "[K]\n\"v\" = 1 :\n\"V\" = 1 :\n",
      "K = 1\n",
      "\x7f\x45LF\x02\x01\x01",  // the start of an ELF file
  };
  for (const char* text : malformed) {
    write_file(file_, text);
    const timespec long_ago[2] = {{978307200, 0}, {978307200, 0}};  // any rewrite shows
    ASSERT_EQ(::utimensat(AT_FDCWD, file_.c_str(), long_ago, 0), 0);
    const FileState before = state_of(file_);

    HKEY result = nullptr;
    DWORD size = 0;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "K", &result), ERROR_BADDB) << text;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "New", &result), ERROR_BADDB) << text;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_BADDB) << text;
    EXPECT_EQ(set(key, "v", REG_SZ, "1"), ERROR_BADDB) << text;
    EXPECT_EQ(state_of(file_), before) << text;
  }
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

}  // namespace
