// The registry file is text, one item a line, for example:
//
//   ; Dentaro registry stand-in: keys below HKEY_CURRENT_USER, values as "name" = type : hex bytes
//   [Software\Far\Plugins\Dentaro]
//   "CopySpaces" = 1 : 30
//   "" = 3 : 00 ff
//   "Empty" = 0 :
//
// - A line that starts with ';' or '#' is a comment, a blank line is nothing.
//   Spaces and tabs around a line, and a '\r' before its '\n', don't count.
// - "[path]" starts a key: its full path below HKEY_CURRENT_USER, exactly as
//   written between the first '[' and the last ']' of the line; "[]" is
//   HKEY_CURRENT_USER itself. The keys on the path exist too, listed or not.
// - '"name" = type : bytes' is a value of the key above it: the name in
//   double quotes, where '\\' stands for '\' and '\"' for '"' ("" is the
//   default value); the type as a decimal number; the data as two-digit hex
//   bytes separated by spaces, none at all for empty data.
// - Names hold no control characters. A key is listed once and a value once
//   within its key; names are compared without ASCII case.
// Anything else makes the whole file malformed.
//
// Written files list the keys sorted, each followed by the keys below it, and
// leave out keys that have no values but keys below them, since those keys
// exist by being on a listed path.

#include "standin-registry/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace standin_registry {
namespace {

unsigned char fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Orders paths so that every key comes right before the keys below it: the
// separator sorts before every character a name can hold.
bool path_before(const std::string& a, const std::string& b) {
  auto rank = [](char c) { return c == '\\' ? static_cast<unsigned char>(1) : fold(c); };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return rank(x) < rank(y); });
}

bool is_below(const std::string& path, const std::string& ancestor) {
  if (ancestor.empty()) return !path.empty();
  return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
         same_name(std::string_view(path).substr(0, ancestor.size()), ancestor);
}

std::string_view trim(std::string_view line) {
  constexpr std::string_view kBlank = " \t\r";
  const auto first = line.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlank) - first + 1);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads '"name" = type : bytes', the whole line.
bool parse_value(std::string_view line, Value& value) {
  std::size_t i = 1;  // past the opening quote
  for (;;) {
    if (i >= line.size()) return false;
    const char c = line[i++];
    if (c == '"') break;
    if (c == '\\') {
      if (i >= line.size() || (line[i] != '\\' && line[i] != '"')) return false;
      value.name += line[i++];
    } else {
      if (static_cast<unsigned char>(c) < 32) return false;
      value.name += c;
    }
  }
  auto skip_blanks = [&] {
    while (i < line.size() && is_blank(line[i])) ++i;
  };
  skip_blanks();
  if (i >= line.size() || line[i++] != '=') return false;
  skip_blanks();
  std::uint64_t type = 0;
  const std::size_t digits_start = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    type = type * 10 + static_cast<unsigned>(line[i++] - '0');
    if (type > UINT32_MAX) return false;
  }
  if (i == digits_start) return false;
  value.type = static_cast<DWORD>(type);
  skip_blanks();
  if (i >= line.size() || line[i++] != ':') return false;
  for (;;) {
    const std::size_t before = i;
    skip_blanks();
    if (i >= line.size()) return true;
    if (i == before && !value.data.empty()) return false;  // bytes run together
    if (i + 1 >= line.size()) return false;
    const int high = hex_digit(line[i]);
    const int low = hex_digit(line[i + 1]);
    if (high < 0 || low < 0) return false;
    value.data.push_back(static_cast<BYTE>(high * 16 + low));
    i += 2;
  }
}

void append_value(std::string& text, const Value& value) {
  static constexpr char kHex[] = "0123456789abcdef";
  text += '"';
  for (const char c : value.name) {
    if (c == '\\' || c == '"') text += '\\';
    text += c;
  }
  text += "\" = ";
  text += std::to_string(value.type);
  text += " :";
  for (const BYTE b : value.data) {
    text += ' ';
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  text += '\n';
}

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Creates Folder and the folders above it, as far as they are missing.
// Failures are left for the caller to meet when it uses the folder.
void make_folders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(folder.c_str(), 0700);
}

}  // namespace

Value* Key::find_value(std::string_view name) {
  for (Value& value : values) {
    if (same_name(value.name, name)) return &value;
  }
  return nullptr;
}

bool is_valid_name(std::string_view name) {
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 32; });
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

