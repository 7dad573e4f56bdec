/*
 * Opens the host's settings store for one plugin, gets or sets a single number in it, and frees
 * the handle on destruction. Read and Write use the handle without testing it, so call them only
 * when IsOpen is true.
 */
#include "far3/settings.h"

namespace dentaro_far3 {
namespace {

using namespace far3;

constexpr Char kValueName[] = u"CopySpaces";

// Read and Write both start from this record, so they address the same value.
FarSettingsItem Item() {
  FarSettingsItem item{};
  item.StructSize = sizeof item;
  item.Root = FSSF_ROOT;
  item.Name = kValueName;
  item.Type = FST_QWORD;
  return item;
}

}  // namespace

SettingsStore::SettingsStore(FARAPISETTINGSCONTROL control, const GUID& pluginId)
    : control_(control) {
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
  FarSettingsItem item = Item();
  item.Number = on ? 1 : 0;
  return control_(handle_, SCTL_SET, 0, &item) != 0 ? 0 : -1;
}

}  // namespace dentaro_far3
