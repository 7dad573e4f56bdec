#include "far2l/dialog.h"

namespace dentaro_far2l {
namespace {

using namespace far2l;

constexpr unsigned kItemCount = 5;
constexpr int kCheckBox = 1;
constexpr int kAcceptButton = 3;
constexpr int kWidth = 50;
constexpr int kHeight = 7;

FarDialogItem Item(int type, int x1, int y1, int x2, int y2, DWORD flags,
                   const wchar_t* text) {
  FarDialogItem item{};
  item.Type = type;
  item.X1 = x1;
  item.Y1 = y1;
  item.X2 = x2;
  item.Y2 = y2;
  item.Flags = flags;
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

bool RunSettingsDialog(const PluginStartupInfo& host, const DialogTexts& texts,
                       bool* checked) {
  if (host.DialogInit == nullptr || host.DialogRun == nullptr ||
      host.DialogFree == nullptr || host.SendDlgMessage == nullptr)
    return false;

  // A 50 by 7 dialog, centred: the double frame with the title, inside it a
  // margin, the check box, a separator, and OK and Cancel centred on one line.
  FarDialogItem items[kItemCount] = {
      Item(DI_DOUBLEBOX, 3, 1, kWidth - 4, kHeight - 2, DIF_NONE, texts.title),
      Item(DI_CHECKBOX, 5, 2, kWidth - 6, 2, DIF_NONE, texts.checkBox),
      Item(DI_TEXT, -1, 3, 0, 3, DIF_SEPARATOR, nullptr),
      Item(DI_BUTTON, 0, 4, 0, 4, DIF_CENTERGROUP, texts.ok),
      Item(DI_BUTTON, 0, 4, 0, 4, DIF_CENTERGROUP, texts.cancel),
  };
  // The host takes the whole of Param as the initial state: the item is
  // zeroed, then only Selected set.
  items[kCheckBox].Param.Selected = *checked ? BSTATE_CHECKED : BSTATE_UNCHECKED;
  items[kCheckBox].Focus = 1;
  items[kAcceptButton].DefaultButton = 1;

  DialogHandle dialog(host.DialogFree,
                      host.DialogInit(host.ModuleNumber, -1, -1, kWidth, kHeight, kHelpTopic,
                                      items, kItemCount, 0, 0, host.DefDlgProc, 0));
  if (!dialog.IsOpen()) return false;
  if (host.DialogRun(dialog.Get()) != kAcceptButton) return false;
  // The host keeps the items' states to itself: ask before the dialog is freed.
  *checked = host.SendDlgMessage(dialog.Get(), DM_GETCHECK, kCheckBox, 0) != BSTATE_UNCHECKED;
  return true;
}

}  // namespace dentaro_far2l