LONG split_key_path(std::string_view path, std::vector<std::string_view>& parts) {
  parts.clear();
  if (path.empty()) return ERROR_SUCCESS;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('\\', start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyPart || !is_valid_name(part)) return ERROR_INVALID_PARAMETER;
    parts.push_back(part);
    if (end == std::string_view::npos) return ERROR_SUCCESS;
    start = end + 1;
  }
}

Registry::Registry() : keys_(1) {}

Key* Registry::find(std::string_view path) {
  for (Key& key : keys_) {
    if (same_name(key.path, path)) return &key;
  }
  return nullptr;
}

std::string Registry::create(std::string_view parent, const std::vector<std::string_view>& parts,
                             bool* created) {
  *created = false;
  std::string current = find(parent)->path;
  for (const std::string_view part : parts) {
    std::string child = current.empty() ? std::string(part) : current + '\\' + std::string(part);
    if (const Key* existing = find(child)) {
      current = existing->path;
    } else {
      keys_.push_back(Key{child, {}});
      *created = true;
      current = std::move(child);
    }
  }
  return current;
}

std::string Registry::format() const {
  std::vector<const Key*> sorted;
  for (const Key& key : keys_) sorted.push_back(&key);
  std::sort(sorted.begin(), sorted.end(),
            [](const Key* a, const Key* b) { return path_before(a->path, b->path); });

  std::string text =
      "; Dentaro registry stand-in: keys below HKEY_CURRENT_USER, "
      "values as \"name\" = type : hex bytes\n";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Key& key = *sorted[i];
    const bool has_keys_below = i + 1 < sorted.size() && is_below(sorted[i + 1]->path, key.path);
    if (key.values.empty() && (has_keys_below || key.path.empty())) continue;
    text += '[';
    text += key.path;
    text += "]\n";
    for (const Value& value : key.values) append_value(text, value);
  }
  return text;
}

bool Registry::parse(std::string_view text) {
  *this = Registry();
  std::vector<std::string> listed;
  std::size_t current = keys_.size();  // no key yet
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.size() < 2 || line.back() != ']') return false;
      if (split_key_path(line.substr(1, line.size() - 2), parts) != ERROR_SUCCESS) return false;
      bool created = false;
      const std::string path = create("", parts, &created);
      for (const std::string& earlier : listed) {
        if (same_name(earlier, path)) return false;
      }
      listed.push_back(path);
      current = static_cast<std::size_t>(find(path) - keys_.data());
    } else if (line.front() == '"') {
      if (current == keys_.size()) return false;
      Value value;
      if (!parse_value(line, value)) return false;
      if (keys_[current].find_value(value.name) != nullptr) return false;
      keys_[current].values.push_back(std::move(value));
    } else {
      return false;
    }
  }
  return true;
}

std::string registry_file_path() {
  auto variable = [](const char* name) -> std::string {
    const char* text = std::getenv(name);
    return text != nullptr ? text : "";
  };
  if (std::string path = variable("DENTARO_REGISTRY"); !path.empty()) return path;
  if (const std::string config = variable("XDG_CONFIG_HOME"); !config.empty()) {
    return config + "/dentaro/registry";
  }
  if (const std::string home = variable("HOME"); !home.empty()) {
    return home + "/.config/dentaro/registry";
  }
  return {};
}

LONG load(const std::string& path, Registry& registry) {
  const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno != ENOENT) return ERROR_ACCESS_DENIED;
    registry = Registry();
    return ERROR_SUCCESS;
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ERROR_ACCESS_DENIED;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return registry.parse(text) ? ERROR_SUCCESS : ERROR_BADDB;
}

LONG save(const std::string& path, const Registry& registry) {
  const std::string text = registry.format();
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (slash == path.size() - 1) return ERROR_ACCESS_DENIED;  // names a folder, not a file

  // The new file gets the old one's permissions; a first file is private.
  mode_t mode = 0600;
  struct stat old_file;
  if (::stat(path.c_str(), &old_file) == 0) mode = old_file.st_mode & 07777;

  make_folders(folder);
  std::string temporary = path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return ERROR_ACCESS_DENIED;
  bool written = write_all(fd, text) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return ERROR_ACCESS_DENIED;
  }

  // Makes the rename itself durable; the file is already complete either way.
  const FileDescriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
  return ERROR_SUCCESS;
}

}  // namespace standin_registry
