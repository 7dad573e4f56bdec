// BackSpace in the editor, through the module's ProcessEditorInput.
#include <cctype>
#include <string>
#include <vector>

#include "tests/module_fixture.h"

namespace {

using Calls = std::vector<std::string>;

struct OutdentCase {
  const char* name;
  std::vector<std::string> lines;
  int line, position;  // the cursor, as a byte position
  bool copySpaces;
  int result;
  std::string newLine;  // the cursor's line afterwards
  int column;           // the cursor's column afterwards
  Calls calls;
  int tabSize = 8;
};

std::string Show(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += "  \"" + standin::Escape(line) + "\"\n";
  return shown;
}

const std::string kZeroQ("\0q", 2);

// The editor commands of a handled BackSpace around the search's own.
Calls Handled(Calls search, const std::string& set, int column) {
  Calls calls{"GETINFO", "GETSTRING -1"};
  calls.insert(calls.end(), search.begin(), search.end());
  if (!set.empty()) calls.push_back(set);
  calls.push_back("SETPOSITION " + std::to_string(column));
  calls.push_back("REDRAW");
  return calls;
}

const OutdentCase kCases[] = {
    {"two tabs below four spaces take the four spaces",
     {"    if (x)", "\t\tfoo();"}, 1, 2, false, 1, "    foo();", 4,
     Handled({"GETSTRING 0", "REALTOTAB 0 4"}, "SETSTRING -1 \"    foo();\"", 4)},
    {"a blank line above is passed over without a conversion",
     {"top", "", "\t\tx"}, 2, 2, false, 1, "x", 0,
     Handled({"GETSTRING 1", "GETSTRING 0", "REALTOTAB 0 0"}, "SETSTRING -1 \"x\"", 0)},
    {"a line of only tabs and spaces above is passed over",
     {"x", " \t \t   ", "    y"}, 2, 4, false, 1, "y", 0,
     Handled({"GETSTRING 1", "GETSTRING 0", "REALTOTAB 0 0"}, "SETSTRING -1 \"y\"", 0)},
    {"the nearest shallower line wins, not the deepest",
     {"        eight", "zero", "            twelve"}, 2, 12, false, 1, "twelve", 0,
     Handled({"GETSTRING 1", "REALTOTAB 1 0"}, "SETSTRING -1 \"twelve\"", 0)},
    {"a line at the same column is passed over",
     {"    a", "    b"}, 1, 4, false, 1, "b", 0,
     Handled({"GETSTRING 0", "REALTOTAB 0 4"}, "SETSTRING -1 \"b\"", 0)},
    {"columns are compared, not byte indexes",
     {"  \tx", "    y"}, 1, 4, false, 1, "y", 0,
     Handled({"GETSTRING 0", "REALTOTAB 0 3"}, "SETSTRING -1 \"y\"", 0)},
    {"the reference's tab is copied byte for byte",
     {"\tone", "            two"}, 1, 12, false, 1, "\ttwo", 8,
     Handled({"GETSTRING 0", "REALTOTAB 0 1"}, "SETSTRING -1 \"\\ttwo\"", 8)},
    {"the line's trailing blanks are kept",
     {"a", "  b \t"}, 1, 2, true, 1, "b \t", 0,
     Handled({"GETSTRING 0", "REALTOTAB 0 0"}, "SETSTRING -1 \"b \\t\"", 0)},
    {"the editor's tab size decides the columns",
     {"\tx", "\t\ty"}, 1, 2, false, 1, "\ty", 4,
     Handled({"GETSTRING 0", "REALTOTAB 0 1"}, "SETSTRING -1 \"\\ty\"", 4), 4},
    {"a blank line takes the indentation with CopySpaces on",
     {"    text", "        "}, 1, 8, true, 1, "    ", 4,
     Handled({"GETSTRING 0", "REALTOTAB 0 4"}, "SETSTRING -1 \"    \"", 4)},
    {"a blank line is emptied with CopySpaces off",
     {"    text", "        "}, 1, 8, false, 1, "", 4,
     Handled({"GETSTRING 0", "REALTOTAB 0 4"}, "SETSTRING -1 \"\"", 4)},
    {"a blank line's cursor column decides the reference",
     {"top", "    four", "        "}, 2, 3, true, 1, "", 0,
     Handled({"GETSTRING 1", "REALTOTAB 1 4", "GETSTRING 0", "REALTOTAB 0 0"},
             "SETSTRING -1 \"\"", 0)},
    {"an empty line with CopySpaces off is not set",
     {"    four", ""}, 1, 6, false, 1, "", 4,
     Handled({"GETSTRING 0", "REALTOTAB 0 4"}, "", 4)},
    {"an empty line with CopySpaces on takes the indentation",
     {"    four", ""}, 1, 6, true, 1, "    ", 4,
     Handled({"GETSTRING 0", "REALTOTAB 0 4"}, "SETSTRING -1 \"    \"", 4)},
    {"an empty line with nothing above goes to column 0",
     {"", ""}, 1, 6, false, 1, "", 0, Handled({"GETSTRING 0"}, "", 0)},
    {"on line 0 a line with text loses its indentation",
     {"   x"}, 0, 3, false, 1, "x", 0, Handled({}, "SETSTRING -1 \"x\"", 0)},
    {"on line 0 a blank line is set empty with CopySpaces on",
     {"   "}, 0, 2, true, 1, "", 0, Handled({}, "SETSTRING -1 \"\"", 0)},
    {"on line 0 a blank line is emptied with CopySpaces off",
     {"   "}, 0, 2, false, 1, "", 0, Handled({}, "SETSTRING -1 \"\"", 0)},
    {"a form feed is text on the cursor's line",
     {"a", "  \fb"}, 1, 2, false, 1, "\fb", 0,
     Handled({"GETSTRING 0", "REALTOTAB 0 0"}, "SETSTRING -1 \"\\x0cb\"", 0)},
    {"the byte 160 is text on a line above",
     {"    \xa0", "        w"}, 1, 8, false, 1, "    w", 4,
     Handled({"GETSTRING 0", "REALTOTAB 0 4"}, "SETSTRING -1 \"    w\"", 4)},
    {"a zero byte is text and is kept",
     {"top", std::string("  ") + kZeroQ}, 1, 2, false, 1, kZeroQ, 0,
     Handled({"GETSTRING 0", "REALTOTAB 0 0"}, "SETSTRING -1 \"\\x00q\"", 0)},
    // The editor's own BackSpace.
    {"cursor position 0 on a line with text",
     {"a", "  b"}, 1, 0, false, 0, "  b", 0, {"GETINFO"}},
    {"cursor position 0 on a blank line",
     {"a", "   "}, 1, 0, true, 0, "   ", 0, {"GETINFO"}},
    {"cursor inside the leading blanks",
     {"a", "    b"}, 1, 2, false, 0, "    b", 2, {"GETINFO", "GETSTRING -1"}},
    {"cursor after the first non-blank",
     {"a", "  bc"}, 1, 3, false, 0, "  bc", 3, {"GETINFO", "GETSTRING -1"}},
    {"cursor beyond the end of a line with text",
     {"a", "  b"}, 1, 6, false, 0, "  b", 6, {"GETINFO", "GETSTRING -1"}},
};

class OutdentTable : public ModuleTest,
                     public testing::WithParamInterface<OutdentCase> {};

TEST_P(OutdentTable, BackSpace) {
  const OutdentCase& c = GetParam();
  StartWithCopySpaces(c.copySpaces);
  Edit(c.lines, c.line, c.position, c.tabSize);

  EXPECT_EQ(PressBackSpace(), c.result);

  std::vector<std::string> expected = c.lines;
  expected[c.line] = c.newLine;
  EXPECT_EQ(editor_.Lines(), expected) << "before:\n" << Show(c.lines)
                                      << "after:\n" << Show(editor_.Lines());
  EXPECT_EQ(editor_.CursorAt().line, c.line);
  EXPECT_EQ(editor_.CursorColumn(), c.column);
  EXPECT_EQ(host_.CallLog(), c.calls);
  EXPECT_EQ(host_.Problems(), Calls{});
}

INSTANTIATE_TEST_SUITE_P(Cases, OutdentTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OutdentCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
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
