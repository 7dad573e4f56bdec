// The interface-3 host as the binding contract (core/binding.h) sees it: its
// editor commands, dialog services, settings service and message service,
// each in a line or two.
#pragma once

#include "abi/far3.h"
#include "core/binding.h"
#include "far3/settings.h"

namespace dentaro_far3 {

// The module's identities, made once. Never change them: the host keeps the
// module's settings under kPluginGuid, and a user's macros and help links
// name the menu item, the dialog and the message by theirs.
constexpr far3::GUID kPluginGuid = {
    0x68a2a583, 0x339f, 0x4c25, {0xa6, 0xa6, 0x71, 0x67, 0x39, 0xa1, 0x0c, 0x6a}};
constexpr far3::GUID kConfigMenuGuid = {
    0xa139313d, 0xf23b, 0x4f67, {0x88, 0x1f, 0x25, 0x89, 0xd4, 0x77, 0x43, 0xe6}};
constexpr far3::GUID kEditorMenuGuid = {
    0xa95692d7, 0xb222, 0x4468, {0x84, 0x11, 0x0f, 0x97, 0xf1, 0x5a, 0x2a, 0x4a}};
constexpr far3::GUID kDialogGuid = {
    0xb1bf70ba, 0x2671, 0x41be, {0xa3, 0xbe, 0x59, 0x6e, 0x6c, 0x43, 0x6c, 0x7e}};
constexpr far3::GUID kWarningGuid = {
    0x9720423c, 0xf88c, 0x41d5, {0xa5, 0x25, 0x6a, 0x5e, 0xce, 0xb3, 0x14, 0x48}};

// The oldest host whose records match far3.h: every field and constant the
// module uses has had its place and value since build 2831; later builds
// only grew records at their end, which the module reads and writes only as
// far as the host says a record reaches. 2927 is the build the host's own
// documentation requires in its example.
constexpr far3::VersionInfo kMinFarVersion = {3, 0, 0, 2927, far3::VS_RELEASE};

// Some of these names are the system's macros on Windows, so they are named
// unqualified.
namespace pins {
using namespace far3;
static_assert(dentaro::SameKeyValues(KEY_EVENT, FARMACRO_KEY_EVENT, VK_BACK,
                                     LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED,
                                     LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED) &&
              dentaro::SameDialogValues(DI_DOUBLEBOX, DI_CHECKBOX, DI_TEXT, DI_BUTTON,
                                        DIF_SEPARATOR, DIF_CENTERGROUP, DM_GETCHECK) &&
              dentaro::SameEditorValues(BTYPE_STREAM, BTYPE_COLUMN, EOPT_DELREMOVESBLOCKS,
                                        EOPT_CURSORBEYONDEOL));
}  // namespace pins

class Host {
 public:
  using Unit = far3::Char;
  using Flag = bool;
  static constexpr Unit kTitle[] = u"Dentaro";
  static constexpr Unit kHelpTopic[] = u"Settings";
  static constexpr dentaro::KeyRule kKeys = dentaro::kKeyRules[dentaro::kFar3Keys];
  // A line set with a null end takes the editor's default one where it had
  // none (a last line).
  static constexpr bool kNeedsLineEnd = true;
  // The value then stands in the host's settings editor, for the user to see.
  static constexpr bool kStoresTheDefault = true;
  // Laid out as the host lays out its own dialogs.
  static constexpr const dentaro::DialogLayout& kLayout = dentaro::kHostDialogLayout;

  // `info` is the startup record as SetStartupInfoW took it (all zero
  // before); `database` the settings database's path, empty when unknown.
  Host(const far3::PluginStartupInfo& info, const Unit* database)
      : info_(info), database_(database) {}

  // ---- The editor: the current one, the only one within ProcessEditorInputW.
  bool ServesEditor() const { return info_.EditorControl != nullptr; }

  bool ReadInfo(dentaro::EditorState& state) {
    far3::EditorInfo info{};
    info.StructSize = sizeof info;
    info.CurLine = info.CurPos = info.CurTabPos = -1;
    if (Control(far3::ECTL_GETINFO, &info) == 0) return false;
    state.cursor = {info.CurLine, info.CurPos, info.CurTabPos};
    state.locked = (info.CurState & far3::ECSTATE_LOCKED) != 0;
    dentaro::ReadBlockAndOptions(info, state);
    return true;
  }

