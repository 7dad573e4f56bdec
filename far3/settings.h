// The stored CopySpaces setting, in the host's own settings store under the
// module's GUID: value "CopySpaces", a number, 1 on and 0 off.
#pragma once

#include "abi/far3.h"

namespace dentaro_far3 {

// The flag as start-up leaves it, given the flag as it is: on only for a
// stored value that reads as the number 1; the host reads a text or binary
// data as the decimal number it starts with (so the text "1" is on and
// "abc" off), and such a value is never replaced. When there is no value
// that can be read, 0 is stored and `flag` is kept. When the
// store cannot be opened (`control` null included), nothing is read or
// written and `flag` is kept.
bool LoadSettings(far3::FARAPISETTINGSCONTROL control, const far3::GUID& pluginId,
                    bool flag);

// The flag after the dialog was accepted with the check box at `state`:
// `state`, stored as 1 or 0. When the store cannot be opened nothing is
// stored and `flag` is kept.
bool SaveSettings(far3::FARAPISETTINGSCONTROL control, const far3::GUID& pluginId,
                    bool state, bool flag);

}  // namespace dentaro_far3
