// The host of interface 1.70 as the binding contract (core/binding.h) sees
// it: its editor commands, its one-call dialog and message services, and the
// registry key the setting is kept in (far170/settings.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "abi/far170.h"
#include "core/binding.h"
#include "far170/settings.h"

namespace dentaro_far170 {

static_assert(dentaro::SameKeyValues(KEY_EVENT) &&
              dentaro::SameDialogValues(DI_DOUBLEBOX, DI_CHECKBOX, DI_TEXT, DI_BUTTON,
                                        DIF_SEPARATOR) &&
              dentaro::SameEditorValues(BTYPE_STREAM, BTYPE_COLUMN, EOPT_DELREMOVESBLOCKS,
                                        EOPT_CURSORBEYONDEOL));

// No minimum host version: the module exports no GetMinFarVersion, and every
// host of interface 1.70 offers what it calls (a record too short for that is
// told of, core/binding.h's HostRecord).

class Host {
 public:
  using Unit = char;
  static constexpr Unit kTitle[] = "Dentaro";
  static constexpr Unit kHelpTopic[] = "Settings";
  // The check box's state as the host gave it, kept unchanged: the dialog
  // shows it so the next time.
  using Flag = std::int32_t;
  static constexpr dentaro::KeyRule kKeys = dentaro::kKeyRules[dentaro::kFar170Keys];
  // An end the host did not give stays unknown and the line is set without
  // one: this host fills StringEOL on every line it reads.
  static constexpr bool kNeedsLineEnd = false;
  // "0", where the user finds the value in the registry.
  static constexpr bool kStoresTheDefault = true;
  // This host's dialogs have no centred button groups: the fixed layout.
  static constexpr const dentaro::DialogLayout& kLayout = dentaro::kFixedDialogLayout;

  // `info` is the startup record as SetStartupInfo took it (all zero
  // before); `keyPath` the settings key's path, empty when there is none.
  Host(const PluginStartupInfo& info, const char* keyPath) : info_(info), keyPath_(keyPath) {}

  // ---- The editor. Its records are read whatever a command returns: one the
  // host did not fill stays zero, which the contract's steps never act on.
  bool ServesEditor() const { return info_.EditorControl != nullptr; }

  bool ReadInfo(dentaro::EditorState& state) {
    EditorInfo info{};
    info_.EditorControl(ECTL_GETINFO, &info);
    state.cursor = {info.CurLine, info.CurPos, info.CurTabPos};
    state.locked = (info.CurState & ECSTATE_LOCKED) != 0;
    dentaro::ReadBlockAndOptions(info, state);
    return true;
  }

  dentaro::HostLine<Unit> ReadLine(std::intptr_t number) {
    EditorGetString line{};
    line.StringNumber = static_cast<int>(number);
    info_.EditorControl(ECTL_GETSTRING, &line);
    return {{line.StringText, line.StringLength}, line.StringEOL};
  }

  // The screen column of a byte; -1 when the host did not answer.
  std::intptr_t Column(std::intptr_t line, std::intptr_t index) {
    EditorConvertPos convert{static_cast<int>(line), static_cast<int>(index), -1};
    info_.EditorControl(ECTL_REALTOTAB, &convert);
    return convert.DestPos;
  }

  void SetCursorLine(outdent::TextView<Unit> text, const Unit* end) {
    EditorSetString set{-1, text.data, end, static_cast<int>(text.length)};
    info_.EditorControl(ECTL_SETSTRING, &set);
  }

  void MoveToColumn(std::intptr_t column) {
    EditorSetPosition position{-1, -1, static_cast<int>(column), -1, -1, -1};
    info_.EditorControl(ECTL_SETPOSITION, &position);
  }

  // This host has no undo groups: the line set and the cursor move are its
  // own two steps.
  void MarkUndo(dentaro::UndoMark) {}

  void Redraw() { info_.EditorControl(ECTL_REDRAW, nullptr); }

  // ---- The dialog, one call of the host's Dialog service.
  using DialogItem = FarDialogItem;

  bool OffersDialogs() const { return info_.Dialog != nullptr; }

  const Unit* MessageText(int number) {
    return info_.GetMsg != nullptr ? info_.GetMsg(info_.ModuleNumber, number) : nullptr;
  }

  // Copied into the item, cut so that a NUL always follows it.
  static void SetItemText(DialogItem& item, const Unit* text) {
    std::size_t length = std::strlen(text);
    if (length > sizeof item.Data - 1) length = sizeof item.Data - 1;
    std::memcpy(item.Data, text, length);
  }
  static void Focus(DialogItem& item) { item.Focus = 1; }
  static void Check(DialogItem& item, Flag state) { item.Selected = state; }
  static void MakeDefault(DialogItem& item) { item.DefaultButton = -1; }

  // The host leaves the check box's final state in the item.
  bool RunDialog(DialogItem (&items)[dentaro::kDialogItemCount], Flag& state) {
    if (info_.Dialog(info_.ModuleNumber, -1, -1, kLayout.width, kLayout.height, kHelpTopic,
                     items, dentaro::kDialogItemCount) != dentaro::kAcceptItem)
      return false;
    state = items[dentaro::kCheckBoxItem].Selected;
    return true;
  }

  // ---- The store and the message service.
  SettingsKey OpenStore() { return SettingsKey(keyPath_); }

  // The key's full path, as the registry editor shows it.
  const Unit* Place() {
    static constexpr char kRoot[] = "HKEY_CURRENT_USER\\";
    if (keyPath_[0] == '\0' ||
        !place_.Assign({kRoot, sizeof kRoot - 1}, {keyPath_, std::intptr_t(std::strlen(keyPath_))}))
      return nullptr;
    return place_.Text();
  }

  // The registry's codes (the Windows system's, which the Linux twin's
  // stand-in registry gives too).
  static dentaro::Reason ReasonOf(int error) {
    switch (error) {
      case 5: return dentaro::Reason::NoPermission;   // ERROR_ACCESS_DENIED
      case 19: return dentaro::Reason::ReadOnly;      // ERROR_WRITE_PROTECT
      case 39:                                        // ERROR_HANDLE_DISK_FULL
      case 112: return dentaro::Reason::NoSpace;      // ERROR_DISK_FULL
      default: return dentaro::Reason::Unnamed;
    }
  }

  const Unit* Detail(int error) { return RegistryErrorText(error, detail_, sizeof detail_); }

  void Tell(const Unit* const* lines, int count) {
    if (info_.Message != nullptr)
      info_.Message(info_.ModuleNumber, FMSG_WARNING, nullptr, lines, count, 1);
  }

 private:
  const PluginStartupInfo& info_;
  const char* keyPath_;
  dentaro::ByteBuffer place_;
  char detail_[512];
};

static_assert(dentaro::HostAdapter<Host>);

}  // namespace dentaro_far170
