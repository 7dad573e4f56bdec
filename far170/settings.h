// The stored CopySpaces setting: value "CopySpaces" in the key
// HKEY_CURRENT_USER\<keyPath>, a REG_SZ of the one byte "1" or "0".
//
// `keyPath` is a NUL-terminated path below HKEY_CURRENT_USER; an empty one
// means there is no settings key, and nothing is read or stored. `copySpaces`
// is the flag the caller keeps: these two functions are the only ones that
// write it.
#pragma once

#include <cstdint>

namespace dentaro_far170 {

// Sets `copySpaces` to -1 or 0 from the stored value, or stores the default
// "0" (leaving the flag as it is) when there is none that can be read.
void LoadSettings(const char* keyPath, std::int32_t& copySpaces);

// Sets `copySpaces` to `state` (unchanged, any nonzero value meaning on) and
// stores it, provided the key can be opened; otherwise changes nothing.
void SaveSettings(const char* keyPath, std::int32_t state, std::int32_t& copySpaces);

}  // namespace dentaro_far170
