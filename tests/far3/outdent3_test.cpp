// BackSpace in the editor, through the interface-3 module's
// ProcessEditorInputW: the edge cases of the 1.70 table in UTF-16, code
// units beyond ASCII, the undo grouping, the line end, and records the
// host did not fill.
#include <climits>
#include <string>
#include <vector>

#include "tests/far3/far3_fixture.h"

namespace {

using Calls = std::vector<std::string>;
using standin3::Escape;

struct OutdentCase {
  const char* name;
  std::vector<std::wstring> lines;
  std::intptr_t line, position;  // the cursor, as a code-unit position
  bool copySpaces;
  std::intptr_t result;
  std::wstring newLine;  // the cursor's line afterwards
  int column;            // the cursor's column afterwards
  Calls search;          // the search's calls, when the key is handled
  bool set = true;       // whether a handled key sets the line
  int tabSize = 8;
};

void PrintTo(const OutdentCase& c, std::ostream* out) { *out << c.name; }

std::string Show(const std::vector<std::wstring>& lines) {
  std::string shown;
  for (const std::wstring& line : lines) shown += "  \"" + Escape(line) + "\"\n";
  return shown;
}

// The editor commands of a handled BackSpace: the cursor and its line, the
// search, then the line set and the cursor move as one undo step, then the
// redraw. The line keeps its own end.
Calls Handled(const OutdentCase& c, const std::wstring& end) {
  Calls calls{"GETINFO", "GETSTRING -1"};
  calls.insert(calls.end(), c.search.begin(), c.search.end());
  const std::string move = "SETPOSITION " + std::to_string(c.column);
  if (c.set) {
    calls.insert(calls.end(),
                 {"UNDO BEGIN",
                  "SETSTRING -1 \"" + Escape(c.newLine) + "\" end \"" + Escape(end) + "\"",
                  move, "UNDO END"});
  } else {
    calls.push_back(move);
  }
  calls.push_back("REDRAW");
  return calls;
}

const std::wstring kZeroQ(L"\0q", 2);
const Calls kOwnBackSpace{"GETINFO", "GETSTRING -1"};

const OutdentCase kCases[] = {
    // ---- The 1.70 table's cases, in UTF-16 --------------------------------
    {"two tabs below four spaces take the four spaces",
     {L"    if (x)", L"\t\tfoo();"}, 1, 2, false, 1, L"    foo();", 4,
     {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"a blank line above is passed over without a conversion",
     {L"top", L"", L"\t\tx"}, 2, 2, false, 1, L"x", 0,
     {"GETSTRING 1", "GETSTRING 0", "REALTOTAB 0 0"}},
    {"a line of only tabs and spaces above is passed over",
     {L"x", L" \t \t   ", L"    y"}, 2, 4, false, 1, L"y", 0,
     {"GETSTRING 1", "GETSTRING 0", "REALTOTAB 0 0"}},
    {"the nearest shallower line wins, not the deepest",
     {L"        eight", L"zero", L"            twelve"}, 2, 12, false, 1, L"twelve", 0,
     {"GETSTRING 1", "REALTOTAB 1 0"}},
    {"a line at the same column is passed over",
     {L"    a", L"    b"}, 1, 4, false, 1, L"b", 0, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"columns are compared, not positions",
     {L"  \tx", L"    y"}, 1, 4, false, 1, L"y", 0, {"GETSTRING 0", "REALTOTAB 0 3"}},
    {"the reference's tab is copied unit for unit",
     {L"\tone", L"            two"}, 1, 12, false, 1, L"\ttwo", 8,
     {"GETSTRING 0", "REALTOTAB 0 1"}},
    {"the line's trailing blanks are kept",
     {L"a", L"  b \t"}, 1, 2, true, 1, L"b \t", 0, {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"the editor's tab size decides the columns",
     {L"\tx", L"\t\ty"}, 1, 2, false, 1, L"\ty", 4, {"GETSTRING 0", "REALTOTAB 0 1"}, true, 4},
    {"a blank line takes the indentation with CopySpaces on",
     {L"    text", L"        "}, 1, 8, true, 1, L"    ", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"a blank line is emptied with CopySpaces off",
     {L"    text", L"        "}, 1, 8, false, 1, L"", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"a blank line's cursor column decides the reference",
     {L"top", L"    four", L"        "}, 2, 3, true, 1, L"", 0,
     {"GETSTRING 1", "REALTOTAB 1 4", "GETSTRING 0", "REALTOTAB 0 0"}},
    {"an empty line with CopySpaces off is not set, and no undo step is made",
     {L"    four", L""}, 1, 6, false, 1, L"", 4, {"GETSTRING 0", "REALTOTAB 0 4"}, false},
    {"an empty line with CopySpaces on takes the indentation",
     {L"    four", L""}, 1, 6, true, 1, L"    ", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"an empty line with nothing above goes to column 0",
     {L"", L""}, 1, 6, false, 1, L"", 0, {"GETSTRING 0"}, false},
    {"on line 0 a line with text loses its indentation",
     {L"   x"}, 0, 3, false, 1, L"x", 0, {}},
    {"on line 0 a blank line is set empty with CopySpaces on",
     {L"   "}, 0, 2, true, 1, L"", 0, {}},
    {"on line 0 a blank line is emptied with CopySpaces off",
     {L"   "}, 0, 2, false, 1, L"", 0, {}},
    {"a form feed is text on the cursor's line",
     {L"a", L"  \fb"}, 1, 2, false, 1, L"\fb", 0, {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"a zero unit is text and is kept",
     {L"top", L"  " + kZeroQ}, 1, 2, false, 1, kZeroQ, 0, {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"cursor position 0 on a line with text", {L"a", L"  b"}, 1, 0, false, 0, L"  b", 0,
     {}},
    {"cursor position 0 on a blank line", {L"a", L"   "}, 1, 0, true, 0, L"   ", 0, {}},
    {"cursor inside the leading blanks", {L"a", L"    b"}, 1, 2, false, 0, L"    b", 2,
     kOwnBackSpace},
    {"cursor after the first non-blank", {L"a", L"  bc"}, 1, 3, false, 0, L"  bc", 3,
     kOwnBackSpace},
    {"cursor beyond the end of a line with text", {L"a", L"  b"}, 1, 6, false, 0, L"  b", 6,
     kOwnBackSpace},

    // ---- Code units beyond ASCII ----------------------------------------------
    {"Cyrillic text keeps its units",
     {L"    \x0435\x0441\x043b\x0438", L"\t\t\x0442\x043e"}, 1, 2, false, 1,
     L"    \x0442\x043e", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"a surrogate pair leading the line is text, and both units are kept",
     {L"x", L"  \xd83d\xde00 smile"}, 1, 2, false, 1, L"\xd83d\xde00 smile", 0,
     {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"a surrogate pair leading a line above makes it the reference",
     {L"  \xd83d\xde00", L"        y"}, 1, 8, false, 1, L"  y", 2,
     {"GETSTRING 0", "REALTOTAB 0 2"}},
    {"a lone low surrogate is text",
     {L"a", L" \xde00"}, 1, 1, false, 1, L"\xde00", 0, {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"a no-break space is text on a line above",
     {L"    \x00a0", L"        w"}, 1, 8, false, 1, L"    w", 4,
     {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"a no-break space leads the cursor's line",
     {L"a", L"  \x00a0" L"b"}, 1, 2, false, 1, L"\x00a0" L"b", 0,
     {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"a line of no-break spaces is not blank", {L"a", L"\x00a0\x00a0"}, 1, 2, true, 0,
     L"\x00a0\x00a0", 2, kOwnBackSpace},
    {"an ideographic space is not blank", {L"a", L"\x3000x"}, 1, 1, false, 0, L"\x3000x", 1,
     kOwnBackSpace},
};

class OutdentTable : public Far3Test, public testing::WithParamInterface<OutdentCase> {};

TEST_P(OutdentTable, BackSpace) {
  const OutdentCase& c = GetParam();
  StartWithCopySpaces(c.copySpaces);
  Edit(c.lines, c.line, c.position, c.tabSize);
  const std::wstring end = editor_.lines[c.line].end;

  EXPECT_EQ(PressBackSpace(), c.result);

  std::vector<std::wstring> expected = c.lines;
  expected[c.line] = c.newLine;
  EXPECT_EQ(editor_.Texts(), expected) << "before:\n" << Show(c.lines)
                                      << "after:\n" << Show(editor_.Texts());
  EXPECT_EQ(editor_.cursorLine, c.line);
  EXPECT_EQ(editor_.CursorColumn(), c.column);
  EXPECT_EQ(host_.CallLog(), c.result == 1 ? Handled(c, end)
                             : c.search.empty() ? Calls{"GETINFO"} : c.search);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutdentTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OutdentCase>& info) {
                           return TestName(info.param.name);
                         });

// ---- Which events are BackSpace ---------------------------------------------------

struct EventCase {
  const char* name;
  far3::ProcessEditorInputInfo event;
  std::intptr_t result;
  bool handled;  // the line was outdented
};

using standin3::KeyEvent;
constexpr WORD kMacro = far3::FARMACRO_KEY_EVENT;

const EventCase kEvents[] = {
    {"press", KeyEvent(8, true, VK_BACK), 1, true},
    {"press with Ctrl and Shift", KeyEvent(8, true, VK_BACK, 0x0008 | 0x0010), 1, true},
    {"press repeated three times", KeyEvent(8, true, VK_BACK, 0, 3), 1, true},
    {"press with another key code", KeyEvent(8, true, 'H'), 1, true},
    {"press played back by a macro", KeyEvent(8, true, VK_BACK, 0, 1, kMacro), 1, true},
    {"release played back by a macro", KeyEvent(8, false, VK_BACK, 0, 1, kMacro), 1, false},
    {"release", KeyEvent(8, false, VK_BACK), 1, false},
    {"U+0108, whose low byte is 8", KeyEvent(0x0108, true, 'C'), 0, false},
    {"U+FF08, whose low byte is 8", KeyEvent(0xff08, true, 0), 0, false},
    {"U+0800, whose high byte is 8", KeyEvent(0x0800, true, 0), 0, false},
    {"another character", KeyEvent(L'a', true, 'A'), 0, false},
    {"BackSpace key without its character", KeyEvent(0, true, VK_BACK), 0, false},
    {"mouse event", KeyEvent(8, true, VK_BACK, 0, 1, MOUSE_EVENT), 0, false},
    {"focus event", KeyEvent(8, true, VK_BACK, 0, 1, FOCUS_EVENT), 0, false},
    {"a macro's other event", KeyEvent(8, true, VK_BACK, 0, 1, MOUSE_EVENT | 0x8000), 0, false},
};

TEST_F(Far3Test, OnlyTheCharacterEightIsBackSpace) {
  Start();
  for (const EventCase& c : kEvents) {
    SCOPED_TRACE(c.name);
    Edit({L"x", L"    y"}, 1, 4);
    EXPECT_EQ(Offer(c.event), c.result);
    EXPECT_EQ(editor_.lines[1].text, c.handled ? L"y" : L"    y");
    if (!c.handled) {
      EXPECT_EQ(host_.CallLog(), Calls{});
    }
  }
}

TEST_F(Far3Test, EachPressIsOneOutdentStep) {
  Start();
  Edit({L"a", L"    b", L"        c", L"            d"}, 3, 12);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[3].text, L"        d");
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[3].text, L"    d");
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[3].text, L"d");
  EXPECT_EQ(PressBackSpace(), 0);  // at position 0 the editor's own BackSpace
}

// ---- The line keeps its own line end ------------------------------------------------

TEST_F(Far3Test, TheLineEndIsPassedBack) {
  Start();
  for (const std::wstring end : {L"\r\n", L"\n", L""}) {
    SCOPED_TRACE(Escape(end));
    Edit({L"x", L"    y", L"z"}, 1, 4);
    editor_.lines[1].end = end;
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(editor_.lines[1].text, L"y");
    EXPECT_EQ(editor_.lines[1].end, end);
    EXPECT_EQ(host_.CallLog().at(5), "SETSTRING -1 \"y\" end \"" + Escape(end) + "\"");
  }
}

TEST_F(Far3Test, TheLineAndItsEndAreCopiedBeforeOtherLinesAreRead) {
  Start();
  host_.ScrambleOldTexts(true);
  Edit({L"  top", L"", L"\t\tdeep \x0442\x0435\x043a\x0441\x0442"}, 2, 2);
  editor_.lines[2].end = L"\r\n";
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[2].text, L"  deep \x0442\x0435\x043a\x0441\x0442");
  EXPECT_EQ(editor_.lines[2].end, L"\r\n");
  EXPECT_EQ(editor_.CursorColumn(), 2);
}

// ---- Records the host did not fill, or filled with what it cannot mean ----------------

struct RefusalCase {
  const char* name;
  far3::EDITOR_CONTROL_COMMANDS command;
  int after;  // calls of that command answered before the refusal
  Calls calls;
};

const RefusalCase kRefusals[] = {
    {"cursor unknown", far3::ECTL_GETINFO, 0, {"GETINFO"}},
    {"cursor's line unread", far3::ECTL_GETSTRING, 0, {"GETINFO", "GETSTRING -1"}},
    {"line above unread", far3::ECTL_GETSTRING, 1, {"GETINFO", "GETSTRING -1", "GETSTRING 1"}},
    {"column unknown", far3::ECTL_REALTOTAB, 0,
     {"GETINFO", "GETSTRING -1", "GETSTRING 1", "GETSTRING 0", "REALTOTAB 0 0"}},
};

TEST_F(Far3Test, ARecordTheHostDidNotFillIsNeverActedOn) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    standin3::Editor fresh = standin3::Editor::Of({L"x", L"   ", L"    y"}, 2, 4);
    standin3::Host3 host(fresh, global_.Guid);  // the newest host serves the module
    host.RefuseCommand(c.command, c.after);
    const far3::PluginStartupInfo info = host.StartupInfo();
    module_.SetStartupInfoW(&info);
    host.ClearCallLog();
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(fresh.lines[2].text, L"    y");
    EXPECT_EQ(host.CallLog(), c.calls);
  }
}

struct CursorCase {
  const char* name;
  std::intptr_t curLine, curPos, curTabPos;
};

const CursorCase kCursors[] = {
    {"the lowest line number", INTPTR_MIN, 4, 4},
    {"line -1", -1, 4, 4},
    {"a negative position", 1, -4, 4},
    {"the lowest position", 1, INTPTR_MIN, 4},
    {"a negative column", 1, 4, -1},
};

TEST_F(Far3Test, ACursorTheHostCannotMeanIsLeftToTheEditor) {
  Start();
  for (const CursorCase& c : kCursors) {
    SCOPED_TRACE(c.name);
    Edit({L"x", L"    y"}, 1, 4);
    host_.OverrideInfo(c.curLine, c.curPos, c.curTabPos);
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(editor_.lines[1].text, L"    y");
    EXPECT_EQ(host_.CallLog(), Calls{"GETINFO"});
  }
}

TEST_F(Far3Test, ALineTheHostCannotMeanIsLeftToTheEditor) {
  Start();
  static const wchar_t kText[] = L"    y";
  struct {
    const char* name;
    std::intptr_t line, length;
    const wchar_t *text, *end;
  } const cases[] = {
      {"cursor's line with a negative length", -1, -1, kText, L"\n"},
      {"cursor's line without a text", -1, 5, nullptr, L"\n"},
      {"cursor's line without a line end", -1, 5, kText, nullptr},
      {"cursor's line with a line end of eight units", -1, 5, kText, L"\r\r\r\r\r\r\r\n"},
      {"line above with a negative length", 0, INTPTR_MIN, kText, L"\n"},
      {"line above without a text", 0, 1, nullptr, L"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin3::Editor fresh = standin3::Editor::Of({L"x", L"    y"}, 1, 4);
    standin3::Host3 host(fresh, global_.Guid);
    host.OverrideString(c.line == -1 ? 1 : c.line, c.length, c.text, c.end);
    const far3::PluginStartupInfo info = host.StartupInfo();
    module_.SetStartupInfoW(&info);
    host.ClearCallLog();
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(fresh.lines[1].text, L"    y");
    for (const std::string& call : host.CallLog())
      EXPECT_EQ(call.find("GET"), 0u) << "only reads, no change: " << call;
  }
}

TEST_F(Far3Test, ALockedEditorGetsItsOwnBackSpace) {
  Start();
  Edit({L"x", L"    y"}, 1, 4);
  editor_.locked = true;
  EXPECT_EQ(PressBackSpace(), 0);
  EXPECT_EQ(editor_.lines[1].text, L"    y");
  EXPECT_EQ(editor_.cursorPosition, 4);
  EXPECT_EQ(host_.CallLog(), Calls{"GETINFO"});
}

TEST_F(Far3Test, AShortEventRecordIsNotRead) {
  Start();
  Edit({L"x", L"    y"}, 1, 4);
  far3::ProcessEditorInputInfo event = KeyEvent(8, true, VK_BACK);
  event.StructSize = far3::kEditorInputUsedSize - 1;
  EXPECT_EQ(Offer(event), 0);
  EXPECT_EQ(host_.CallLog(), Calls{});
  // An older host's record that ends with the event is whole enough.
  event.StructSize = far3::kEditorInputUsedSize;
  EXPECT_EQ(Offer(event), 1);
  EXPECT_EQ(editor_.lines[1].text, L"y");
  EXPECT_EQ(module_.ProcessEditorInputW(nullptr), 0);
}

}  // namespace
