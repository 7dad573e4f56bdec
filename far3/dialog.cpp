/*
 * Fills an item record for each place in the core's layout table, opens a dialog from those
 * records with the host's services, runs it and reads the check box back. Item joins a place with
 * its text, and DialogHandle owns what DialogInit returned, so the early returns after it need no
 * clean-up of their own. The caller's flag sets the box at the start and is written only once the
 * dialog was accepted.
 */
#include "far3/dialog.h"

#include "core/settings_dialog.h"

namespace dentaro_far3 {
namespace {

using namespace far3;

FARDIALOGITEMTYPES ItemType(dentaro::DialogItemKind kind) {
  switch (kind) {
    case dentaro::DialogItemKind::Frame: return DI_DOUBLEBOX;
    case dentaro::DialogItemKind::CheckBox: return DI_CHECKBOX;
    case dentaro::DialogItemKind::Separator: return DI_TEXT;
    case dentaro::DialogItemKind::Button: return DI_BUTTON;
  }
  return DI_TEXT;
}

FarDialogItem Item(const dentaro::DialogItemPlace& place, const Char* text) {
  FarDialogItem item{};
  item.Type = ItemType(place.kind);
  item.X1 = place.x1;
  item.Y1 = place.y1;
  item.X2 = place.x2;
  item.Y2 = place.y2;
  if (place.kind == dentaro::DialogItemKind::Separator) item.Flags |= DIF_SEPARATOR;
  if (place.centred) item.Flags |= DIF_CENTERGROUP;
  // A null text, as the third item has, becomes an empty string, so Data is never null.
  item.Data = text != nullptr ? text : u"";
  return item;
}

// Frees the dialog on every way out.
class DialogHandle {
 public:
  DialogHandle(FARAPIDIALOGFREE free, HANDLE handle) : free_(free), handle_(handle) {}
  ~DialogHandle() {
    if (IsOpen()) free_(handle_);
  }
  DialogHandle(const DialogHandle&) = delete;
  DialogHandle& operator=(const DialogHandle&) = delete;

  // Null and INVALID_HANDLE_VALUE both count as a failed DialogInit; such a handle is neither run
  // nor freed.
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  FARAPIDIALOGFREE free_;
  HANDLE handle_;
};

}  // namespace

bool ShowSettingsDialog(const PluginStartupInfo& host, const GUID& pluginId,
                       const GUID& dialogId, const DialogTexts& texts,
                       bool* checked) {
  if (host.DialogInit == nullptr || host.DialogRun == nullptr ||
      host.DialogFree == nullptr || host.SendDlgMessage == nullptr ||
      host.DefDlgProc == nullptr)
    return false;

  // Laid out as the host lays out its own dialogs.
  const dentaro::DialogLayout& layout = dentaro::kHostDialogLayout;
  // Texts pair with layout.items by index, so both must keep the same order.
  const Char* const textOf[dentaro::kDialogItemCount] = {
      texts.title, texts.checkBox, nullptr, texts.ok, texts.cancel};
  FarDialogItem items[dentaro::kDialogItemCount];
  for (int i = 0; i < dentaro::kDialogItemCount; ++i)
    items[i] = Item(layout.items[i], textOf[i]);
  items[dentaro::kCheckBoxItem].Flags |= DIF_FOCUS;
  items[dentaro::kCheckBoxItem].Selected = *checked ? BSTATE_CHECKED : BSTATE_UNCHECKED;
  items[dentaro::kAcceptItem].Flags |= DIF_DEFAULTBUTTON;

  // Declared after items, so the dialog is freed while the item array still exists.
  DialogHandle dialog(host.DialogFree,
                      host.DialogInit(&pluginId, &dialogId, -1, -1, layout.width,
                                      layout.height, u"Settings", items,
                                      dentaro::kDialogItemCount, 0,
                                      FDLG_NONE, host.DefDlgProc, nullptr));
  if (!dialog.IsOpen()) return false;
  // DialogRun answers with the index of the item that closed the dialog; any other than the accept
  // button's, such as Cancel's, leaves the caller's flag alone.
  if (host.DialogRun(dialog.Get()) != dentaro::kAcceptItem) return false;
  // The host keeps the items' states to itself: ask before the dialog is freed.
  *checked = host.SendDlgMessage(dialog.Get(), DM_GETCHECK, dentaro::kCheckBoxItem, nullptr) !=
             BSTATE_UNCHECKED;
  return true;
}

}  // namespace dentaro_far3
