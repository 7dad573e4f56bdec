// The stand-in host for far2l's wide interface: serves an editor of UTF-32
// lines to a module through far2l's services (EditorControl, GetMsg, the
// dialog services) and fills the records as far2l does, and logs what the
// module asks for. Modelled on far2l 2.8 as measured:
// - ECTL_GETSTRING copies a line of ASCII text into one buffer shared by
//   every such line, so what it handed out for one line changes when
//   another is read; other lines come from their own storage;
// - line ends come from a fixed table; ECTL_SETSTRING appends the given
//   end, and a null end takes the end of the file's last line;
// - columns are screen cells: a tab runs to the next tab stop, a
//   full-width character or an emoji takes two cells;
// - a locked editor (Ctrl+L) refuses ECTL_SETSTRING but still moves the
//   cursor on ECTL_SETPOSITION.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "abi/far2l.h"
#include "standin/common/message_call.h"
#include "standin/common/refusals.h"

namespace standin_far2l {

// ---- The editor -------------------------------------------------------------

struct Line {
  std::wstring text;
  std::wstring end = L"\n";  // its line end: L"\n", L"\r\n", L"\r" or L"" (the last)
};

// The cells a character takes on the screen: 2 for full-width characters
// and emoji, else 1 (a tab's cells depend on where it stands).
int CellWidth(wchar_t unit);

struct Editor {
  std::vector<Line> lines{Line{}};
  int tabSize = 8;
  int cursorLine = 0;
  int cursorPosition = 0;  // may lie beyond the end of the line
  bool locked = false;     // Ctrl+L: the editor refuses changes
  // The selected block, as EditorInfo.BlockType tells it: 0 none, 1 a
  // stream, 2 a column block.
  int blockType = 0;
  // The option "Cursor beyond end of line", on by default. Off, a cursor
  // set past the end stands at the end, where the next redraw puts it.
  bool cursorBeyondEnd = true;
  // The option "Del removes blocks", on by default.
  bool delRemovesBlocks = true;
  // The end of the file's last line as it was read: what far2l gives a line
  // set with a null end.
  std::wstring fileEnd = L"\n";

  // An editor holding `texts`, each line ending in "\n" but the last.
  static Editor Of(std::vector<std::wstring> texts, int line = 0, int position = 0,
                   int tabSize = 8);

  std::vector<std::wstring> Texts() const;
  // The screen cell of a position; each position past the end counts one.
  int CellOf(int line, int position) const;
  // The position shown at a cell: a cell inside a tab or a wide character
  // gives that character's position.
  int PositionOf(int line, int cell) const;
  int CursorCell() const { return CellOf(cursorLine, cursorPosition); }
  void KeepCursorInText();
};

// ---- What the dialog services were handed ------------------------------------

struct DialogItemCopy {
  far2l::FarDialogItem item;  // as handed in; item.PtrData points into the module
  std::wstring data;          // the text PtrData pointed at ("<null>" for null)
};

struct DialogCall {
  far2l::INT_PTR pluginNumber;
  int x1, y1, x2, y2;
  std::wstring helpTopic;  // "<null>" for a null topic
  std::vector<DialogItemCopy> items;
  far2l::DWORD reserved, flags;
  bool defaultProcedure;  // the window procedure is the host's DefDlgProc (or null)
  far2l::LONG_PTR param;
};

// Runs a dialog: may set check box states (by item index) and returns the
// index of the item that closed it, -1 for Esc.
using DialogRunner =
    std::function<int(const DialogCall& call, std::map<int, int>& checks)>;

// ---- The host -----------------------------------------------------------------

class Host {
 public:
  // What the host hands the module as its ModuleNumber: far2l's own
  // pointer, of which every byte counts (0xc0de2468 on 32-bit CPUs).
  static constexpr far2l::INT_PTR kModuleNumber =
      static_cast<far2l::INT_PTR>(static_cast<std::uintptr_t>(0x5a17c0de2468ULL));

  // Serves `editor`, which must outlive the host. Only one host serves at a
  // time, as service pointers carry no context: the newest one is active.
  explicit Host(Editor& editor);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The startup record: every service this host offers, ModuleName
  // `modulePath`, StructSize the whole record's, as far2l fills it (276
  // bytes on 64-bit CPUs, 140 on 32-bit ones).
  far2l::PluginStartupInfo StartupInfo(const std::wstring& modulePath = L"");
  // The same services in the record of far2l 2.5 and 2.6, which has no
  // AdvControlAsync (260 bytes, 132 on 32-bit CPUs).
  far2l::PluginStartupInfo25 StartupInfo25(const std::wstring& modulePath = L"");

  // Every service call so far, one entry each, e.g. "GETINFO",
  // "GETSTRING -1", "REALTOTAB 3 4", "UNDO BEGIN",
  // "SETSTRING -1 \"\\t x\" end \"\\n\"", "SETPOSITION 4", "UNDO END",
  // "REDRAW", "DIALOG INIT", "DIALOG RUN", "DM_GETCHECK 1", "DIALOG FREE".
  const std::vector<std::string>& CallLog() const { return callLog_; }
  void ClearCallLog() { callLog_.clear(); }
  // Off, services are served without being logged: for measuring.
  void SetCallLogging(bool on) { callLogging_ = on; }

