// BackSpace as outdent in far2l's editor, carried out through the wide
// interface's editor commands. The rule itself is core/outdent.h.
#pragma once

#include "abi/far2l.h"

namespace dentaro_far2l {

// The answer to ProcessEditorInputW for `event`: 1 when the event is
// consumed, 0 when the editor is to handle it itself. Outdents the cursor's
// line of the current editor if the event is a BackSpace press (virtual key
// 8 without Ctrl or Alt) with that meaning there; the editor is left
// untouched when the cursor is elsewhere, the editor is locked, the host
// left a record unfilled or filled it with values it cannot mean, or memory
// ran out. Releases and far2l's idle records are never BackSpace. `control`
// is far2l's EditorControl service; null leaves every event to the editor.
// Call only from within ProcessEditorInputW, where EditorControl acts on
// the editor the key came to.
// A BackSpace press as far2l's front ends and macros send it, Ctrl and Alt
// not held: the key the module acts on.
bool IsBackSpacePress(const far2l::INPUT_RECORD& event);

int OutdentOnBackSpace(const far2l::INPUT_RECORD& event, far2l::FARAPIEDITORCONTROL control,
                       bool copySpaces);

}  // namespace dentaro_far2l
