// BackSpace as outdent in the editor of host interface 1.70: which events
// are BackSpace, and the editor commands that carry out the plan of
// core/outdent.h.
#pragma once

#include "abi/far170.h"

namespace dentaro_far170 {

// The answer to ProcessEditorInput for `event`: 1 when the event is consumed,
// 0 when the editor is to handle it itself. `control` is the host's
// EditorControl service; null (a host record that did not reach it) leaves
// every press to the editor. `copySpaces` is the setting at this event.
int OutdentOnBackSpace(const INPUT_RECORD& event, FARAPIEDITORCONTROL control,
                       bool copySpaces);

}  // namespace dentaro_far170