  // Uses of the services that far2l would take amiss: a plugin number other
  // than the module's, a null line end (which changes the line's end), an
  // unbalanced undo group, a redraw inside one, a dialog not freed.
  const std::vector<std::string>& Problems() const { return problems_; }
  // Adds a problem for every dialog still open.
  void CheckHandlesClosed();

  // From its (after + 1)-th call on, editor command `command` fails and
  // leaves its record unfilled.
  void RefuseCommand(int command, int after = 0) { refusals_.Add(command, after); }
  // Every command is served again.
  void ClearRefusals() { refusals_.Clear(); }
  // ECTL_GETINFO reports these fields instead of the editor's.
  void OverrideInfo(int curLine, int curPos, int curTabPos);
  // ECTL_GETINFO reports the editor's own cursor again.
  void ClearInfoOverride() { infoOverride_.clear(); }
  // ECTL_GETSTRING of line `line` reports this length, text and end.
  void OverrideString(int line, int length, const wchar_t* text, const wchar_t* end);

  // Messages served by GetMsg, by number; a number without one gives null.
  void SetMessages(std::vector<std::wstring> messages) { messages_ = std::move(messages); }
  // Loads them from a language file in UTF-8, with or without a byte order
  // mark, as far2l reads it; false if it cannot be read or parsed.
  bool LoadMessages(const std::string& languageFile);


  void SetDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }
  // Makes DialogInit fail (INVALID_HANDLE_VALUE).
  void FailDialogInit(bool on) { failDialogInit_ = on; }
  const std::vector<DialogCall>& DialogCalls() const { return dialogCalls_; }

  // Every call of the Message service, in order; each answers -1 (Esc).
  const std::vector<standin::MessageCall<std::wstring>>& MessageCalls() const {
    return messageCalls_;
  }

  static far2l::LONG_PTR DefDlgProcService(far2l::HANDLE dialog, int message, int param1,
                                          far2l::LONG_PTR param2) noexcept;

 private:
  static const wchar_t* GetMsgService(far2l::INT_PTR pluginNumber, int messageNumber) noexcept;
  static int EditorControlService(int command, void* param) noexcept;
  static far2l::HANDLE DialogInitService(far2l::INT_PTR pluginNumber, int x1, int y1, int x2,
                                         int y2, const wchar_t* helpTopic,
                                         far2l::FarDialogItem* items, unsigned count,
                                         far2l::DWORD reserved, far2l::DWORD flags,
                                         far2l::FARWINDOWPROC procedure,
                                         far2l::LONG_PTR param) noexcept;
  static int DialogRunService(far2l::HANDLE dialog) noexcept;
  static far2l::INT_PTR MessageService(far2l::INT_PTR pluginNumber, far2l::DWORD flags,
                                       const wchar_t* helpTopic, const wchar_t* const* items,
                                       int count, int buttons) noexcept;
  static void DialogFreeService(far2l::HANDLE dialog) noexcept;
  static far2l::LONG_PTR SendDlgMessageService(far2l::HANDLE dialog, int message, int param1,
                                               far2l::LONG_PTR param2) noexcept;

  int EditorControl(int command, void* param);
  // The line a StringNumber names, or -1 when there is none.
  int LineNumber(int stringNumber) const;
  void CheckPluginNumber(const char* service, far2l::INT_PTR number);
  template <class MakeEntry>
  void Log(MakeEntry makeEntry) {
    if (callLogging_) callLog_.push_back(makeEntry());
  }

  Editor& editor_;
  Host* previous_;
  std::vector<std::string> callLog_;
  bool callLogging_ = true;
  std::vector<std::string> problems_;
  // The one buffer every ASCII line is copied into, as far2l's editor has.
  std::wstring sharedText_;
  standin::Refusals refusals_;
  struct InfoOverride {
    int curLine, curPos, curTabPos;
  };
  std::vector<InfoOverride> infoOverride_;
  struct StringOverride {
    int line, length;
    const wchar_t *text, *end;
  };
  std::vector<StringOverride> stringOverrides_;
  int undoDepth_ = 0;
  std::vector<std::wstring> messages_;
  DialogRunner dialogRunner_;
  bool failDialogInit_ = false;
  std::vector<DialogCall> dialogCalls_;
  std::vector<standin::MessageCall<std::wstring>> messageCalls_;
  struct OpenDialog {
    std::size_t call;  // index into dialogCalls_
    std::map<int, int> checks;
  };
  std::map<std::intptr_t, OpenDialog> openDialogs_;
  std::intptr_t nextHandle_ = 0x100;
};

// A key event as far2l hands it over. Its terminal front end sends
// BackSpace as virtual key 8 with character 0.
far2l::INPUT_RECORD KeyEvent(far2l::WORD virtualKey, bool keyDown, wchar_t character = 0,
                             far2l::DWORD controlKeyState = 0, far2l::WORD repeatCount = 1,
                             far2l::WORD eventType = far2l::KEY_EVENT);
// The record far2l sends several times a second while the user does
// nothing: a key event with every field 0.
far2l::INPUT_RECORD IdleEvent();

// Shows UTF-32 text the way the call log does: printable ASCII as is, \t,
// \r, \n, \\, \" and \u{X} for the rest.
std::string Escape(const std::wstring& text);

// UTF-8 to UTF-32 and back; a malformed byte becomes U+FFFD.
std::wstring FromUtf8(const std::string& bytes);
std::string ToUtf8(const std::wstring& text);

}  // namespace standin_far2l
