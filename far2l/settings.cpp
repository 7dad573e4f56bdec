#include "far2l/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "posix/replace_file.h"
#include "posix/system_calls.h"

namespace dentaro_far2l {
namespace {

using dentaro_posix::Descriptor;

constexpr char kFileName[] = "/plugins/dentaro.ini";
constexpr char kSection[] = "[Dentaro]";
constexpr char kKey[] = "CopySpaces";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// A settings file larger than this is not one of ours: it is left alone,
// and a save never makes the file larger.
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
    used_ = 0;
    fits_ = true;
    if (size_ > 0) path_[0] = '\0';
  }
  const char* Text() const { return path_; }
  // The room after what was added, for a call to fill; Added then counts
  // what it put there.
  char* Rest() { return path_ + used_; }
  std::size_t RestSize() const { return fits_ ? size_ - used_ : 0; }
  void Added(std::size_t length) { used_ += length; }

 private:
  char* path_;
  std::size_t size_;
  std::size_t used_ = 0;
  bool fits_ = true;
};

// Bytes on the heap (a host call's stack is not ours to fill), freed on
// every way out.
class HeapBytes {
 public:
  HeapBytes() = default;
  ~HeapBytes() { std::free(bytes_); }
  HeapBytes(const HeapBytes&) = delete;
  HeapBytes& operator=(const HeapBytes&) = delete;

  // Room for `size` bytes and a NUL after them, the length 0; false when
  // memory ran out.
  bool Allocate(std::size_t size) {
    std::free(bytes_);
    length_ = 0;
    bytes_ = static_cast<char*>(std::malloc(size + 1));
    if (bytes_ != nullptr) bytes_[0] = '\0';
    return bytes_ != nullptr;
  }
  char* Data() { return bytes_; }
  // The bytes; "" when nothing was allocated.
  const char* Text() const { return bytes_ != nullptr ? bytes_ : ""; }
  std::size_t Length() const { return length_; }
  // `length` must not pass the allocated size.
  void SetLength(std::size_t length) {
    length_ = length;
    bytes_[length] = '\0';
  }

 private:
  char* bytes_ = nullptr;
  std::size_t length_ = 0;
};

// Reads the settings file at `path` whole into `bytes`. 0; ENOENT when
// there is none; EFBIG when it is larger than kMaxFileSize; EISDIR or
// EINVAL when it is a folder or no regular file (a pipe is never waited
// on); else why it cannot be read.
int ReadSettingsFile(const char* path, HeapBytes& bytes) {
  Descriptor file;
  if (const int error = dentaro_posix::Open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0,
                                            file.Slot()))
    return error;
  struct stat about;
  if (const int error = dentaro_posix::Fstat(file.Get(), &about)) return error;
  if (S_ISDIR(about.st_mode)) return EISDIR;
  if (!S_ISREG(about.st_mode)) return EINVAL;
  // One byte more than the limit shows a file too large.
  if (!bytes.Allocate(kMaxFileSize + 1)) return ENOMEM;
  std::size_t got = 0;
  if (const int error = dentaro_posix::ReadAll(file.Get(), bytes.Data(), kMaxFileSize + 1, &got))
    return error;
  if (got > kMaxFileSize) return EFBIG;
  bytes.SetLength(got);
  return 0;
}

// ---- The text: lines, sections, the setting's line --------------------------

// One line of the text.
struct Line {
  const char* start;
  std::size_t length;     // without its end
  std::size_t endLength;  // its end: 2 for "\r\n", 1 for "\n", 0 for a last line without one
};

