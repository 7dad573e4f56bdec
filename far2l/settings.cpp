#include "far2l/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/text_buffer.h"

namespace dentaro_far2l {
namespace {

using Bytes = dentaro::TextBuffer<char>;
using View = outdent::TextView<char>;

constexpr char kFileName[] = "/plugins/dentaro.ini";
constexpr char kSection[] = "[Dentaro]\n";
constexpr char kKey[] = "CopySpaces";
// A settings file larger than this is not one of ours: it is left alone.
constexpr std::size_t kMaxFileSize = 64 * 1024;

bool IsFullPath(const char* path) { return path != nullptr && path[0] == '/'; }
bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// Appends to a path being built; false once it would not fit.
class PathBuilder {
 public:
  PathBuilder(char* path, std::size_t size) : path_(path), size_(size) {
    if (size_ > 0) path_[0] = '\0';
  }
  bool Add(const char* text, std::size_t length) {
    if (!fits_ || length >= size_ - used_) return fits_ = false;
    std::memcpy(path_ + used_, text, length);
    used_ += length;
    path_[used_] = '\0';
    return true;
  }
  bool Add(const char* text) { return Add(text, std::strlen(text)); }
  // Without the trailing slashes, as far2l trims them.
  bool AddFolder(const char* folder) {
    std::size_t length = std::strlen(folder);
    while (length > 1 && folder[length - 1] == '/') --length;
    if (length == 1 && folder[0] == '/') length = 0;
    return Add(folder, length);
  }
  bool Fits() const { return fits_ && size_ > 0; }
  void Clear() {
    if (size_ > 0) path_[0] = '\0';
  }

 private:
  char* path_;
  std::size_t size_;
  std::size_t used_ = 0;
  bool fits_ = true;
};

// The whole of an open file; false when it cannot be read or is too large.
bool ReadAll(int fd, Bytes& bytes) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) > kMaxFileSize)
    return false;
  char buffer[kMaxFileSize + 1];
  std::size_t used = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer + used, sizeof buffer - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    if (used > kMaxFileSize) return false;
  }
  return bytes.Assign(View{buffer, static_cast<std::intptr_t>(used)});
}

// Closes a file descriptor on every way out.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Closes it now; false when the close reports a failed write.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One line of the file, without its "\n".
struct Line {
  const char* start;
  std::size_t length;
};

// The value of a "CopySpaces = value" line, blanks around both trimmed; a
// null start when the line is not one.
Line ValueOf(Line line) {
  const char* p = line.start;
  const char* end = line.start + line.length;
  while (p < end && IsLineBlank(*p)) ++p;
  const std::size_t keyLength = sizeof kKey - 1;
  if (static_cast<std::size_t>(end - p) < keyLength || std::memcmp(p, kKey, keyLength) != 0)
    return {nullptr, 0};
  p += keyLength;
  while (p < end && IsLineBlank(*p)) ++p;
  if (p == end || *p != '=') return {nullptr, 0};
  ++p;
  while (p < end && IsLineBlank(*p)) ++p;
  while (end > p && IsLineBlank(end[-1])) --end;
  return {p, static_cast<std::size_t>(end - p)};
}

// Calls `visit(line)` for each line of `bytes`.
template <class Visit>
void EachLine(const Bytes& bytes, Visit visit) {
  const char* p = bytes.Text();
  const char* end = p + bytes.Length();
  while (p < end) {
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* lineEnd = newline != nullptr ? newline : end;
    visit(Line{p, static_cast<std::size_t>(lineEnd - p)});
    p = newline != nullptr ? newline + 1 : end;
  }
}

bool WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

// The file's new text: its lines as they stand, the setting's line(s) now
// stating `on`, or the setting appended when it had none.
bool NewText(const Bytes& old, bool on, Bytes& text) {
  const char setting[] = {'C', 'o', 'p', 'y', 'S', 'p', 'a', 'c', 'e', 's', '=',
                          on ? '1' : '0', '\n'};
  const View settingView{setting, sizeof setting};
  bool found = false;
  bool ok = true;
  EachLine(old, [&](Line line) {
    const bool isSetting = ValueOf(line).start != nullptr;
    found = found || isSetting;
    const View piece = isSetting ? settingView
                                 : View{line.start, static_cast<std::intptr_t>(line.length)};
    ok = ok && text.Assign(text.AsView(), piece);
    if (!isSetting) ok = ok && text.Assign(text.AsView(), View{"\n", 1});
  });
  if (!ok) return false;
  if (found) return true;
  if (old.Length() == 0 && !text.Assign(View{kSection, sizeof kSection - 1})) return false;
  return text.Assign(text.AsView(), settingView);
}

}  // namespace

