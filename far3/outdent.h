// BackSpace as outdent in the host's editor, carried out through the
// interface-3 editor commands. The rule itself is outdent/core.h.
#pragma once

#include "abi/far3.h"

namespace dentaro3 {

// Outdents the cursor's line of the current editor if BackSpace has that
// meaning there. False when the editor was left untouched and is to handle
// the key itself: the cursor is elsewhere, the editor is locked, the host
// left a record unfilled or filled it with values it cannot mean, or memory
// ran out. Call only from within ProcessEditorInputW (the current editor).
bool OutdentCursorLine(far3::FARAPIEDITORCONTROL control, bool copySpaces);

}  // namespace dentaro3
