// The settings dialog's layout, free of any host: one check box for
// CopySpaces in a double frame bearing the title, a separator, and the
// accept and cancel buttons. Each binding turns these items into its host's
// dialog records; the item order is the same everywhere, so that the index
// the host returns for the closing item means the same in every binding.
#pragma once

#include "core/messages.h"

namespace dentaro {

enum class DialogItemKind { Frame, CheckBox, Separator, Button };

// One item. Coordinates count from the dialog's top left corner, columns
// across and rows down, both from 0; X2 and Y2 are inclusive.
struct DialogItemPlace {
  DialogItemKind kind;
  int x1, y1, x2, y2;
  // The host lays the item out with the other centred items on its row
  // (the buttons); x1 and x2 are then left to the host.
  bool centred;
  // The item's text; the separator has none (-1).
  int message;
};

struct DialogLayout {
  int width, height;
  DialogItemPlace items[5];
};

constexpr int kDialogItemCount = 5;
constexpr int kCheckBoxItem = 1;
constexpr int kAcceptItem = 3;

// The dialog as the interface-1.70 module has always shown it: 50 by 7, the
// buttons side by side at fixed columns at the left of their row.
constexpr DialogLayout kFixedDialogLayout = {
    50, 7,
    {{DialogItemKind::Frame, 3, 1, 46, 5, false, MsgTitle},
     {DialogItemKind::CheckBox, 4, 2, 45, 2, false, MsgCopySpaces},
     {DialogItemKind::Separator, -1, 3, 0, 0, false, -1},
     {DialogItemKind::Button, 4, 4, 14, 4, false, MsgOk},
     {DialogItemKind::Button, 16, 4, 26, 4, false, MsgCancel}}};

// The dialog laid out as the Unicode hosts lay out their own: 50 by 7, a
// margin of one column inside the frame, the buttons centred on their row
// below the separator.
constexpr DialogLayout kHostDialogLayout = {
    50, 7,
    {{DialogItemKind::Frame, 3, 1, 46, 5, false, MsgTitle},
     {DialogItemKind::CheckBox, 5, 2, 44, 2, false, MsgCopySpaces},
     {DialogItemKind::Separator, -1, 3, 0, 0, false, -1},
     {DialogItemKind::Button, 0, 4, 0, 4, true, MsgOk},
     {DialogItemKind::Button, 0, 4, 0, 4, true, MsgCancel}}};

static_assert(kFixedDialogLayout.items[kCheckBoxItem].kind == DialogItemKind::CheckBox &&
              kHostDialogLayout.items[kCheckBoxItem].kind == DialogItemKind::CheckBox &&
              kFixedDialogLayout.items[kAcceptItem].message == MsgOk &&
              kHostDialogLayout.items[kAcceptItem].message == MsgOk);

}  // namespace dentaro