bool SettingsFilePath(const char* farSettings, const char* xdgConfigHome, const char* home,
                      char* path, std::size_t size) {
  PathBuilder builder(path, size);
  if (IsFullPath(farSettings)) {
    builder.AddFolder(farSettings);
    builder.Add("/.config");
  } else {
    if (IsFullPath(xdgConfigHome)) {
      builder.AddFolder(xdgConfigHome);
    } else if (IsSet(home)) {
      builder.AddFolder(home);
      builder.Add("/.config");
    } else {
      builder.Clear();
      return false;
    }
    builder.Add("/far2l");
    if (IsSet(farSettings)) {
      builder.Add("/custom/");
      builder.Add(farSettings);
    }
  }
  builder.Add(kFileName);
  if (!builder.Fits()) {
    builder.Clear();
    return false;
  }
  return true;
}

bool SettingsFilePathFromEnvironment(char* path, std::size_t size) {
  const char* home = nullptr;
  struct stat status;
  if (const passwd* account = getpwuid(geteuid());
      account != nullptr && IsSet(account->pw_dir) && stat(account->pw_dir, &status) == 0 &&
      S_ISDIR(status.st_mode))
    home = account->pw_dir;
  else
    home = std::getenv("HOME");
  return SettingsFilePath(std::getenv("FARSETTINGS"), std::getenv("XDG_CONFIG_HOME"), home,
                          path, size);
}

bool LoadSettings(const char* path) {
  FileHandle file(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  Bytes bytes;
  if (!file.IsOpen() || !ReadAll(file.Get(), bytes)) return false;
  bool on = false;
  bool seen = false;
  // The first setting line decides.
  EachLine(bytes, [&](Line line) {
    if (seen) return;
    const Line value = ValueOf(line);
    if (value.start == nullptr) return;
    seen = true;
    on = value.length == 1 && value.start[0] == '1';
  });
  return on;
}

int SaveSettings(const char* path, bool on) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr || slash == path) return EINVAL;
  char folder[kMaxPathSize];
  const std::size_t folderLength = static_cast<std::size_t>(slash - path);
  if (folderLength >= sizeof folder) return ENAMETOOLONG;
  std::memcpy(folder, path, folderLength);
  folder[folderLength] = '\0';

  Bytes old;
  mode_t mode = 0600;
  {
    FileHandle file(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.IsOpen()) {
      struct stat status;
      // A file that is not regular or too large to be ours is no settings file.
      errno = 0;
      if (!ReadAll(file.Get(), old)) return errno != 0 ? errno : EINVAL;
      if (fstat(file.Get(), &status) != 0) return errno;
      mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
      return errno;
    }
  }
  Bytes text;
  if (!NewText(old, on, text)) return ENOMEM;

  if (mkdir(folder, 0700) != 0 && errno != EEXIST) return errno;
  char temporary[kMaxPathSize];
  PathBuilder builder(temporary, sizeof temporary);
  builder.Add(folder);
  builder.Add("/.dentaro.ini.XXXXXX");
  if (!builder.Fits()) return ENAMETOOLONG;
  FileHandle out(mkstemp(temporary));
  if (!out.IsOpen()) return errno;
  errno = 0;
  const bool written = fchmod(out.Get(), mode) == 0 &&
                       WriteAll(out.Get(), text.Text(), static_cast<std::size_t>(text.Length())) &&
                       fsync(out.Get()) == 0 && out.Close() &&
                       rename(temporary, path) == 0;
  if (!written) {
    const int error = errno != 0 ? errno : EIO;
    unlink(temporary);
    return error;
  }
  // The rename itself reaches the disk with the folder.
  FileHandle directory(open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.IsOpen()) fsync(directory.Get());
  return 0;
}

}  // namespace dentaro_far2l
