// The stand-in host for interface 3: serves an editor of UTF-16 lines to a
// module through the host's services (EditorControl, GetMsg, the dialog
// services, SettingsControl), as the real host does, and logs what the
// module asks for. Columns are counted as the 1.70 stand-in counts them
// (standin/common/columns.h). Builds on Windows and natively alike.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "abi/far3.h"
#include "standin/common/message_call.h"
#include "standin/common/refusals.h"
#include "standin/editor/wide_commands.h"
#include "standin/editor/wide_editor.h"

namespace standin_far3 {

// ---- The editor -------------------------------------------------------------

using Text = std::u16string;
using Line = standin::WideEditor<Text, std::intptr_t>::Line;

struct Editor : standin::WideEditor<Text, std::intptr_t> {
  // What the host appends to a line without a line end that a module sets
  // with a null end: the document's first line end as it was read, else
  // CR LF.
  Text defaultEnd = u"\r\n";

  // An editor holding `texts`, each line ending in "\n" but the last.
  static Editor Of(std::vector<Text> texts, std::intptr_t line = 0,
                   std::intptr_t position = 0, int tabSize = 8);

  int ColumnOf(std::intptr_t line, std::intptr_t position) const;
  int PositionOf(std::intptr_t line, std::intptr_t column) const;
  int CursorColumn() const { return ColumnOf(cursorLine, cursorPosition); }
};

// ---- What the dialog services were handed ------------------------------------

struct DialogItemCopy {
  far3::FarDialogItem item;  // as handed in; item.Data points into the module
  Text data;                 // the text Data pointed at ("<null>" for null)
};

struct DialogCall {
  far3::GUID pluginId, dialogId;
  std::intptr_t x1, y1, x2, y2;
  Text helpTopic;  // "<null>" for a null topic
  std::vector<DialogItemCopy> items;
  std::intptr_t reserved;
  far3::FARDIALOGFLAGS flags;
  bool defaultProcedure;  // the window procedure is the host's DefDlgProc
  void* param;
};

// Runs a dialog: may set check box states (by item index) and returns the
// index of the item that closed it, -1 for Esc.
using DialogRunner =
    std::function<std::intptr_t(const DialogCall& call,
                                std::map<std::intptr_t, std::intptr_t>& checks)>;

// ---- A stored setting ----------------------------------------------------------

// A value as the host's store (an SQLite table) keeps it: of the type it was
// stored with.
struct StoredValue {
  far3::FARSETTINGSTYPES type = far3::FST_UNKNOWN;
  std::uint64_t number = 0;    // FST_QWORD
  Text string{};               // FST_STRING
  std::string data{};          // FST_DATA

  bool operator==(const StoredValue&) const = default;
};

// The value read as `type`, converted as SQLite converts a column read as
// another type: a text or data read as a number is its leading decimal
// integer (after blanks and a sign; 0 when there is none), a number read as
// a text or data is its decimal digits, a text read as data is its UTF-8
// bytes and data read as a text those bytes as UTF-8.
StoredValue ReadAs(const StoredValue& value, far3::FARSETTINGSTYPES type);

// ---- The records of each host build -------------------------------------------

// The size a host build states for each record it hands a module, to read
// or to fill. Builds before 3596 end every one of them before Instance; from
// 5553 on the startup record also ends in FreeScreen, after Instance.
struct RecordSizes {
  std::size_t globalInfo, pluginInfo, startupInfo, editorInput, configure;
};
RecordSizes RecordSizesOfBuild(int build);

// ---- The host -----------------------------------------------------------------

class Host {
 public:
  // Serves `editor`, which must outlive the host, to the module whose
  // GlobalInfo.Guid is `pluginId`. Only one host serves at a time, as service
  // pointers carry no context: the newest one still alive is active, in
  // whatever order hosts go.
  Host(Editor& editor, const far3::GUID& pluginId);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The startup record: every service this host offers, ModuleName
  // `modulePath` (valid as long as the host), StructSize the whole record's.
  far3::PluginStartupInfo StartupInfo(const Text& modulePath = u"");

  // Every service call so far, one entry each, e.g. "GETINFO",
  // "GETSTRING -1", "REALTOTAB 3 4", "UNDO BEGIN",
  // "SETSTRING -1 \"\\t x\" end \"\\n\"", "SETPOSITION 4", "UNDO END",
  // "REDRAW", "SETTINGS CREATE", "GET CopySpaces QWORD", "SET CopySpaces 1",
  // "SETTINGS FREE", "DIALOG INIT", "DIALOG RUN", "DM_GETCHECK 1",
  // "DIALOG FREE".
  const std::vector<std::string>& CallLog() const { return callLog_; }
  void ClearCallLog() { callLog_.clear(); }
  // Off, services are served without being logged: for measuring.
  void SetCallLogging(bool on) { callLogging_ = on; }

