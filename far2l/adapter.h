// far2l's wide interface as the binding contract (core/binding.h) sees it:
// its editor commands, dialog services and message service, each in a line
// or two, and the plugin's own settings file (far2l/settings.h).
#pragma once

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "abi/far2l.h"
#include "core/binding.h"
#include "far2l/settings.h"

namespace dentaro_far2l {

// The oldest far2l the module is tested in, 2.6.0, as GetMinFarVersionW
// reports it: (major << 16) | minor. far2l refuses the module before that
// with its own message; 2.5.x lays its records out as 2.6 does, but no
// release of it has been run.
constexpr int kMinFarVersion = (2 << 16) | 6;

static_assert(
    dentaro::SameKeyValues(far2l::KEY_EVENT, far2l::FARMACRO_KEY_EVENT, far2l::VK_BACK,
                           far2l::LEFT_CTRL_PRESSED | far2l::RIGHT_CTRL_PRESSED,
                           far2l::LEFT_ALT_PRESSED | far2l::RIGHT_ALT_PRESSED) &&
    dentaro::SameDialogValues(far2l::DI_DOUBLEBOX, far2l::DI_CHECKBOX, far2l::DI_TEXT,
                              far2l::DI_BUTTON, far2l::DIF_SEPARATOR, far2l::DIF_CENTERGROUP,
                              far2l::DM_GETCHECK) &&
    dentaro::SameEditorValues(far2l::BTYPE_STREAM, far2l::BTYPE_COLUMN,
                              far2l::EOPT_DELREMOVESBLOCKS, far2l::EOPT_CURSORBEYONDEOL));

// The settings file, for one load or one save.
class SettingsFile {
 public:
  // `path` is empty when no folder could be named: there is then no store.
  explicit SettingsFile(const char* path) : path_(path) {}
  bool IsOpen() const { return path_[0] != '\0'; }
  int OpenError() const { return -1; }  // nothing names the folder: no reason code
  // False for a missing or unreadable file, or one without the value.
  bool Read(bool& flag) { return ReadSetting(path_, flag); }
  int Write(bool on) { return SaveSettings(path_, on); }

 private:
  const char* path_;
};

class Host {
 public:
  using Unit = wchar_t;
  using Flag = bool;
  static constexpr Unit kTitle[] = L"Dentaro";
  // The help topic F1 shows in the dialog (and Shift+F1 on the menu entry).
  static constexpr Unit kHelpTopic[] = L"Config";
  static constexpr dentaro::KeyRule kKeys = dentaro::kKeyRules[dentaro::kFar2lKeys];
  // A line set with a null end takes the end of the file's last line.
  static constexpr bool kNeedsLineEnd = true;
  // The file is the plugin's own in the user's profile: it is made only when
  // the user stores a setting, never by a start.
  static constexpr bool kStoresTheDefault = false;
  // Laid out as the host lays out its own dialogs.
  static constexpr const dentaro::DialogLayout& kLayout = dentaro::kHostDialogLayout;

  // `info` is the startup record as SetStartupInfoW took it (all zero before);
  // `settingsPath` the settings file's, empty when none could be named.
  Host(const far2l::PluginStartupInfo& info, const char* settingsPath)
      : info_(info), settingsPath_(settingsPath) {}

  // ---- The editor: the one the key came to, within ProcessEditorInputW.
  bool ServesEditor() const { return info_.EditorControl != nullptr; }

  bool ReadInfo(dentaro::EditorState& state) {
    far2l::EditorInfo info{};
    info.CurLine = info.CurPos = info.CurTabPos = -1;
    if (info_.EditorControl(far2l::ECTL_GETINFO, &info) == 0) return false;
    state.locked = (info.CurState & far2l::ECSTATE_LOCKED) != 0;
    state.cursor = {info.CurLine, info.CurPos, info.CurTabPos};
    dentaro::ReadBlockAndOptions(info, state);
    return true;
  }

  // One record serves every line; what a call must fill is reset before it.
  // far2l hands out one shared buffer for every line of ASCII text, so what
  // it gave for one line changes once another is read.
  dentaro::HostLine<Unit> ReadLine(std::intptr_t number) {
    line_ = {static_cast<int>(number), nullptr, nullptr, -1, 0, 0};
    if (info_.EditorControl(far2l::ECTL_GETSTRING, &line_) == 0) return {{nullptr, 0}, nullptr};
    return {{line_.StringText, line_.StringLength}, line_.StringEOL};
  }

  // The screen cell of a unit: tabs to their stop, wide characters two cells.
  std::intptr_t Column(std::intptr_t line, std::intptr_t index) {
    far2l::EditorConvertPos convert{static_cast<int>(line), static_cast<int>(index), -1};
    if (info_.EditorControl(far2l::ECTL_REALTOTAB, &convert) == 0) return -1;
    return convert.DestPos;
  }