// The lines of a text in their order; a byte order mark at its start is no
// part of the first line.
class Lines {
 public:
  explicit Lines(const HeapBytes& text) : at_(text.Text()), end_(text.Text() + text.Length()) {
    const std::size_t mark = sizeof kByteOrderMark - 1;
    if (text.Length() >= mark && std::memcmp(at_, kByteOrderMark, mark) == 0) at_ += mark;
  }
  // The text after the byte order mark, if any.
  const char* Start() const { return at_; }
  // The next line; false after the last.
  bool Next(Line* line) {
    if (at_ == end_) return false;
    const char* newline = static_cast<const char*>(std::memchr(at_, '\n', end_ - at_));
    const char* lineEnd = newline != nullptr ? newline : end_;
    std::size_t endLength = newline != nullptr ? 1 : 0;
    if (newline != nullptr && newline > at_ && newline[-1] == '\r') {
      --lineEnd;
      endLength = 2;
    }
    *line = Line{at_, static_cast<std::size_t>(lineEnd - at_), endLength};
    at_ = lineEnd + endLength;
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};

bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line without the blanks around it.
Line Trimmed(Line line) {
  while (line.length > 0 && IsLineBlank(line.start[0])) {
    ++line.start;
    --line.length;
  }
  while (line.length > 0 && IsLineBlank(line.start[line.length - 1])) --line.length;
  return line;
}

bool Is(Line line, const char* text) {
  return line.length == std::strlen(text) && std::memcmp(line.start, text, line.length) == 0;
}

// Whether the line starts a section ("[Name]", blanks around allowed).
bool IsSection(Line line) {
  const Line trimmed = Trimmed(line);
  return trimmed.length >= 2 && trimmed.start[0] == '[' && trimmed.start[trimmed.length - 1] == ']';
}

// The value of a "CopySpaces = value" line, blanks around both trimmed; a
// null start when the line is not one.
Line ValueOf(Line line) {
  const Line trimmed = Trimmed(line);
  const std::size_t keyLength = sizeof kKey - 1;
  if (trimmed.length < keyLength || std::memcmp(trimmed.start, kKey, keyLength) != 0)
    return {nullptr, 0, 0};
  Line rest = Trimmed({trimmed.start + keyLength, trimmed.length - keyLength, 0});
  if (rest.length == 0 || rest.start[0] != '=') return {nullptr, 0, 0};
  return Trimmed({rest.start + 1, rest.length - 1, 0});
}

// Calls `visit(line)` for each line of the text's [Dentaro] sections that
// sets the key, in their order.
template <class Visit>
void EachSettingLine(const HeapBytes& text, Visit visit) {
  Lines lines(text);
  bool inSection = false;
  Line line;
  while (lines.Next(&line)) {
    if (IsSection(line)) inSection = Is(Trimmed(line), kSection);
    else if (inSection && ValueOf(line).start != nullptr) visit(line);
  }
}

// Where the setting goes in a text, found in one pass over it.
struct Placing {
  bool hasSetting = false;  // its [Dentaro] sections set the key: those lines are rewritten
  bool hasSection = false;  // it has a [Dentaro] section
  // Without the key: the byte after the end of the first [Dentaro]
  // section's last line that is not blank, and whether that line is the
  // text's last and lacks an end.
  std::size_t insertAt = 0;
  bool insertAfterUnended = false;
  bool empty = true;        // nothing but a byte order mark, if that
  bool lastUnended = false;  // its last line has no end
  const char* lineEnd = "\n";  // the first line's end, else "\n"
};

Placing PlaceIn(const HeapBytes& text) {
  Placing placing;
  Lines lines(text);
  placing.empty = lines.Start() == text.Text() + text.Length();
  bool firstSection = false;  // in the text's first [Dentaro] section
  bool inSection = false;     // in any
  bool endKnown = false;
  Line line;
  while (lines.Next(&line)) {
    if (!endKnown && line.endLength > 0) {
      placing.lineEnd = line.endLength == 2 ? "\r\n" : "\n";
      endKnown = true;
    }
    placing.lastUnended = line.endLength == 0;
    const bool section = IsSection(line);
    if (section) {
      inSection = Is(Trimmed(line), kSection);
      firstSection = inSection && !placing.hasSection;
      placing.hasSection = placing.hasSection || inSection;
    } else if (inSection && ValueOf(line).start != nullptr) {
      placing.hasSetting = true;
    }
    if (firstSection && (section || Trimmed(line).length > 0)) {
      placing.insertAt = static_cast<std::size_t>(line.start + line.length + line.endLength -
                                                  text.Text());
      placing.insertAfterUnended = line.endLength == 0;
    }
  }
  return placing;
}

// Hands the new text to `out.Add(bytes, length)` piece by piece: every
// byte of the old one as it stands but the setting's lines in [Dentaro]
// sections, which now state `on`; without one, the setting is added at the
// end of the first [Dentaro] section, or in a new one at the text's end,
// with the text's own line end, and a text without a last line end still
// ends without one.
template <class Out>
void WriteNewText(const HeapBytes& old, const Placing& placing, bool on, Out& out) {
  const char setting[] = {'C', 'o', 'p', 'y', 'S', 'p', 'a', 'c', 'e', 's', '=', on ? '1' : '0'};
  const auto add = [&out](const char* text) { out.Add(text, std::strlen(text)); };
  const char* text = old.Text();
  const char* end = text + old.Length();
  if (placing.hasSetting) {
    const char* copied = text;
    EachSettingLine(old, [&](Line line) {
      out.Add(copied, static_cast<std::size_t>(line.start - copied));
      out.Add(setting, sizeof setting);
      copied = line.start + line.length;
    });
    out.Add(copied, static_cast<std::size_t>(end - copied));
  } else if (placing.hasSection) {
    out.Add(text, placing.insertAt);
    if (placing.insertAfterUnended) add(placing.lineEnd);
    out.Add(setting, sizeof setting);
    if (!placing.insertAfterUnended) add(placing.lineEnd);
    out.Add(text + placing.insertAt, old.Length() - placing.insertAt);
  } else {
    out.Add(text, old.Length());
    if (!placing.empty && placing.lastUnended) add(placing.lineEnd);
    add(kSection);
    add(placing.lineEnd);
    out.Add(setting, sizeof setting);
    if (placing.empty || !placing.lastUnended) add(placing.lineEnd);
  }
}

struct Counter {
  std::size_t length = 0;
  void Add(const char*, std::size_t size) { length += size; }
};

struct Copier {
  char* at;
  void Add(const char* bytes, std::size_t size) {
    std::memcpy(at, bytes, size);
    at += size;
  }
};

// ---- far2l's home folder, as far2l decides it -----------------------------------
// (GetMyHome and GetTempSubdirUncached in far2l's utils/src/InMy.cpp, the
// same from 2.6.0 to 2.8.0.) far2l makes a folder it wants there that is
// missing; the plugin never makes one: it starts after far2l, so what far2l
// could make is there by then.

// Whether far2l takes `folder` for a folder it may use (its EnsureDir): a
// folder (links followed) that its permission bits let the user write, or
// in which the user may make a file (far2l tries one; the system is asked
// here).
bool IsUsableFolder(const char* folder, bool privateToUser) {
  struct stat about;
  if (dentaro_posix::Stat(folder, &about) != 0 || !S_ISDIR(about.st_mode)) return false;
  const uid_t user = dentaro_posix::EffectiveUser();
  if (privateToUser && about.st_uid != user && about.st_uid != 0) return false;
  return user == 0 || (about.st_mode & S_IWOTH) != 0 ||
         ((about.st_mode & S_IWUSR) != 0 && about.st_uid == user) ||
         ((about.st_mode & S_IWGRP) != 0 && about.st_gid == dentaro_posix::EffectiveGroup()) ||
         dentaro_posix::AccessAt(AT_FDCWD, folder, W_OK | X_OK) == 0;
}

// far2l's folder in the temporary folder for a user with no home:
// $far2l_home_tmp, which far2l sets to the one it chose, else the one it
// would choose: in $TMPDIR (a full path), /tmp or /var/tmp,
// "far2l_home_<user>_<n>" (both hexadecimal), the first n that is missing or
// is the user's.
bool TemporaryHome(PathBuilder& home) {
  const char* chosen = std::getenv("far2l_home_tmp");
  if (IsSet(chosen)) return home.Add(chosen);
  const char* temporary = std::getenv("TMPDIR");
  if (!IsFullPath(temporary) || !IsUsableFolder(temporary, false)) temporary = "/tmp";
  if (!IsUsableFolder(temporary, false)) temporary = "/var/tmp";
  if (!IsUsableFolder(temporary, false)) temporary = "";
  home.AddFolder(temporary);
  home.Add("/far2l_home_");
  const PathBuilder base = home;
  for (unsigned n = 0; n < 0x1000; ++n) {
    char subfolder[40];
    std::snprintf(subfolder, sizeof subfolder, "%llx_%x",
                  static_cast<unsigned long long>(dentaro_posix::EffectiveUser()), n);
    home = base;
    if (!home.Add(subfolder)) return false;
    struct stat about;
    if (dentaro_posix::Stat(home.Text(), &about) == ENOENT || IsUsableFolder(home.Text(), true))
      return true;
  }
  return false;
}

// far2l's home folder into `home`: the account's home folder when far2l may
// use it, else $HOME when it may (a relative one taken from the folder
// far2l started in, $PWD, and made a full path, so that it names the same
// folder wherever the panels go), else its folder in the temporary folder.
// An empty $HOME is far2l's "" (its folder check takes it): the settings
// then lie under "/.config".
bool Far2lHome(PathBuilder& home) {
  const char* account = dentaro_posix::AccountHome(dentaro_posix::EffectiveUser());
  if (IsSet(account) && IsUsableFolder(account, false)) return home.Add(account);
  const char* variable = std::getenv("HOME");
  if (variable != nullptr && variable[0] == '\0') return true;
  if (variable != nullptr && IsFullPath(variable)) {
    if (IsUsableFolder(variable, false)) return home.Add(variable);
  } else if (variable != nullptr) {
    const char* started = std::getenv("PWD");
    if (IsFullPath(started)) {
      home.AddFolder(started);
    } else {
      char* working = home.Rest();
      if (!dentaro_posix::WorkingFolder(working, home.RestSize())) return false;
      home.Added(std::strlen(working));
    }
    if (home.Add("/") && home.Add(variable) && IsUsableFolder(home.Text(), false)) return true;
    home.Clear();
  }
  return TemporaryHome(home);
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
    } else if (home != nullptr) {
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
  HeapBytes home;
  if (!home.Allocate(kMaxPathSize)) {
    PathBuilder(path, size).Clear();
    return false;
  }
  PathBuilder builder(home.Data(), kMaxPathSize);
  const bool named = Far2lHome(builder) && builder.Fits();
  return SettingsFilePath(std::getenv("FARSETTINGS"), std::getenv("XDG_CONFIG_HOME"),
                          named ? home.Text() : nullptr, path, size);
}

bool ReadSetting(const char* path, bool& on) {
  HeapBytes bytes;
  if (ReadSettingsFile(path, bytes) != 0) return false;
  // The first setting line decides.
  bool seen = false;
  EachSettingLine(bytes, [&](Line line) {
    if (seen) return;
    seen = true;
    const Line value = ValueOf(line);
    on = value.length == 1 && value.start[0] == '1';
  });
  return seen;
}

int SaveSettings(const char* path, bool on) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr || slash == path) return EINVAL;
  HeapBytes folder;
  const std::size_t folderLength = static_cast<std::size_t>(slash - path);
  if (!folder.Allocate(folderLength)) return ENOMEM;
  std::memcpy(folder.Data(), path, folderLength);
  folder.SetLength(folderLength);
  if (const int error = dentaro_posix::Mkdir(folder.Text(), 0700); error != 0 && error != EEXIST)
    return error;

  HeapBytes old;
  if (const int error = ReadSettingsFile(path, old); error != 0 && error != ENOENT) return error;
  const Placing placing = PlaceIn(old);
  Counter counter;
  WriteNewText(old, placing, on, counter);
  if (counter.length > kMaxFileSize) return EFBIG;
  HeapBytes text;
  if (!text.Allocate(counter.length)) return ENOMEM;
  Copier copier{text.Data()};
  WriteNewText(old, placing, on, copier);
  text.SetLength(counter.length);

  dentaro_posix::FileReplacement replacement;
  dentaro_posix::ReplaceOptions options;
  options.newFileMode = 0600;
  int error = replacement.Begin(path, text.Length(), options);
  if (error == 0) error = replacement.Write(text.Text(), text.Length());
  if (error == 0) error = replacement.Finish();
  return error;
}

}  // namespace dentaro_far2l
