// The stand-in host: serves one Editor to a plugin module through the host's
// services (EditorControl, GetMsg, Dialog), as the real host does, and keeps
// a log of the editor commands the module makes.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "abi/far170.h"
#include "standin/common/escape.h"
#include "standin/common/message_call.h"
#include "standin/editor/editor.h"
#include "standin/common/refusals.h"

namespace standin_far170 {

// What the Dialog service was handed, and what it is to answer.
struct DialogCall {
  int moduleNumber;
  int x1, y1, x2, y2;
  std::string helpTopic;  // "<null>" for a null topic
  std::vector<FarDialogItem> items;
};

// Runs a dialog: may change the items (a check box's Selected) and returns
// the index of the item that closed it.
using DialogRunner =
    std::function<int(const DialogCall& call, FarDialogItem* items)>;

class Host {
 public:
  // The module number this host assigns to the plugin it serves.
  static constexpr int kModuleNumber = 7;

  // Serves `editor`, which must outlive the host. Only one host serves at a
  // time, as service pointers carry no context: the newest one still alive is
  // active, in whatever order hosts go.
  explicit Host(standin::Editor& editor);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The startup record for the module, with RootKey `rootKey` (null stays
  // null; a copy that lasts as long as the host) and ModuleName `modulePath`.
  PluginStartupInfo StartupInfo(const char* rootKey,
                                const std::string& modulePath = "");


  // The editor commands made so far, one entry each, e.g. "GETINFO",
  // "GETSTRING -1", "REALTOTAB 3 4", "SETSTRING -1 \"\\t x\"",
  // "SETPOSITION 4", "REDRAW".
  const std::vector<std::string>& CallLog() const { return callLog_; }
  void ClearCallLog() { callLog_.clear(); }
  // Off, commands are served without being logged (and without building
  // their entries): for measuring a module rather than the log. On at first.
  void SetCallLogging(bool on) { callLogging_ = on; }

  // Uses of the services that a real host would take amiss: a set text that
  // is null or lacks its NUL, an end of line handed in, a wrong module
  // number, an unknown command.
  const std::vector<std::string>& Problems() const { return problems_; }

  // When on, every text handed out by ECTL_GETSTRING turns into garbage at
  // the next ECTL_GETSTRING, as with a host that reuses one buffer.
  void ScrambleOldTexts(bool on) { scramble_ = on; }

  // From its (after + 1)-th call on, `command` leaves its record unfilled.
  void RefuseCommand(int command, int after = 0);
  void ClearRefusals() { refusals_.Clear(); }

  // A locked editor (Ctrl+L), as the host has it: ECTL_GETINFO says so,
  // ECTL_SETSTRING is refused, the cursor still moves.
  void Lock(bool on) { locked_ = on; }
  // A selected block, as EditorInfo.BlockType tells it (0 none).
  void SelectBlock(int blockType) { blockType_ = blockType; }
  // The editor option "Del removes blocks", on at first.
  void SetDelRemovesBlocks(bool on) { delRemovesBlocks_ = on; }
  // The editor option "Cursor beyond end of line", on at first. Off, a
  // cursor set past the end of its line stands at the end.
  void SetCursorBeyondEnd(bool on) { cursorBeyondEnd_ = on; }

  // Messages served by GetMsg, by number; a number without one gives null.
  void SetMessages(std::vector<std::string> messages);
  // Loads the messages from a language file; false if it cannot be read.
  bool LoadMessages(const std::string& languageFile);
  void SetNullMessage(int messageNumber) { nullMessages_.insert(messageNumber); }

  void SetDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }
  const std::vector<DialogCall>& DialogCalls() const { return dialogCalls_; }

  // Every call of the Message service, in order; each answers -1 (Esc).
  const std::vector<standin::MessageCall<std::string>>& MessageCalls() const {
    return messageCalls_;
  }
  void ClearMessageCalls() { messageCalls_.clear(); }

 private:
  // The services the module calls. They never throw into the module, which
  // is built without exceptions: a failure in here ends the process instead.
  static int FARAPI EditorControlService(int command, void* param) noexcept;
  static const char* FARAPI GetMsgService(int moduleNumber, int messageNumber) noexcept;
  static int FARAPI DialogService(int moduleNumber, int x1, int y1, int x2,
                                  int y2, const char* helpTopic,
                                  FarDialogItem* items, int count) noexcept;
  static int FARAPI MessageService(int moduleNumber, DWORD flags, const char* helpTopic,
                                   const char* const* items, int count, int buttons) noexcept;

  int EditorControl(int command, void* param);
  bool Refused(int command);
  int LineNumber(int stringNumber) const;
  // Whether `command` is answered for an existing line `lineNumber`.
  bool Serves(int command, int lineNumber);
  // Adds the entry `makeEntry` builds to the call log; built only when the
  // log is on, so a benchmark can leave its cost out.
  template <class MakeEntry>
  void Log(MakeEntry makeEntry) {
    if (callLogging_) callLog_.push_back(makeEntry());
  }
  const char* HandOut(int lineNumber);

  standin::Editor& editor_;
  std::list<std::string> rootKeys_;  // what the records' RootKey point at, once each
  std::string fileName_ = "document.txt";
  std::vector<std::string> callLog_;
  bool callLogging_ = true;
  std::vector<std::string> problems_;
  bool scramble_ = false;
  bool locked_ = false;
  int blockType_ = 0;
  bool cursorBeyondEnd_ = true;
  bool delRemovesBlocks_ = true;
  std::vector<std::unique_ptr<std::string>> handedOut_;
  standin::Refusals refusals_;
  std::vector<std::string> messages_;
  std::set<int> nullMessages_;
  DialogRunner dialogRunner_;
  std::vector<DialogCall> dialogCalls_;
  std::vector<standin::MessageCall<std::string>> messageCalls_;
};

// A key event as the host builds it for a character key.
INPUT_RECORD KeyEvent(char character, bool keyDown, WORD virtualKey = 0,
                      DWORD controlKeyState = 0, WORD repeatCount = 1);

}  // namespace standin_far170
