/*
 * Loads a registry kept as text into a list of keys with their values. The file is first read
 * whole into memory within a size limit, then parsed line by line. A value line goes to the key
 * listed last, so a key line must come before it. The first malformed line ends the parse with
 * false and leaves the keys read so far in the caller's list, so the list counts only on success.
 */
#include "standin/registry/old_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "standin/registry/names.h"

namespace standin_registry {
namespace {

// An old file was a few settings; anything this large is not one.
constexpr off_t kLargestOldFile = 16 << 20;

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
bool parse_value(std::string_view line, OldValue& value) {
  // The caller has already seen the quote at index 0.
  std::size_t i = 1;  // past the opening quote
  for (;;) {
    if (i >= line.size()) return false;
    const char c = line[i++];
    if (c == '"') break;
    if (c == '\\') {
      if (i >= line.size() || (line[i] != '\\' && line[i] != '"')) return false;
      value.name += line[i++];
    } else {
      // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
      // as control characters.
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
    // Tested after each digit, so the 64-bit product cannot wrap: 4294967295 passes, 4294967296 is
    // refused.
    if (type > UINT32_MAX) return false;
  }
  if (i == digits_start) return false;
  value.type = static_cast<DWORD>(type);
  skip_blanks();
  if (i >= line.size() || line[i++] != ':') return false;
  for (;;) {
    const std::size_t before = i;
    skip_blanks();
    // Reached straight after the colon, this accepts a value with empty data.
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

bool find_value(const OldKey& key, std::string_view name) {
  for (const OldValue& value : key.values) {
    if (same_name(value.name, name)) return true;
  }
  return false;
}

}  // namespace

bool parse_old_text(std::string_view text, std::vector<OldKey>& keys) {
  keys.clear();
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // A last line without a newline takes all the remaining text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.size() < 2 || line.back() != ']') return false;
      const std::string_view path = line.substr(1, line.size() - 2);
      // The split only checks the path here; the key keeps it whole.
      if (split_key_path(path, parts) != ERROR_SUCCESS) return false;
      for (const OldKey& earlier : keys) {
        if (same_name(earlier.path, path)) return false;
      }
      keys.push_back(OldKey{std::string(path), {}});
    } else if (line.front() == '"') {
      if (keys.empty()) return false;
      OldValue value;
      if (!parse_value(line, value)) return false;
      if (find_value(keys.back(), value.name)) return false;
      keys.back().values.push_back(std::move(value));
    } else {
      return false;
    }
  }
  return true;
}

bool read_old_text(const std::string& path, std::vector<OldKey>& keys) {
  // Without O_NONBLOCK, opening a pipe that has no writer would wait before S_ISREG could refuse
  // it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  struct stat about;
  bool read = ::fstat(fd, &about) == 0 && S_ISREG(about.st_mode) &&
              about.st_size <= kLargestOldFile;
  char buffer[8192];
  while (read) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The file may grow after fstat, so the size is tested again before each append; text can pass
    // the limit by one buffer at most.
    if (n <= 0 || text.size() > static_cast<std::size_t>(kLargestOldFile)) {
      read = n == 0;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return read && parse_old_text(text, keys);
}

}  // namespace standin_registry
