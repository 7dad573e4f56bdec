#include "far170/dialog.h"

#include <cstring>

#include "core/messages.h"

namespace dentaro {
namespace {

constexpr int kItemCount = 5;
constexpr int kCheckBox = 1;
constexpr int kAcceptButton = 3;

// Copies a message text into an item, cut so that a NUL always follows it.
void SetItemText(FarDialogItem& item, const DialogServices& host, int messageNumber) {
  const char* text = host.MessageText(messageNumber);
  if (text == nullptr) return;
  std::size_t length = std::strlen(text);
  if (length > sizeof item.Data - 1) length = sizeof item.Data - 1;
  std::memcpy(item.Data, text, length);
}

void SetItem(FarDialogItem& item, int type, int x1, int y1, int x2, int y2) {
  item.Type = type;
  item.X1 = x1;
  item.Y1 = y1;
  item.X2 = x2;
  item.Y2 = y2;
}

}  // namespace

bool ShowSettingsDialog(const DialogServices& host, std::int32_t copySpaces,
                        std::int32_t& state) {
  FarDialogItem items[kItemCount];
  std::memset(items, 0, sizeof items);

  SetItem(items[0], DI_DOUBLEBOX, 3, 1, 46, 5);
  SetItemText(items[0], host, MsgTitle);

  SetItem(items[kCheckBox], DI_CHECKBOX, 4, 2, 45, 2);
  items[kCheckBox].Focus = 1;
  items[kCheckBox].Selected = copySpaces;
  SetItemText(items[kCheckBox], host, MsgCopySpaces);

  SetItem(items[2], DI_TEXT, -1, 3, 0, 0);
  items[2].Flags = DIF_SEPARATOR;

  SetItem(items[kAcceptButton], DI_BUTTON, 4, 4, 14, 4);
  items[kAcceptButton].DefaultButton = -1;
  SetItemText(items[kAcceptButton], host, MsgOk);

  SetItem(items[4], DI_BUTTON, 16, 4, 26, 4);
  SetItemText(items[4], host, MsgCancel);

  const int closedBy = host.Dialog(host.ModuleNumber, -1, -1, 50, 7, "Settings",
                                   items, kItemCount);
  if (closedBy != kAcceptButton) return false;
  state = items[kCheckBox].Selected;
  return true;
}

}  // namespace dentaro