  void SetCursorLine(outdent::TextView<Unit> text, const Unit* end) {
    far2l::EditorSetString set{-1, text.data, end, static_cast<int>(text.length)};
    info_.EditorControl(far2l::ECTL_SETSTRING, &set);
  }

  void MoveToColumn(std::intptr_t column) {
    far2l::EditorSetPosition position{-1, -1, static_cast<int>(column), -1, -1, -1};
    info_.EditorControl(far2l::ECTL_SETPOSITION, &position);
  }

  // Without the pair far2l merges two outdents of one unit into one step.
  void MarkUndo(dentaro::UndoMark mark) {
    far2l::EditorUndoRedo undo{mark == dentaro::UndoMark::Begin ? far2l::EUR_BEGIN
                                                                : far2l::EUR_END,
                               {0, 0, 0}};
    info_.EditorControl(far2l::ECTL_UNDOREDO, &undo);
  }

  void Redraw() { info_.EditorControl(far2l::ECTL_REDRAW, nullptr); }

  // ---- The dialog, named to far2l by the module's ModuleNumber.
  using DialogItem = far2l::FarDialogItem;

  // A null window procedure would be far2l's default one too.
  bool OffersDialogs() const {
    return info_.DialogInit != nullptr && info_.DialogRun != nullptr &&
           info_.DialogFree != nullptr && info_.SendDlgMessage != nullptr;
  }

  // Valid until the user switches far2l's language.
  const Unit* MessageText(int number) {
    return info_.GetMsg != nullptr ? info_.GetMsg(info_.ModuleNumber, number) : nullptr;
  }

  static void SetItemText(DialogItem& item, const Unit* text) { item.PtrData = text; }
  static void Check(DialogItem& item, Flag on) {
    item.Param.Selected = on ? far2l::BSTATE_CHECKED : far2l::BSTATE_UNCHECKED;
  }
  static void Focus(DialogItem& item) { item.Focus = 1; }
  static void MakeDefault(DialogItem& item) { item.DefaultButton = 1; }

  bool RunDialog(DialogItem (&items)[dentaro::kDialogItemCount], Flag& state) {
    const far2l::HANDLE dialog =
        info_.DialogInit(info_.ModuleNumber, -1, -1, kLayout.width, kLayout.height, kHelpTopic,
                         items, dentaro::kDialogItemCount, 0, 0, info_.DefDlgProc, 0);
    return dentaro::RunOpenedDialog(info_, dialog, state);
  }

  // ---- The store and the message service.
  SettingsFile OpenStore() { return SettingsFile(settingsPath_); }

  // The settings file's path, in far2l's wide text.
  const Unit* Place() { return Widen(settingsPath_, place_); }

  // The errno values far2l/settings.h documents.
  static dentaro::Reason ReasonOf(int error) {
    switch (error) {
      case EACCES: case EPERM: return dentaro::Reason::NoPermission;
      case EROFS: return dentaro::Reason::ReadOnly;
      case ENOSPC: case EDQUOT: return dentaro::Reason::NoSpace;
      case EFBIG: return dentaro::Reason::TooLarge;
      case EISDIR: return dentaro::Reason::AFolder;
      case ENOTDIR: return dentaro::Reason::NotAFolder;
      case EINVAL: case ENXIO: return dentaro::Reason::SpecialFile;
      default: return dentaro::Reason::Unnamed;
    }
  }

  // The system's words for an errno value.
  const Unit* Detail(int error) {
    return error > 0 ? Widen(std::strerror(error), detail_) : nullptr;
  }

  void Tell(const Unit* const* lines, int count) {
    if (info_.Message != nullptr)
      info_.Message(info_.ModuleNumber, far2l::FMSG_WARNING, nullptr, lines, count, 1);
  }

 private:
  // `text` in the locale's encoding as wide text in `wide`; a byte it cannot
  // decode stands as '?'. Null for an empty text.
  template <std::size_t kSize>
  static const Unit* Widen(const char* text, Unit (&wide)[kSize]) {
    std::size_t length = 0;
    std::mbstate_t state{};
    while (*text != '\0' && length + 1 < kSize) {
      const std::size_t used = std::mbrtowc(&wide[length], text, std::strlen(text), &state);
      if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
        wide[length] = L'?';
        state = {};
        ++text;
      } else {
        text += used;
      }
      ++length;
    }
    wide[length] = L'\0';
    return length > 0 ? wide : nullptr;
  }

  const far2l::PluginStartupInfo& info_;
  const char* settingsPath_;
  far2l::EditorGetString line_{};
  Unit detail_[256];
  Unit place_[kMaxPathSize];
};

static_assert(dentaro::HostAdapter<Host>);

}  // namespace dentaro_far2l
