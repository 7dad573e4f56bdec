// BackSpace as outdent in far2l's editor, carried out through the wide
// interface's editor commands. The rule itself is core/outdent.h.
#pragma once

#include "abi/far2l.h"

namespace dentaro_far2l {

// Outdents the cursor's line of the current editor if BackSpace has that
// meaning there. False when the editor was left untouched and is to handle
// the key itself: the cursor is elsewhere, the editor is locked, the host
// left a record unfilled or filled it with values it cannot mean, or memory
// ran out. Call only from within ProcessEditorInputW, where EditorControl
// acts on the editor the key came to.
bool OutdentCursorLine(far2l::FARAPIEDITORCONTROL control, bool copySpaces);

}  // namespace dentaro_far2l
