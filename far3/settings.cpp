#include "far3/settings.h"

namespace dentaro_far3 {
namespace {

using namespace far3;

constexpr Char kValueName[] = u"CopySpaces";

// The module's settings, opened for one operation and freed on every way
// out of it.
class SettingsHandle {
 public:
  SettingsHandle(FARAPISETTINGSCONTROL control, const GUID& pluginId)
      : control_(control) {
    if (control_ == nullptr) return;
    FarSettingsCreate create{sizeof create, pluginId, INVALID_HANDLE_VALUE};
    // A handle the host did not fill stays invalid.
    if (control_(INVALID_HANDLE_VALUE, SCTL_CREATE, PSL_ROAMING, &create) != 0 &&
        create.Handle != INVALID_HANDLE_VALUE && create.Handle != nullptr)
      handle_ = create.Handle;
  }
  ~SettingsHandle() {
    if (IsOpen()) control_(handle_, SCTL_FREE, 0, nullptr);
  }
  SettingsHandle(const SettingsHandle&) = delete;
  SettingsHandle& operator=(const SettingsHandle&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  // Reads the value as a number; false when there is none to read.
  bool GetNumber(std::uint64_t& number) {
    FarSettingsItem item = Item(FST_QWORD);
    if (control_(handle_, SCTL_GET, 0, &item) == 0) return false;
    number = item.Number;
    return true;
  }

  void SetNumber(std::uint64_t number) {
    FarSettingsItem item = Item(FST_QWORD);
    item.Number = number;
    control_(handle_, SCTL_SET, 0, &item);
  }

 private:
  static FarSettingsItem Item(FARSETTINGSTYPES type) {
    FarSettingsItem item{};
    item.StructSize = sizeof item;
    item.Root = FSSF_ROOT;
    item.Name = kValueName;
    item.Type = type;
    return item;
  }

  FARAPISETTINGSCONTROL control_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

bool LoadSettings(FARAPISETTINGSCONTROL control, const GUID& pluginId,
                    bool flag) {
  SettingsHandle settings(control, pluginId);
  if (!settings.IsOpen()) return flag;
  // The host reads a value stored with another type as its store (SQLite)
  // converts it: a text or binary data as the decimal number it starts with
  // (the text "1" is on, "abc" reads as 0), so such a value is read and
  // never replaced.
  std::uint64_t number = 0;
  if (settings.GetNumber(number)) return number == 1;
  settings.SetNumber(0);
  return flag;
}

bool SaveSettings(FARAPISETTINGSCONTROL control, const GUID& pluginId,
                    bool state, bool flag) {
  SettingsHandle settings(control, pluginId);
  if (!settings.IsOpen()) return flag;
  settings.SetNumber(state ? 1 : 0);
  return state;
}

}  // namespace dentaro_far3
