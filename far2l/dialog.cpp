#include "far2l/dialog.h"

#include "core/settings_dialog.h"

namespace dentaro_far2l {
namespace {

using namespace far2l;

int ItemType(dentaro::DialogItemKind kind) {
  switch (kind) {
    case dentaro::DialogItemKind::Frame: return DI_DOUBLEBOX;
    case dentaro::DialogItemKind::CheckBox: return DI_CHECKBOX;
    case dentaro::DialogItemKind::Separator: return DI_TEXT;
    case dentaro::DialogItemKind::Button: return DI_BUTTON;
  }
  return DI_TEXT;
}

// The item zeroed, then filled: far2l takes the whole of Param as the
// item's initial state.
FarDialogItem Item(const dentaro::DialogItemPlace& place, const wchar_t* text) {
  FarDialogItem item{};
  item.Type = ItemType(place.kind);
  item.X1 = place.x1;
  item.Y1 = place.y1;
  item.X2 = place.x2;
  item.Y2 = place.y2;
  if (place.kind == dentaro::DialogItemKind::Separator) item.Flags |= DIF_SEPARATOR;
  if (place.centred) item.Flags |= DIF_CENTERGROUP;
  item.PtrData = text != nullptr ? text : L"";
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

  // far2l gives INVALID_HANDLE_VALUE (-1) for a dialog it could not make.
  bool IsOpen() const {
    return handle_ != nullptr && handle_ != reinterpret_cast<HANDLE>(-1);
  }
  HANDLE Get() const { return handle_; }

 private:
  FARAPIDIALOGFREE free_;
  HANDLE handle_;
};

}  // namespace

bool ShowSettingsDialog(const PluginStartupInfo& host, const DialogTexts& texts,
                        bool* checked) {
  if (host.DialogInit == nullptr || host.DialogRun == nullptr ||
      host.DialogFree == nullptr || host.SendDlgMessage == nullptr)
    return false;

  // Laid out as the host lays out its own dialogs.
  const dentaro::DialogLayout& layout = dentaro::kHostDialogLayout;
  const wchar_t* const textOf[dentaro::kDialogItemCount] = {
      texts.title, texts.checkBox, nullptr, texts.ok, texts.cancel};
  FarDialogItem items[dentaro::kDialogItemCount];
  for (int i = 0; i < dentaro::kDialogItemCount; ++i)
    items[i] = Item(layout.items[i], textOf[i]);
  items[dentaro::kCheckBoxItem].Focus = 1;
  items[dentaro::kCheckBoxItem].Param.Selected = *checked ? BSTATE_CHECKED : BSTATE_UNCHECKED;
  items[dentaro::kAcceptItem].DefaultButton = 1;

  // A null window procedure would be far2l's default one too.
  DialogHandle dialog(host.DialogFree,
                      host.DialogInit(host.ModuleNumber, -1, -1, layout.width, layout.height,
                                      kHelpTopic, items, dentaro::kDialogItemCount, 0, 0,
                                      host.DefDlgProc, 0));
  if (!dialog.IsOpen()) return false;
  if (host.DialogRun(dialog.Get()) != dentaro::kAcceptItem) return false;
  // The host keeps the items' states to itself: ask before the dialog is freed.
  *checked = host.SendDlgMessage(dialog.Get(), DM_GETCHECK, dentaro::kCheckBoxItem, 0) !=
             BSTATE_UNCHECKED;
  return true;
}

}  // namespace dentaro_far2l
