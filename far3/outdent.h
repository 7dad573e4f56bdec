// BackSpace as outdent in the host's editor, carried out through the
// interface-3 editor commands. The rule itself is core/outdent.h.
#pragma once

#include "abi/far3.h"

namespace dentaro_far3 {

// The answer to ProcessEditorInputW for `event`: 1 when the event is
// consumed, 0 when the editor is to handle it itself. Outdents the cursor's
// line of the current editor if the event is a BackSpace press with that
// meaning there; the editor is left untouched when the cursor is elsewhere,
// the editor is locked, the host left a record unfilled or filled it with
// values it cannot mean, or memory ran out. `control` is the host's
// EditorControl service; null leaves every event to the editor. Call only
// from within ProcessEditorInputW (the current editor).
std::intptr_t OutdentOnBackSpace(const far3::INPUT_RECORD& event, far3::FARAPIEDITORCONTROL control,
                                 bool copySpaces);

}  // namespace dentaro_far3
