// BackSpace in the editor, through the module's ProcessEditorInput.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/module_fixture.h"
#include "tests/outdent_cases.h"

namespace {

using Calls = std::vector<std::string>;
using outdent_cases::OutdentCase;

std::string Show(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += "  " + outdent_cases::Quoted(line) + "\n";
  return shown;
}

// The editor commands a row makes (see outdent_cases.h).
Calls CallsOf(const OutdentCase& c) {
  Calls calls{"GETINFO"};
  if (c.cursorLine < 0 || c.cursorPosition <= 0) return calls;
  calls.push_back("GETSTRING -1");
  if (!c.handled) return calls;
  const Calls search = outdent_cases::SearchLog(c, "GETSTRING ", "REALTOTAB ");
  calls.insert(calls.end(), search.begin(), search.end());
  if (c.setsLine) calls.push_back("SETSTRING -1 " + outdent_cases::Quoted(c.newLine));
  calls.push_back("SETPOSITION " + std::to_string(c.column));
  calls.push_back("REDRAW");
  return calls;
}

// A host whose ECTL_GETINFO reports a cursor that no editor has (a negative
// line or position), as a host that did not fill the record might.
FARAPIEDITORCONTROL hostsEditorControl = nullptr;
int reportedLine = 0, reportedPosition = 0;

int FARAPI MisreportingEditorControl(int command, void* param) noexcept {
  const int result = hostsEditorControl(command, param);
  if (command == ECTL_GETINFO) {
    EditorInfo& info = *static_cast<EditorInfo*>(param);
    info.CurLine = reportedLine;
    info.CurPos = reportedPosition;
  }
  return result;
}

class OutdentTable : public ModuleTest,
                     public testing::WithParamInterface<OutdentCase> {};

TEST_P(OutdentTable, BackSpace) {
  const OutdentCase& c = GetParam();
  testing_registry::Write(SettingsKey(), "CopySpaces", REG_SZ, c.copySpaces ? "1" : "0");
  PluginStartupInfo info = host_.StartupInfo(RootKey().c_str(), module_->Path());
  const bool misreported = c.cursorLine < 0 || c.cursorPosition < 0;
  if (misreported) {
    hostsEditorControl = info.EditorControl;
    reportedLine = c.cursorLine;
    reportedPosition = c.cursorPosition;
    info.EditorControl = &MisreportingEditorControl;
  }
  module_->SetStartupInfo(&info);
  Edit(c.lines, std::max(c.cursorLine, 0), std::max(c.cursorPosition, 0), c.tabSize);
  const standin::Cursor before = editor_.CursorAt();

  EXPECT_EQ(PressBackSpace(), c.handled ? 1 : 0);

  std::vector<std::string> expected = c.lines;
  if (c.handled) expected[c.cursorLine] = c.newLine;
  EXPECT_EQ(editor_.Lines(), expected) << "before:\n" << Show(c.lines)
                                      << "after:\n" << Show(editor_.Lines());
  EXPECT_EQ(editor_.CursorAt().line, before.line);
  if (c.handled) {
    EXPECT_EQ(editor_.CursorColumn(), c.column);
  } else {
    EXPECT_EQ(editor_.CursorAt().position, before.position);
  }
  EXPECT_EQ(host_.CallLog(), CallsOf(c));
  EXPECT_EQ(host_.Problems(), Calls{});
}

INSTANTIATE_TEST_SUITE_P(Cases, OutdentTable, testing::ValuesIn(outdent_cases::kOutdentCases),
                         [](const testing::TestParamInfo<OutdentCase>& info) {
                           return outdent_cases::TestNameOf(info.param);
                         });

// ---- Which events are BackSpace -------------------------------------------

struct EventCase {
  const char* name;
  INPUT_RECORD event;
  int result;
  bool handled;  // the line was outdented
};

INPUT_RECORD NonKeyEvent(WORD type) {
  INPUT_RECORD event = standin::KeyEvent(8, true);
  event.EventType = type;
  return event;
}

INPUT_RECORD WithHighCharacterByte(INPUT_RECORD event) {
  event.Event.KeyEvent.uChar.UnicodeChar = 0x0108;  // AsciiChar is still 8
  return event;
}

const EventCase kEvents[] = {
    {"press", standin::KeyEvent(8, true, 0x08), 1, true},
    {"press with Ctrl and Shift", standin::KeyEvent(8, true, 0x08, 0x0008 | 0x0010), 1, true},
    {"press repeated three times", standin::KeyEvent(8, true, 0x08, 0, 3), 1, true},
    {"press with another key code", standin::KeyEvent(8, true, 0x48), 1, true},
    {"press, high byte of the character set", WithHighCharacterByte(standin::KeyEvent(8, true)), 1, true},
    {"release", standin::KeyEvent(8, false, 0x08), 1, false},
    {"another character", standin::KeyEvent('a', true, 'A'), 0, false},
    {"BackSpace key without its character", standin::KeyEvent(0, true, 0x08), 0, false},
    {"mouse event", NonKeyEvent(MOUSE_EVENT), 0, false},
    {"focus event", NonKeyEvent(FOCUS_EVENT), 0, false},
    {"menu event", NonKeyEvent(MENU_EVENT), 0, false},
};

TEST_F(ModuleTest, OnlyTheCharacterEightIsBackSpace) {
  Start();
  for (const EventCase& c : kEvents) {
    SCOPED_TRACE(c.name);
    Edit({"x", "    y"}, 1, 4);
    EXPECT_EQ(Offer(c.event), c.result);
    EXPECT_EQ(editor_.Line(1), c.handled ? "y" : "    y");
    // Anything but a handled press leaves the editor unasked.
    if (!c.handled) {
      EXPECT_EQ(host_.CallLog(), Calls{});
    }
  }
}

TEST_F(ModuleTest, EachPressIsOneOutdentStep) {
  Start();
  Edit({"a", "    b", "        c", "            d"}, 3, 12);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.Line(3), "        d");
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.Line(3), "    d");
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.Line(3), "d");
  EXPECT_EQ(PressBackSpace(), 0);  // at position 0 the editor's own BackSpace
}

