// BackSpace in the editor, through the 1.70 module's ProcessEditorInput: the
// tests every host generation runs (tests/outdent_hosts.h), with this
// generation's fixture.
#include <string>
#include <vector>

#include "tests/far170/module_fixture.h"
#include "tests/outdent_hosts.h"

namespace {

using Calls = std::vector<std::string>;
using outdent_cases::OutdentCase;
using outdent_hosts::Command;
using outdent_hosts::EventCase;

// A host whose ECTL_GETINFO reports a cursor that no editor has (a negative
// line or position), as a host that did not fill the record might.
FARAPIEDITORCONTROL hostsEditorControl = nullptr;
// Kept at namespace scope because the replacement service is a plain function pointer and can
// carry no state of its own.
int reportedLine = 0, reportedPosition = 0;

// The host's own service runs first, so the other fields and the result stay as it gave them; for
// ECTL_GETINFO the cursor is overwritten afterwards.
int FARAPI MisreportingEditorControl(int command, void* param) noexcept {
  const int result = hostsEditorControl(command, param);
  if (command == ECTL_GETINFO) {
    EditorInfo& info = *static_cast<EditorInfo*>(param);
    info.CurLine = reportedLine;
    info.CurPos = reportedPosition;
  }
  return result;
}

// The record still holds a BackSpace press, so code that read the key fields without checking
// EventType would take it for one.
INPUT_RECORD NonKeyEvent(WORD type) {
  INPUT_RECORD event = standin_far170::KeyEvent(8, true);
  event.EventType = type;
  return event;
}

// The character's other byte set, as a host may leave it: AsciiChar, the
// union's first byte, is still 8 (so UnicodeChar is 0x0108 on a
// little-endian CPU, 0x0801 on a big-endian one).
INPUT_RECORD WithHighCharacterByte(INPUT_RECORD event) {
  event.Event.KeyEvent.uChar.AsciiChar = 8;
  reinterpret_cast<unsigned char*>(&event.Event.KeyEvent.uChar)[1] = 0x01;
  return event;
}

// The 1.70 module through the 1.70 stand-in host.
class Far170Outdent : public ModuleTest {
 public:
  using Event = INPUT_RECORD;

  // The 1.70 host's BackSpace is the 8-bit character 8.
  static std::vector<EventCase<Event>> Events() {
    return {
        {"press", standin_far170::KeyEvent(8, true, 0x08), 1, true},
        {"press with Ctrl and Shift", standin_far170::KeyEvent(8, true, 0x08, 0x0008 | 0x0010), 1,
         true},
        {"press repeated three times", standin_far170::KeyEvent(8, true, 0x08, 0, 3), 1, true},
        {"press with another key code", standin_far170::KeyEvent(8, true, 0x48), 1, true},
        {"press, the character's other byte set",
         WithHighCharacterByte(standin_far170::KeyEvent(8, true)), 1, true},
        {"release", standin_far170::KeyEvent(8, false, 0x08), 1, false},
        {"another character", standin_far170::KeyEvent('a', true, 'A'), 0, false},
        {"BackSpace key without its character", standin_far170::KeyEvent(0, true, 0x08), 0, false},
        {"mouse event", NonKeyEvent(MOUSE_EVENT), 0, false},
        {"focus event", NonKeyEvent(FOCUS_EVENT), 0, false},
        {"menu event", NonKeyEvent(MENU_EVENT), 0, false},
    };
  }

  // Hides the fixture's Start without arguments; StartWithCopySpaces still reaches that one, since
  // it is not virtual.
  void Start(bool copySpaces) { StartWithCopySpaces(copySpaces); }

  void StartReportingCursor(bool copySpaces, int line, int position) {
    testing_registry::Write(SettingsKey(), "CopySpaces", REG_SZ, copySpaces ? "1" : "0");
    PluginStartupInfo info = host_.StartupInfo(RootKey().c_str(), module_->Path());
    // Saved before the record's pointer is replaced, because the replacement forwards every call
    // through it.
    hostsEditorControl = info.EditorControl;
    reportedLine = line;
    reportedPosition = position;
    info.EditorControl = &MisreportingEditorControl;
    // The record is handed over here, not through StartWithRootKey, which would build its own with
    // the host's unaltered service.
    module_->SetStartupInfo(&info);
  }

  void EditText(const std::string& text, int line, int position) {
    editor_.SetText(text);
    editor_.SetCursor(line, position);
    host_.ClearCallLog();
  }

  std::vector<std::string> Lines() { return editor_.Lines(); }
  std::string Text() { return editor_.Text(); }
  int CursorLine() { return editor_.CursorAt().line; }
  int CursorPosition() { return editor_.CursorAt().position; }
  int CursorColumn() { return editor_.CursorColumn(); }

  const Calls& CallLog() { return host_.CallLog(); }
  const Calls& Problems() { return host_.Problems(); }

  void Refuse(Command command, int after) {
    // Indexed by the number of the Command, so the order must match that enum's.
    static constexpr int kCommands[] = {ECTL_GETINFO, ECTL_GETSTRING, ECTL_REALTOTAB};
    // Earlier refusals are dropped first, so one command at a time is refused.
    host_.ClearRefusals();
    host_.RefuseCommand(kCommands[static_cast<int>(command)], after);
  }

  void ScrambleOldTexts() { host_.ScrambleOldTexts(true); }
  void Lock() { host_.Lock(true); }
  void SelectBlock(int blockType, bool delRemovesBlocks = true) {
    host_.SelectBlock(blockType);
    host_.SetDelRemovesBlocks(delRemovesBlocks);
  }
  void KeepCursorInText() { host_.SetCursorBeyondEnd(false); }
  static constexpr bool kBlocksAreEditors = false;

  // The search's calls (see outdent_cases.h), then the line set and the
  // cursor moved, each on its own, and the redraw.
  static Calls CallsOf(const OutdentCase& c) {
    // Builds the exact log expected for a case. A case that is not handled ends with the calls
    // before the search, so an extra read or a redraw would show up as a difference.
    Calls calls = outdent_hosts::CallsBeforeTheSearch(c);
    if (!c.handled) return calls;
    const Calls search = outdent_cases::SearchLog(c, "GETSTRING ", "REALTOTAB ");
    calls.insert(calls.end(), search.begin(), search.end());
    // Line number -1 means the cursor's line to the editor.
    if (c.setsLine) calls.push_back("SETSTRING -1 " + outdent_cases::Quoted(c.newLine));
    // Logged for every handled case, even when the line itself is not set, and given as a column,
    // not a byte position.
    calls.push_back("SETPOSITION " + std::to_string(c.column));
    calls.push_back("REDRAW");
    return calls;
  }
};

}  // namespace

namespace outdent_hosts {
// Stands in the namespace of the shared suite because the macro refers to names which that suite's
// registration declared there.
INSTANTIATE_TYPED_TEST_SUITE_P(Far170, OutdentThroughTheHost, Far170Outdent);
}  // namespace outdent_hosts
