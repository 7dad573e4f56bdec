#include "far3/dialog.h"

namespace dentaro3 {
namespace {

using namespace far3;

constexpr std::size_t kItemCount = 5;
constexpr std::intptr_t kCheckBox = 1;
constexpr std::intptr_t kAcceptButton = 3;

FarDialogItem Item(FARDIALOGITEMTYPES type, std::intptr_t x1, std::intptr_t y1,
                   std::intptr_t x2, std::intptr_t y2, FARDIALOGITEMFLAGS flags,
                   const wchar_t* text) {
  FarDialogItem item{};
  item.Type = type;
  item.X1 = x1;
  item.Y1 = y1;
  item.X2 = x2;
  item.Y2 = y2;
  item.Flags = flags;
  item.Data = text != nullptr ? text : L"";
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

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  FARAPIDIALOGFREE free_;
  HANDLE handle_;
};

}  // namespace

bool RunSettingsDialog(const PluginStartupInfo& host, const GUID& pluginId,
                       const GUID& dialogId, const DialogTexts& texts,
                       bool* checked) {
  if (host.DialogInit == nullptr || host.DialogRun == nullptr ||
      host.DialogFree == nullptr || host.SendDlgMessage == nullptr ||
      host.DefDlgProc == nullptr)
    return false;

  // Laid out as a 50 by 7 dialog, centred: the double frame with the title,
  // the check box, a separator, and the two buttons side by side at the left.
  FarDialogItem items[kItemCount] = {
      Item(DI_DOUBLEBOX, 3, 1, 46, 5, DIF_NONE, texts.title),
      Item(DI_CHECKBOX, 4, 2, 45, 2, DIF_FOCUS, texts.checkBox),
      Item(DI_TEXT, -1, 3, 0, 0, DIF_SEPARATOR, nullptr),
      Item(DI_BUTTON, 4, 4, 14, 4, DIF_DEFAULTBUTTON, texts.ok),
      Item(DI_BUTTON, 16, 4, 26, 4, DIF_NONE, texts.cancel),
  };
  items[kCheckBox].Selected = *checked ? BSTATE_CHECKED : BSTATE_UNCHECKED;

  DialogHandle dialog(host.DialogFree,
                      host.DialogInit(&pluginId, &dialogId, -1, -1, 50, 7,
                                      L"Settings", items, kItemCount, 0,
                                      FDLG_NONE, host.DefDlgProc, nullptr));
  if (!dialog.IsOpen()) return false;
  if (host.DialogRun(dialog.Get()) != kAcceptButton) return false;
  // The host keeps the items' states to itself: ask before the dialog is freed.
  *checked = host.SendDlgMessage(dialog.Get(), DM_GETCHECK, kCheckBox, nullptr) !=
             BSTATE_UNCHECKED;
  return true;
}

}  // namespace dentaro3