  // Uses of the services that a real host would take amiss: a wrong
  // StructSize, plugin id or editor id, a set text without its NUL, an
  // unbalanced undo group, a handle not freed or freed twice.
  const std::vector<std::string>& Problems() const { return problems_; }
  // Adds a problem for every settings or dialog handle still open.
  void CheckHandlesClosed();

  // When on, every text and line end handed out by ECTL_GETSTRING turns into
  // garbage at the next ECTL_GETSTRING, as with a host that reuses a buffer.
  void ScrambleOldTexts(bool on) { scramble_ = on; }

  // From its (after + 1)-th call on, editor command `command` fails and
  // leaves its record unfilled.
  void RefuseCommand(far3::EDITOR_CONTROL_COMMANDS command, int after = 0);
  void ClearRefusals() { refusals_.Clear(); }
  // ECTL_GETINFO reports these fields instead of the editor's.
  void OverrideInfo(std::intptr_t curLine, std::intptr_t curPos, std::intptr_t curTabPos);
  void ClearInfoOverride() { infoOverride_.reset(); }
  // ECTL_GETSTRING of line `line` reports this length and text pointer.
  void OverrideString(std::intptr_t line, std::intptr_t length, const far3::Char* text,
                      const far3::Char* end);

  // Messages served by GetMsg, by number; a number without one gives null.
  void SetMessages(std::vector<Text> messages) { messages_ = std::move(messages); }
  // Loads them from a language file in UTF-8 with a BOM; false if it cannot
  // be read or is not in that form.
  bool LoadMessages(const std::string& languageFile);

  // The settings store under the plugin's GUID, by value name.
  std::map<Text, StoredValue>& Settings() { return settings_; }
  // Makes SCTL_CREATE, SCTL_GET or SCTL_SET fail.
  void FailSettings(far3::FAR_SETTINGS_CONTROL_COMMANDS command) {
    failingSettings_.insert(command);
  }

  void SetDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }
  // Makes DialogInit fail (INVALID_HANDLE_VALUE).
  void FailDialogInit(bool on) { failDialogInit_ = on; }
  const std::vector<DialogCall>& DialogCalls() const { return dialogCalls_; }

  // Every call of the Message service, in order, and the message id each
  // named; each answers -1 (Esc).
  const std::vector<standin::MessageCall<Text>>& MessageCalls() const { return messageCalls_; }
  const std::vector<far3::GUID>& MessageIds() const { return messageIds_; }

  // Served through a stand-in of the host's default window procedure.
  static std::intptr_t FAR3API DefDlgProcService(far3::HANDLE dialog, std::intptr_t message,
                                                 std::intptr_t param1, void* param2) noexcept;

 private:
  // The host that serves the services now.
  static Host& Active();
  static const far3::Char* FAR3API GetMsgService(const far3::GUID* pluginId,
                                                std::intptr_t messageNumber) noexcept;
  static std::intptr_t FAR3API EditorControlService(std::intptr_t editorId,
                                                    far3::EDITOR_CONTROL_COMMANDS command,
                                                    std::intptr_t param1,
                                                    void* param2) noexcept;
  static std::intptr_t FAR3API SettingsControlService(far3::HANDLE handle,
                                                      far3::FAR_SETTINGS_CONTROL_COMMANDS command,
                                                      std::intptr_t param1,
                                                      void* param2) noexcept;
  static far3::HANDLE FAR3API DialogInitService(const far3::GUID* pluginId,
                                                const far3::GUID* id, std::intptr_t x1,
                                                std::intptr_t y1, std::intptr_t x2,
                                                std::intptr_t y2, const far3::Char* helpTopic,
                                                const far3::FarDialogItem* items,
                                                std::size_t count, std::intptr_t reserved,
                                                far3::FARDIALOGFLAGS flags,
                                                far3::FARWINDOWPROC procedure,
                                                void* param) noexcept;
  static std::intptr_t FAR3API DialogRunService(far3::HANDLE dialog) noexcept;
  static std::intptr_t FAR3API MessageService(const far3::GUID* pluginId, const far3::GUID* id,
                                              far3::FARMESSAGEFLAGS flags,
                                              const far3::Char* helpTopic,
                                              const far3::Char* const* items, std::size_t count,
                                              std::intptr_t buttons) noexcept;
  static void FAR3API DialogFreeService(far3::HANDLE dialog) noexcept;
  static std::intptr_t FAR3API SendDlgMessageService(far3::HANDLE dialog,
                                                     std::intptr_t message,
                                                     std::intptr_t param1,
                                                     void* param2) noexcept;

