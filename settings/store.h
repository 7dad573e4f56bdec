// The stored CopySpaces setting: value "CopySpaces" in the key
// HKEY_CURRENT_USER\<SettingsKeyPath>, a REG_SZ of the one byte "1" or "0".
#pragma once

#include <cstdint>

namespace dentaro {

// Sets CopySpaces from the stored value, or stores the default "0" when
// there is none that can be read.
void LoadSettings();

// Sets CopySpaces to `state` (unchanged, any nonzero value meaning on) and
// stores it, provided the key can be opened.
void SaveSettings(std::int32_t state);

}  // namespace dentaro