// ---- A host that reuses or withholds what it hands out --------------------

TEST_F(ModuleTest, TheLineIsCopiedBeforeOtherLinesAreRead) {
  Start();
  host_.ScrambleOldTexts(true);
  Edit({"  top", "", "\t\tdeep text"}, 2, 2);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.Line(2), "  deep text");
  EXPECT_EQ(editor_.CursorColumn(), 2);
}

struct RefusalCase {
  const char* name;
  int command;
  int after;  // calls of that command answered before the refusal
  Calls calls;
};

const RefusalCase kRefusals[] = {
    {"cursor unknown", ECTL_GETINFO, 0, {"GETINFO"}},
    {"cursor's line unread", ECTL_GETSTRING, 0, {"GETINFO", "GETSTRING -1"}},
    {"line above unread", ECTL_GETSTRING, 1,
     {"GETINFO", "GETSTRING -1", "GETSTRING 1"}},
    {"column unknown", ECTL_REALTOTAB, 0,
     {"GETINFO", "GETSTRING -1", "GETSTRING 1", "GETSTRING 0", "REALTOTAB 0 0"}},
};

TEST_F(ModuleTest, ARecordTheHostDidNotFillIsNeverActedOn) {
  Start();
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    standin::Editor fresh;
    standin::Host host(fresh);  // the newest host serves the module
    host.RefuseCommand(c.command, c.after);
    fresh = standin::Editor({"x", "   ", "    y"});
    fresh.SetCursor(2, 4);
    const INPUT_RECORD press = standin::KeyEvent(8, true);
    EXPECT_EQ(module_->ProcessEditorInput(&press), 0);
    EXPECT_EQ(fresh.Line(2), "    y");
    EXPECT_EQ(host.CallLog(), c.calls);
  }
}

}  // namespace

// The host gives a line set without an end of its own the editor's default
// one where it had none: the module passes each line's own end back, so an
// outdent never changes the file's line ends.
TEST_F(ModuleTest, AnOutdentKeepsTheLineEnds) {
  struct Row {
    const char* name;
    std::string before, after;
    int line;
  } rows[] = {
      {"a last line without a line end", "x\n    y", "x\ny", 1},
      {"a last line with one", "x\n    y\n", "x\ny\n", 1},
      {"a CRLF line", "x\r\n    y\r\nz", "x\r\ny\r\nz", 1},
  };
  StartWithCopySpaces(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    editor_.SetText(row.before);
    editor_.SetCursor(row.line, 4);
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(outdent_cases::Quoted(editor_.Text()), outdent_cases::Quoted(row.after));
  }
}

// A locked editor refuses the line but takes the cursor move: the key is
// left to the editor, and neither the line nor the cursor changes.
TEST_F(ModuleTest, ALockedEditorIsLeftAlone) {
  Start();
  Edit({"x", "    y"}, 1, 4);
  host_.Lock(true);
  host_.ClearCallLog();
  EXPECT_EQ(PressBackSpace(), 0);
  EXPECT_EQ(host_.CallLog(), Calls{"GETINFO"});
  EXPECT_EQ(editor_.Line(1), "    y");
  EXPECT_EQ(editor_.CursorAt().position, 4);
}