  std::intptr_t EditorControl(std::intptr_t editorId, far3::EDITOR_CONTROL_COMMANDS command,
                              void* param);
  // What this host does in the editor commands that far2l does otherwise
  // (standin/editor/wide_commands.h).
  using Commands = standin::WideCommands<
      Host,
      standin::EditorCommands{far3::ECTL_GETINFO, far3::ECTL_GETSTRING, far3::ECTL_SETSTRING,
                              far3::ECTL_SETPOSITION, far3::ECTL_REDRAW, far3::ECTL_REALTOTAB, -1,
                              far3::ECTL_UNDOREDO, far3::EUR_BEGIN, far3::EUR_END},
      far3::EditorInfo, far3::EditorGetString, far3::EditorSetString, far3::EditorSetPosition,
      far3::EditorConvertPos, far3::EditorUndoRedo>;
  friend Commands;
  static constexpr bool kRedrawTakesNoRecord = true;
  static std::string Shown(const Text& text);
  // Every field written: what the commands do not fill is the host's own.
  void ClearInfo(far3::EditorInfo& info) const;
  // Scrambling: what was handed out before turns into garbage now, and the
  // line is served from copies that the next call garbles.
  void HandOut(far3::EditorGetString& get, const Line& line);
  void CheckSetText(const far3::EditorSetString& set);
  // The host keeps a line's own end and takes the one given only for a line
  // without one: null there is the editor's default, and what is not a line
  // end the host knows is none.
  void SetLine(Line& line, Text text, const far3::Char* end) const;
  std::intptr_t SettingsControl(far3::HANDLE handle,
                                far3::FAR_SETTINGS_CONTROL_COMMANDS command,
                                std::intptr_t param1, void* param);
  bool Refused(int command);
  // The line a StringNumber names, or -1 when there is none.
  std::intptr_t LineNumber(std::intptr_t stringNumber) const;
  void CheckSize(const char* record, std::size_t stated, std::size_t size);
  void CheckPluginId(const char* service, const far3::GUID* id);
  template <class MakeEntry>
  void Log(MakeEntry makeEntry) {
    if (callLogging_) callLog_.push_back(makeEntry());
  }

  Editor& editor_;
  far3::GUID pluginId_;
  std::list<Text> moduleNames_;  // what the records' ModuleName point at, once each
  std::vector<std::string> callLog_;
  bool callLogging_ = true;
  std::vector<std::string> problems_;
  bool scramble_ = false;
  std::vector<std::unique_ptr<Text>> handedOut_;  // what scrambling garbles
  standin::Refusals refusals_;
  std::optional<standin::CursorOverride> infoOverride_;
  struct StringOverride {
    std::intptr_t line, length;
    const far3::Char *text, *end;
  };
  std::vector<StringOverride> stringOverrides_;
  int undoDepth_ = 0;
  std::vector<Text> messages_;
  std::map<Text, StoredValue> settings_;
  // What SCTL_GET handed out, by handle: valid until that handle is freed.
  std::map<std::intptr_t, std::list<StoredValue>> readValues_;
  std::set<int> failingSettings_;
  std::set<std::intptr_t> openSettings_;
  std::intptr_t nextHandle_ = 0x100;
  DialogRunner dialogRunner_;
  bool failDialogInit_ = false;
  std::vector<DialogCall> dialogCalls_;
  std::vector<standin::MessageCall<Text>> messageCalls_;
  std::vector<far3::GUID> messageIds_;
  struct OpenDialog {
    std::size_t call;  // index into dialogCalls_
    std::map<std::intptr_t, std::intptr_t> checks;
  };
  std::map<std::intptr_t, OpenDialog> openDialogs_;
};

// A key event as the host hands it over: the record with its StructSize,
// of type KEY_EVENT or `eventType`.
far3::ProcessEditorInputInfo KeyEvent(far3::Char character, bool keyDown,
                                      far3::WORD virtualKey = 0,
                                      far3::DWORD controlKeyState = 0,
                                      far3::WORD repeatCount = 1);
far3::ProcessEditorInputInfo KeyEvent(far3::Char character, bool keyDown,
                                      far3::WORD virtualKey, far3::DWORD controlKeyState,
                                      far3::WORD repeatCount, far3::WORD eventType);

// Shows UTF-16 text the way the call log does: printable ASCII as is, \t,
// \r, \n, \\, \" and \uXXXX for the rest.
std::string Escape(const Text& text);

// UTF-8 to UTF-16, for language files and paths; "<not UTF-8>" for bytes
// that are not UTF-8.
Text FromUtf8(const std::string& bytes);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(const Text& text);

}  // namespace standin_far3
