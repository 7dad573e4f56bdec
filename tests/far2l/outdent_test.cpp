// BackSpace in far2l's editor, through the module's ProcessEditorInputW:
// the shared edge-case table in UTF-32 with far2l's shared line buffer,
// text beyond ASCII, which events are BackSpace, the line end, the undo
// pair, the lock, and records far2l did not fill.
#include <climits>
#include <string>
#include <vector>

#include "tests/far2l/far2l_fixture.h"
#include "tests/outdent_cases.h"

namespace {

using Calls = std::vector<std::string>;
using outdent_cases::OutdentCase;
using standin_far2l::Escape;
using standin_far2l::KeyEvent;
using namespace far2l;

// Each byte of a shared row as one UTF-32 unit.
std::wstring Widen(const std::string& bytes) {
  std::wstring units;
  for (unsigned char byte : bytes) units += static_cast<wchar_t>(byte);
  return units;
}

std::vector<std::wstring> Widen(const std::vector<std::string>& lines) {
  std::vector<std::wstring> wide;
  for (const std::string& line : lines) wide.push_back(Widen(line));
  return wide;
}

std::string Show(const std::vector<std::wstring>& lines) {
  std::string shown;
  for (const std::wstring& line : lines) shown += "  \"" + Escape(line) + "\"\n";
  return shown;
}

// The editor commands of a handled BackSpace around the search's: the line
// set and the cursor move as one undo step, the line keeping its own end
// (none for the last line), then the redraw.
Calls Handled(Calls search, bool setsLine, const std::wstring& newLine,
              const std::wstring& end, int column) {
  Calls calls{"GETINFO", "GETSTRING -1"};
  calls.insert(calls.end(), search.begin(), search.end());
  const std::string move = "SETPOSITION " + std::to_string(column);
  if (setsLine) {
    calls.insert(calls.end(),
                 {"UNDO BEGIN",
                  "SETSTRING -1 \"" + Escape(newLine) + "\" end \"" + Escape(end) + "\"",
                  move, "UNDO END"});
  } else {
    calls.push_back(move);
  }
  calls.push_back("REDRAW");
  return calls;
}

// ---- The edge cases shared with the core and the other modules ---------------------

class SharedTable : public Far2lTest, public testing::WithParamInterface<OutdentCase> {};

TEST_P(SharedTable, BackSpace) {
  const OutdentCase& c = GetParam();
  StartWithCopySpaces(c.copySpaces);
  const bool misreported = c.cursorLine < 0 || c.cursorPosition < 0;
  Edit(Widen(c.lines), misreported ? 0 : c.cursorLine, misreported ? 0 : c.cursorPosition,
       c.tabSize);
  if (misreported) host_.OverrideInfo(c.cursorLine, c.cursorPosition, 0);
  const standin_far2l::Editor before = editor_;

  EXPECT_EQ(PressBackSpace(), c.handled ? 1 : 0);

  std::vector<std::wstring> expected = Widen(c.lines);
  if (c.handled) expected[c.cursorLine] = Widen(c.newLine);
  EXPECT_EQ(editor_.Texts(), expected) << "before:\n" << Show(Widen(c.lines))
                                      << "after:\n" << Show(editor_.Texts());
  EXPECT_EQ(editor_.cursorLine, before.cursorLine);
  Calls calls{"GETINFO"};
  if (c.handled) {
    EXPECT_EQ(editor_.CursorCell(), c.column);
    calls = Handled(outdent_cases::SearchLog(c, "GETSTRING ", "REALTOTAB "), c.setsLine,
                    Widen(c.newLine), before.lines[c.cursorLine].end, c.column);
  } else {
    EXPECT_EQ(editor_.cursorPosition, before.cursorPosition);
    if (c.cursorLine >= 0 && c.cursorPosition > 0) calls.push_back("GETSTRING -1");
  }
  EXPECT_EQ(host_.CallLog(), calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedTable, testing::ValuesIn(outdent_cases::kOutdentCases),
                         [](const testing::TestParamInfo<OutdentCase>& info) {
                           return outdent_cases::TestNameOf(info.param);
                         });

// ---- Text beyond ASCII, and far2l's cells ---------------------------------------------

struct UnicodeCase {
  const char* name;
  std::vector<std::wstring> lines;
  int line, position;  // the cursor, as a code-unit position
  bool handled;
  std::wstring newLine = {};  // the cursor's line afterwards, when handled
  int column = 0;
  Calls search = {};
};

void PrintTo(const UnicodeCase& c, std::ostream* out) { *out << c.name; }

const UnicodeCase kUnicodeCases[] = {
    {"Cyrillic text keeps its units",
     {L"    \x0435\x0441\x043b\x0438", L"\t\t\x0442\x043e"}, 1, 2, true,
     L"    \x0442\x043e", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"full-width text keeps its units",
     {L"\t\x6f22\x5b57", L"\t\t\x30c6\x30b9\x30c8 x"}, 1, 2, true, L"\t\x30c6\x30b9\x30c8 x", 8,
     {"GETSTRING 0", "REALTOTAB 0 1"}},
    {"an emoji is one unit leading the line",
     {L"x", L"  \U0001f600 smile"}, 1, 2, true, L"\U0001f600 smile", 0,
     {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"an emoji leading a line above makes it the reference",
     {L"  \U0001f600", L"        y"}, 1, 8, true, L"  y", 2, {"GETSTRING 0", "REALTOTAB 0 2"}},
    {"an ASCII line below a full-width one is copied before the search",
     {L"  \x6f22", L"    int x;"}, 1, 4, true, L"  int x;", 2, {"GETSTRING 0", "REALTOTAB 0 2"}},
    {"a no-break space is text on a line above",
     {L"    \x00a0", L"        w"}, 1, 8, true, L"    w", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"a line of no-break spaces is not blank", {L"a", L"\x00a0\x00a0"}, 1, 2, false},
    {"an ideographic space is not blank", {L"a", L"\x3000x"}, 1, 1, false},
};

class UnicodeTable : public Far2lTest, public testing::WithParamInterface<UnicodeCase> {};

TEST_P(UnicodeTable, BackSpace) {
  const UnicodeCase& c = GetParam();
  Start();
  Edit(c.lines, c.line, c.position);
  const std::wstring end = editor_.lines[c.line].end;

  EXPECT_EQ(PressBackSpace(), c.handled ? 1 : 0);

  std::vector<std::wstring> expected = c.lines;
  if (c.handled) expected[c.line] = c.newLine;
  EXPECT_EQ(editor_.Texts(), expected) << "before:\n" << Show(c.lines)
                                      << "after:\n" << Show(editor_.Texts());
  if (c.handled) {
    EXPECT_EQ(editor_.CursorCell(), c.column);
    EXPECT_EQ(host_.CallLog(), Handled(c.search, true, c.newLine, end, c.column));
  } else {
    EXPECT_EQ(editor_.cursorPosition, c.position);
    EXPECT_EQ(host_.CallLog(), (Calls{"GETINFO", "GETSTRING -1"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnicodeTable, testing::ValuesIn(kUnicodeCases),
                         [](const testing::TestParamInfo<UnicodeCase>& info) {
                           return TestName(info.param.name);
                         });

// The stand-in counts cells as far2l was measured to: a tab to its stop,
// full-width characters and emoji two cells.
TEST(Far2lCells, TheStandInCountsCellsAsFar2lDoes) {
  const standin_far2l::Editor editor = standin_far2l::Editor::Of(
      {L"\t\x6f22\x5b57\tx", L"        \x6f22\x5b57\x30c6\x30b9\x30c8",
       L"        emoji \U0001f600 end"});
  const int tabLine[] = {0, 8, 10, 12, 16, 17};
  for (int position = 0; position < 6; ++position)
    EXPECT_EQ(editor.CellOf(0, position), tabLine[position]) << position;
  EXPECT_EQ(editor.CellOf(1, 8), 8);
  EXPECT_EQ(editor.CellOf(1, 9), 10);
  EXPECT_EQ(editor.CellOf(1, 10), 12);
  EXPECT_EQ(editor.CellOf(2, 14), 14);
  EXPECT_EQ(editor.CellOf(2, 15), 16);
  EXPECT_EQ(editor.PositionOf(0, 9), 1);  // inside a full-width character
  EXPECT_EQ(editor.PositionOf(0, 12), 3);
}

// ---- Which events are BackSpace ---------------------------------------------------

struct EventCase {
  const char* name;
  INPUT_RECORD event;
  bool handled;  // the line was outdented and the key taken
};

const EventCase kEvents[] = {
    {"press from the terminal: key 8, no character", KeyEvent(VK_BACK, true), true},
    {"press from the graphical front end: key 8, character 8", KeyEvent(VK_BACK, true, 8),
     true},
    {"press with Shift", KeyEvent(VK_BACK, true, 0, SHIFT_PRESSED), true},
    {"press repeated three times", KeyEvent(VK_BACK, true, 0, 0, 3), true},
    {"press played back by a macro", KeyEvent(VK_BACK, true, 0, 0, 1, FARMACRO_KEY_EVENT),
     true},
    {"release", KeyEvent(VK_BACK, false), false},
    {"release with character 8", KeyEvent(VK_BACK, false, 8), false},
    {"the record far2l sends while idle", standin_far2l::IdleEvent(), false},
    {"Ctrl+BackSpace (left Ctrl)", KeyEvent(VK_BACK, true, 0, LEFT_CTRL_PRESSED), false},
    {"Ctrl+BackSpace (right Ctrl)", KeyEvent(VK_BACK, true, 0, RIGHT_CTRL_PRESSED), false},
    {"Alt+BackSpace (left Alt)", KeyEvent(VK_BACK, true, 0, LEFT_ALT_PRESSED), false},
    {"Alt+BackSpace (right Alt)", KeyEvent(VK_BACK, true, 0, RIGHT_ALT_PRESSED), false},
    {"Alt+BackSpace as far2l's terminal sends it: key 0x0c with Alt",
     KeyEvent(0x0c, true, 0, LEFT_ALT_PRESSED), false},
    {"Ctrl+Shift+BackSpace", KeyEvent(VK_BACK, true, 0, LEFT_CTRL_PRESSED | SHIFT_PRESSED),
     false},
    {"character 8 with another key", KeyEvent('H', true, 8), false},
    {"another key", KeyEvent('A', true, L'a'), false},
    {"a mouse event", KeyEvent(VK_BACK, true, 0, 0, 1, 2), false},
};

TEST_F(Far2lTest, OnlyAPressOfKeyEightWithoutCtrlOrAltIsBackSpace) {
  Start();
  for (const EventCase& c : kEvents) {
    SCOPED_TRACE(c.name);
    Edit({L"x", L"    y"}, 1, 4);
    EXPECT_EQ(Offer(c.event), c.handled ? 1 : 0);
    EXPECT_EQ(editor_.lines[1].text, c.handled ? L"y" : L"    y");
    if (!c.handled) {
      EXPECT_EQ(host_.CallLog(), Calls{}) << "the editor is not even asked";
      EXPECT_EQ(editor_.cursorPosition, 4);
    }
  }
}

TEST_F(Far2lTest, EachPressIsOneOutdentStep) {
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

// ---- The line keeps its own line end --------------------------------------------------

TEST_F(Far2lTest, TheLinesOwnEndIsPassedBack) {
  Start();
  for (const std::wstring end : {L"\r\n", L"\n", L"\r", L""}) {
    SCOPED_TRACE(Escape(end));
    Edit({L"x", L"    y", L"z"}, 1, 4);
    editor_.lines[1].end = end;
    // The file's last line ends otherwise: a null end would take that one.
    editor_.fileEnd = end == L"\r\n" ? L"\n" : L"\r\n";
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(editor_.lines[1].text, L"y");
    EXPECT_EQ(editor_.lines[1].end, end);
    EXPECT_EQ(host_.CallLog().at(5), "SETSTRING -1 \"y\" end \"" + Escape(end) + "\"");
  }
}

// far2l copies every ASCII line into one shared buffer: the cursor line's
// text, read first, is overwritten by each line the search reads after it.
TEST_F(Far2lTest, TheCursorLineIsKeptApartFromTheSharedBuffer) {
  Start();
  Edit({L"  top", L"", L"\t\t\tdeeper", L"\t\tdeep text;"}, 3, 2);
  editor_.lines[3].end = L"\r\n";
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[3].text, L"  deep text;");
  EXPECT_EQ(editor_.lines[3].end, L"\r\n");
  EXPECT_EQ(editor_.CursorCell(), 2);
}

// ---- The undo pair and the lock ---------------------------------------------------

TEST_F(Far2lTest, TheLineSetAndTheCursorMoveAreOneUndoStep) {
  Start();
  Edit({L"y;", L"  y;"}, 1, 2);
  EXPECT_EQ(PressBackSpace(), 1);
  const Calls& calls = host_.CallLog();
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[4], "UNDO BEGIN");
  EXPECT_EQ(calls[5], "SETSTRING -1 \"y;\" end \"\"");
  EXPECT_EQ(calls[6], "SETPOSITION 0");
  EXPECT_EQ(calls[7], "UNDO END");
  EXPECT_EQ(calls[8], "REDRAW");
}

// far2l's locked editor refuses the line but would still move the cursor.
TEST_F(Far2lTest, ALockedEditorIsLeftAlone) {
  Start();
  for (const auto& lines : {std::vector<std::wstring>{L"x", L"    y"},
                            std::vector<std::wstring>{L"  x", L"        "}}) {
    Edit(lines, 1, 4);
    editor_.locked = true;
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(editor_.Texts(), lines);
    EXPECT_EQ(editor_.cursorPosition, 4);
    EXPECT_EQ(host_.CallLog(), Calls{"GETINFO"});
  }
}

// ---- Records far2l did not fill, or filled with what it cannot mean ---------------------

struct RefusalCase {
  const char* name;
  int command;
  int after;  // calls of that command answered before the refusal
  Calls calls;
};

const RefusalCase kRefusals[] = {
    {"cursor unknown", ECTL_GETINFO, 0, {"GETINFO"}},
    {"cursor's line unread", ECTL_GETSTRING, 0, {"GETINFO", "GETSTRING -1"}},
    {"line above unread", ECTL_GETSTRING, 1, {"GETINFO", "GETSTRING -1", "GETSTRING 1"}},
    {"column unknown", ECTL_REALTOTAB, 0,
     {"GETINFO", "GETSTRING -1", "GETSTRING 1", "GETSTRING 0", "REALTOTAB 0 0"}},
};

TEST_F(Far2lTest, ARecordTheHostDidNotFillIsNeverActedOn) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    standin_far2l::Editor fresh = standin_far2l::Editor::Of({L"x", L"   ", L"    y"}, 2, 4);
    standin_far2l::Host host(fresh);  // the newest host serves the module
    host.RefuseCommand(c.command, c.after);
    const PluginStartupInfo info = host.StartupInfo();
    module_.SetStartupInfoW(&info);
    host.ClearCallLog();
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(fresh.lines[2].text, L"    y");
    EXPECT_EQ(host.CallLog(), c.calls);
  }
}

TEST_F(Far2lTest, ACursorTheHostCannotMeanIsLeftToTheEditor) {
  Start();
  const struct {
    const char* name;
    int curLine, curPos, curTabPos;
  } cases[] = {
      {"the lowest line number", INT_MIN, 4, 4},
      {"the lowest position", 1, INT_MIN, 4},
      {"a negative column", 1, 4, -1},
      {"the lowest column", 1, 4, INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Edit({L"x", L"    y"}, 1, 4);
    host_.OverrideInfo(c.curLine, c.curPos, c.curTabPos);
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(editor_.lines[1].text, L"    y");
    EXPECT_EQ(host_.CallLog(), Calls{"GETINFO"});
  }
}

TEST_F(Far2lTest, ALineTheHostCannotMeanIsLeftToTheEditor) {
  static const wchar_t kText[] = L"    y";
  const struct {
    const char* name;
    int line, length;
    const wchar_t *text, *end;
  } cases[] = {
      {"cursor's line with a negative length", -1, -1, kText, L"\n"},
      {"cursor's line without a text", -1, 5, nullptr, L"\n"},
      {"cursor's line without a line end", -1, 5, kText, nullptr},
      {"cursor's line with a line end of eight units", -1, 5, kText, L"\r\r\r\r\r\r\r\n"},
      {"line above with a negative length", 0, INT_MIN, kText, L"\n"},
      {"line above without a text", 0, 1, nullptr, L"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin_far2l::Editor fresh = standin_far2l::Editor::Of({L"x", L"    y"}, 1, 4);
    standin_far2l::Host host(fresh);
    host.OverrideString(c.line == -1 ? 1 : c.line, c.length, c.text, c.end);
    const PluginStartupInfo info = host.StartupInfo();
    module_.SetStartupInfoW(&info);
    host.ClearCallLog();
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(fresh.lines[1].text, L"    y");
    for (const std::string& call : host.CallLog())
      EXPECT_EQ(call.find("GET"), 0u) << "only reads, no change: " << call;
  }
}

TEST_F(Far2lTest, AShortStartupRecordLeavesTheModuleIdle) {
  Edit({L"x", L"    y"}, 1, 4);
  PluginStartupInfo info = host_.StartupInfo();
  info.StructSize = static_cast<int>(kStartupInfoUsedSize) - 1;
  module_.SetStartupInfoW(&info);
  EXPECT_EQ(PressBackSpace(), 0);
  EXPECT_EQ(host_.CallLog(), Calls{});
  // A record that ends with the last service used is whole enough.
  info.StructSize = static_cast<int>(kStartupInfoUsedSize);
  module_.SetStartupInfoW(&info);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[1].text, L"y");
  module_.SetStartupInfoW(nullptr);
  EXPECT_EQ(PressBackSpace(), 0);
  EXPECT_EQ(module_.ProcessEditorInputW(nullptr), 0);
}

}  // namespace
