#include "far3/settings.h"

#ifndef _WIN32
#include <sys/statvfs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

namespace dentaro_far3 {
namespace {

using namespace far3;

constexpr Char kValueName[] = u"CopySpaces";

// The room a commit of one value takes at most, and more: the database's
// rollback journal of a few 4 KiB pages and a page the file may grow by.
constexpr unsigned long long kRoomForAWrite = 64 * 1024;

// Read and Write both start from this record, so they address the same value.
FarSettingsItem Item() {
  FarSettingsItem item{};
  item.StructSize = sizeof item;
  item.Root = FSSF_ROOT;
  item.Name = kValueName;
  item.Type = FST_QWORD;
  return item;
}

// Appends to a text of `size` units, keeping it ended by a 0 unit; false
// when it does not fit.
class PathText {
 public:
  PathText(Char* text, std::size_t size) : text_(text), size_(size) { text_[0] = 0; }
  bool Add(Char unit) {
    if (length_ + 1 >= size_) return fits_ = false;
    text_[length_++] = unit;
    text_[length_] = 0;
    return true;
  }
  void Add(const Char* text) {
    while (*text != 0) Add(*text++);
  }
  void AddHex(unsigned long long value, int digits) {
    while (digits-- > 0) Add(u"0123456789ABCDEF"[(value >> (4 * digits)) & 0xf]);
  }
  bool Fits() {
    if (!fits_) text_[0] = 0;
    return fits_ && length_ > 0;
  }

 private:
  Char* text_;
  std::size_t size_;
  std::size_t length_ = 0;
  bool fits_ = true;
};

// The host's profile folder, from its environment, into `path`.
bool AddProfileFolder(PathText& path) {
#ifdef _WIN32
  wchar_t folder[kMaxPathSize];
  const DWORD length = GetEnvironmentVariableW(L"FARPROFILE", folder, kMaxPathSize);
  if (length == 0 || length >= kMaxPathSize) return false;
  for (DWORD i = 0; i < length; ++i) path.Add(static_cast<Char>(folder[i]));
#else
  const char* folder = std::getenv("FARPROFILE");
  if (folder == nullptr || folder[0] == '\0') return false;
  for (; *folder != '\0'; ++folder)
    path.Add(static_cast<Char>(static_cast<unsigned char>(*folder)));
#endif
  return true;
}

// The bytes free to this user on the disk of the file `path`; false when
// the system does not say.
bool FreeBytes(const Char* path, unsigned long long& bytes) {
  // The folder the database is in: the file itself may not exist yet.
  std::size_t folderLength = 0;
  for (std::size_t i = 0; path[i] != 0; ++i)
    if (path[i] == u'\\' || path[i] == u'/') folderLength = i;
  if (folderLength == 0 || folderLength >= kMaxPathSize) return false;
#ifdef _WIN32
  wchar_t folder[kMaxPathSize];
  for (std::size_t i = 0; i < folderLength; ++i) folder[i] = static_cast<wchar_t>(path[i]);
  folder[folderLength] = L'\0';
  ULARGE_INTEGER free;
  if (!GetDiskFreeSpaceExW(folder, &free, nullptr, nullptr)) return false;
  bytes = free.QuadPart;
#else
  char folder[kMaxPathSize];
  for (std::size_t i = 0; i < folderLength; ++i) folder[i] = static_cast<char>(path[i]);
  folder[folderLength] = '\0';
  struct statvfs status;
  if (statvfs(folder, &status) != 0) return false;
  bytes = static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
#endif
  return true;
}

}  // namespace

bool DatabasePath(const GUID& pluginId, Char* path, std::size_t size) {
  if (size == 0) return false;
  PathText text(path, size);
  if (!AddProfileFolder(text)) {
    path[0] = 0;
    return false;
  }
  // The host's form of the GUID: upper-case hex digits, as 8-4-4-4-12.
  text.Add(u"\\PluginsData\\");
  text.AddHex(pluginId.Data1, 8);
  text.Add(u'-');
  text.AddHex(pluginId.Data2, 4);
  text.Add(u'-');
  text.AddHex(pluginId.Data3, 4);
  text.Add(u'-');
  for (int i = 0; i < 8; ++i) {
    if (i == 2) text.Add(u'-');
    text.AddHex(pluginId.Data4[i], 2);
  }
  text.Add(u".db");
  return text.Fits();
}

SettingsStore::SettingsStore(FARAPISETTINGSCONTROL control, const GUID& pluginId,
                             const Char* database)
    : control_(control), database_(database) {
  if (control_ == nullptr) return;
  FarSettingsCreate create{sizeof create, pluginId, INVALID_HANDLE_VALUE};
  // A handle the host did not fill stays invalid.
  if (control_(INVALID_HANDLE_VALUE, SCTL_CREATE, PSL_ROAMING, &create) != 0 &&
      create.Handle != INVALID_HANDLE_VALUE && create.Handle != nullptr) {
    handle_ = create.Handle;
    open_ = true;
  }
}

SettingsStore::~SettingsStore() {
  if (IsOpen()) control_(handle_, SCTL_FREE, 0, nullptr);
}

bool SettingsStore::Read(bool& flag) {
  FarSettingsItem item = Item();
  if (control_(handle_, SCTL_GET, 0, &item) == 0) return false;
  // A stored 2 gives off, yet still returns true because a value was found.
  flag = item.Number == 1;
  return true;
}

int SettingsStore::Write(bool on) {
  unsigned long long free = 0;
  if (database_[0] != 0 && FreeBytes(database_, free) && free < kRoomForAWrite) return kDiskFull;
  FarSettingsItem item = Item();
  item.Number = on ? 1 : 0;
  return control_(handle_, SCTL_SET, 0, &item) != 0 ? 0 : -1;
}

const Char* SystemErrorText(int error, Char* text, std::size_t size) {
  if (error <= 0 || size < 2) return nullptr;
#ifdef _WIN32
  static_assert(sizeof(wchar_t) == sizeof(Char));
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(text),
      static_cast<DWORD>(size), nullptr);
  while (length > 0 && (text[length - 1] == u' ' || text[length - 1] == u'\r' ||
                        text[length - 1] == u'\n'))
    --length;
  if (length == 0) return nullptr;
  text[length] = 0;
#else
  char words[64];
  std::snprintf(words, sizeof words, "System error %d.", error);
  std::size_t i = 0;
  for (; words[i] != '\0' && i + 1 < size; ++i) text[i] = static_cast<Char>(words[i]);
  text[i] = 0;
#endif
  return text;
}

}  // namespace dentaro_far3
