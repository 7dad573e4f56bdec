/*
 * Turns the fixed layout into the host's item records, runs the dialog in one call and reads the
 * check box back from the same array. Array order is layout order, so the index the host returns
 * can be compared with kAcceptItem.
 */
#include "far170/dialog.h"

#include <cstring>

#include "core/settings_dialog.h"

namespace dentaro_far170 {

using namespace dentaro;  // the core's shared pieces

namespace {

// Copies a message text into an item, cut so that a NUL always follows it.
void SetItemText(FarDialogItem& item, const DialogServices& host, int messageNumber) {
  // The separator carries -1: there is no text to ask the host for.
  if (messageNumber < 0) return;
  const char* text = host.MessageText(messageNumber);
  if (text == nullptr) return;
  std::size_t length = std::strlen(text);
  if (length > sizeof item.Data - 1) length = sizeof item.Data - 1;
  std::memcpy(item.Data, text, length);
}

int ItemType(DialogItemKind kind) {
  switch (kind) {
    case DialogItemKind::Frame: return DI_DOUBLEBOX;
    case DialogItemKind::CheckBox: return DI_CHECKBOX;
    case DialogItemKind::Separator: return DI_TEXT;
    case DialogItemKind::Button: return DI_BUTTON;
  }
  return DI_TEXT;
}

}  // namespace

bool ShowSettingsDialog(const DialogServices& host, std::int32_t copySpaces,
                        std::int32_t& state) {
  // This host's dialogs have no centred button groups: the fixed layout.
  const DialogLayout& layout = kFixedDialogLayout;
  FarDialogItem items[kDialogItemCount];
  // SetItemText writes no NUL and skips items without a text, so terminators and empty texts come
  // from this clearing, as do the flags not set below.
  std::memset(items, 0, sizeof items);
  for (int i = 0; i < kDialogItemCount; ++i) {
    const DialogItemPlace& place = layout.items[i];
    FarDialogItem& item = items[i];
    item.Type = ItemType(place.kind);
    item.X1 = place.x1;
    item.Y1 = place.y1;
    item.X2 = place.x2;
    item.Y2 = place.y2;
    if (place.kind == DialogItemKind::Separator) item.Flags = DIF_SEPARATOR;
    SetItemText(item, host, place.message);
  }
  items[kCheckBoxItem].Focus = 1;
  items[kCheckBoxItem].Selected = copySpaces;
  items[kAcceptItem].DefaultButton = -1;

  const int closedBy = host.Dialog(host.ModuleNumber, -1, -1, layout.width, layout.height,
                                   "Settings", items, kDialogItemCount);
  // Cancel is item 4; that, or any other result but 3, leaves `state` as the caller had it.
  if (closedBy != kAcceptItem) return false;
  state = items[kCheckBoxItem].Selected;
  return true;
}

}  // namespace dentaro_far170