  // One record serves every line; what a call must fill is reset before it.
  dentaro::HostLine<Unit> ReadLine(std::intptr_t number) {
    line_ = {sizeof line_, number, -1, nullptr, nullptr, 0, 0};
    if (Control(far3::ECTL_GETSTRING, &line_) == 0) return {{nullptr, 0}, nullptr};
    return {{line_.StringText, line_.StringLength}, line_.StringEOL};
  }

  std::intptr_t Column(std::intptr_t line, std::intptr_t index) {
    far3::EditorConvertPos convert{sizeof convert, line, index, -1};
    return Control(far3::ECTL_REALTOTAB, &convert) != 0 ? convert.DestPos : -1;
  }

  void SetCursorLine(outdent::TextView<Unit> text, const Unit* end) {
    far3::EditorSetString set{sizeof set, -1, text.length, text.data, end};
    Control(far3::ECTL_SETSTRING, &set);
  }

  void MoveToColumn(std::intptr_t column) {
    far3::EditorSetPosition position{sizeof position, -1, -1, column, -1, -1, -1};
    Control(far3::ECTL_SETPOSITION, &position);
  }

  void MarkUndo(dentaro::UndoMark mark) {
    far3::EditorUndoRedo undo{sizeof undo, mark == dentaro::UndoMark::Begin ? far3::EUR_BEGIN
                                                                            : far3::EUR_END};
    Control(far3::ECTL_UNDOREDO, &undo);
  }

  void Redraw() { Control(far3::ECTL_REDRAW, nullptr); }

  // ---- The dialog.
  using DialogItem = far3::FarDialogItem;

  bool OffersDialogs() const {
    return info_.DialogInit != nullptr && info_.DialogRun != nullptr &&
           info_.DialogFree != nullptr && info_.SendDlgMessage != nullptr &&
           info_.DefDlgProc != nullptr;
  }

  // Valid until the user switches the host's language.
  const Unit* MessageText(int number) {
    return info_.GetMsg != nullptr ? info_.GetMsg(&kPluginGuid, number) : nullptr;
  }

  static void SetItemText(DialogItem& item, const Unit* text) { item.Data = text; }
  static void Focus(DialogItem& item) { item.Flags |= far3::DIF_FOCUS; }
  static void MakeDefault(DialogItem& item) { item.Flags |= far3::DIF_DEFAULTBUTTON; }
  static void Check(DialogItem& item, Flag on) {
    item.Selected = on ? far3::BSTATE_CHECKED : far3::BSTATE_UNCHECKED;
  }

  bool RunDialog(DialogItem (&items)[dentaro::kDialogItemCount], Flag& state) {
    return dentaro::RunOpenedDialog(
        info_, info_.DialogInit(&kPluginGuid, &kDialogGuid, -1, -1, kLayout.width,
                                kLayout.height, kHelpTopic, items, dentaro::kDialogItemCount,
                                0, far3::FDLG_NONE, info_.DefDlgProc, nullptr),
        state);
  }

  // ---- The store: the host's settings service; and the message service.
  SettingsStore OpenStore() {
    return SettingsStore(info_.SettingsControl, kPluginGuid, database_);
  }

  // The settings database's file, which the user finds in the profile.
  const Unit* Place() { return database_[0] != 0 ? database_ : nullptr; }

  // The host names no reason; the store's own check gives a full disk.
  static dentaro::Reason ReasonOf(int error) {
    return error == kDiskFull ? dentaro::Reason::NoSpace : dentaro::Reason::Unnamed;
  }

  const Unit* Detail(int error) {
    return SystemErrorText(error, detail_, sizeof detail_ / sizeof *detail_);
  }

  void Tell(const Unit* const* lines, int count) {
    if (info_.Message != nullptr)
      info_.Message(&kPluginGuid, &kWarningGuid, far3::FMSG_WARNING, nullptr, lines, count, 1);
  }

 private:
  std::intptr_t Control(far3::EDITOR_CONTROL_COMMANDS command, void* param) {
    return info_.EditorControl(far3::CURRENT_EDITOR, command, 0, param);
  }

  const far3::PluginStartupInfo& info_;
  const Unit* database_;
  far3::EditorGetString line_{};
  Unit detail_[512];
};

static_assert(dentaro::HostAdapter<Host>);

}  // namespace dentaro_far3
