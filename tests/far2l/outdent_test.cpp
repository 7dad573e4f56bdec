// BackSpace in far2l's editor, through the module's ProcessEditorInputW:
// the tests every host generation runs (tests/outdent_hosts.h) with this
// generation's fixture, which events are far2l's BackSpace among them; then
// text beyond ASCII and far2l's cells, the lone CR line end, and records
// far2l did not fill.
#include <climits>
#include <string>
#include <vector>

#include "tests/far2l/far2l_fixture.h"
#include "tests/outdent_hosts.h"
#include "tests/wide_text.h"

namespace {

using Calls = std::vector<std::string>;
using outdent_cases::OutdentCase;
using standin_far2l::Escape;
using standin_far2l::KeyEvent;
using namespace far2l;

using Text = std::wstring;
const auto kEscape = [](const Text& units) { return standin_far2l::Escape(units); };

Text Widen(const std::string& bytes) { return wide_text::Widen<Text>(bytes); }
std::vector<Text> Widen(const std::vector<std::string>& lines) {
  return wide_text::Widen<Text>(lines);
}
std::string Show(const std::vector<Text>& lines) { return wide_text::Show(lines, kEscape); }
Calls Handled(Calls search, bool setsLine, const Text& newLine, const Text& end, int column) {
  return wide_text::Handled(std::move(search), setsLine, newLine, end, column, kEscape);
}

// ---- The tests every host generation runs -------------------------------------

std::string Narrow(const Text& units) { return wide_text::Narrow(units); }

using outdent_hosts::Command;
using outdent_hosts::EventCase;

// The far2l module through the far2l stand-in host, each byte of the shared
// texts one UTF-32 unit.
class Far2lOutdent : public Far2lTest {
 public:
  using Event = INPUT_RECORD;

  // far2l's BackSpace is a press of virtual key 8 without Ctrl or Alt,
  // whatever the character: its terminal front end sends none, its
  // graphical one 8. A release is left to the editor, as is the record far2l
  // sends while idle.
  static std::vector<EventCase<Event>> Events() {
    return {
        {"press from the terminal: key 8, no character", KeyEvent(VK_BACK, true), 1, true},
        {"press from the graphical front end: key 8, character 8", KeyEvent(VK_BACK, true, 8),
         1, true},
        {"press with Shift", KeyEvent(VK_BACK, true, 0, SHIFT_PRESSED), 1, true},
        {"press repeated three times", KeyEvent(VK_BACK, true, 0, 0, 3), 1, true},
        {"press played back by a macro",
         KeyEvent(VK_BACK, true, 0, 0, 1, FARMACRO_KEY_EVENT), 1, true},
        {"release", KeyEvent(VK_BACK, false), 0, false},
        {"release with character 8", KeyEvent(VK_BACK, false, 8), 0, false},
        {"the record far2l sends while idle", standin_far2l::IdleEvent(), 0, false},
        {"Ctrl+BackSpace (left Ctrl)", KeyEvent(VK_BACK, true, 0, LEFT_CTRL_PRESSED), 0, false},
        {"Ctrl+BackSpace (right Ctrl)", KeyEvent(VK_BACK, true, 0, RIGHT_CTRL_PRESSED), 0,
         false},
        {"Alt+BackSpace (left Alt)", KeyEvent(VK_BACK, true, 0, LEFT_ALT_PRESSED), 0, false},
        {"Alt+BackSpace (right Alt)", KeyEvent(VK_BACK, true, 0, RIGHT_ALT_PRESSED), 0, false},
        {"Alt+BackSpace as far2l's terminal sends it: key 0x0c with Alt",
         KeyEvent(0x0c, true, 0, LEFT_ALT_PRESSED), 0, false},
        {"Ctrl+Shift+BackSpace",
         KeyEvent(VK_BACK, true, 0, LEFT_CTRL_PRESSED | SHIFT_PRESSED), 0, false},
        {"character 8 with another key", KeyEvent('H', true, 8), 0, false},
        {"another key", KeyEvent('A', true, L'a'), 0, false},
        {"a mouse event", KeyEvent(VK_BACK, true, 0, 0, 1, 2), 0, false},
    };
  }

  void Start(bool copySpaces) {
    host_.ClearInfoOverride();
    StartWithCopySpaces(copySpaces);
  }

  void StartReportingCursor(bool copySpaces, int line, int position) {
    StartWithCopySpaces(copySpaces);
    host_.OverrideInfo(line, position, 0);
  }

  void Edit(const std::vector<std::string>& lines, int line, int position, int tabSize = 8) {
    Far2lTest::Edit(Widen(lines), line, position, tabSize);
  }

  // Lines split after each "\n", each keeping its end ("\r\n" or "\n");
  // the last line has none. The file's last end is the one far2l gives a
  // line set with a null end.
  void EditText(const std::string& text, int line, int position) {
    editor_ = standin_far2l::Editor{};
    editor_.lines.clear();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const bool crLf = end > start && text[end - 1] == '\r';
      editor_.lines.push_back(
          {Widen(text.substr(start, end - start - crLf)), crLf ? L"\r\n" : L"\n"});
      editor_.fileEnd = editor_.lines.back().end;
    }
    editor_.lines.push_back({Widen(text.substr(start)), L""});
    editor_.cursorLine = line;
    editor_.cursorPosition = position;
    host_.ClearCallLog();
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const standin_far2l::Line& line : editor_.lines) lines.push_back(Narrow(line.text));
    return lines;
  }
  std::string Text() {
    std::string text;
    for (const standin_far2l::Line& line : editor_.lines) text += Narrow(line.text + line.end);
    return text;
  }
  int CursorLine() { return editor_.cursorLine; }
  int CursorPosition() { return editor_.cursorPosition; }
  int CursorColumn() { return editor_.CursorCell(); }

  const Calls& CallLog() { return host_.CallLog(); }
  const Calls& Problems() { return host_.Problems(); }

  void Refuse(Command command, int after) {
    static constexpr int kCommands[] = {ECTL_GETINFO, ECTL_GETSTRING, ECTL_REALTOTAB};
    host_.ClearRefusals();
    host_.RefuseCommand(kCommands[static_cast<int>(command)], after);
  }

  // far2l itself copies every ASCII line into one shared buffer, so reading
  // another line always overwrites what it handed out for the one before.
  void ScrambleOldTexts() {}
  void Lock() { editor_.locked = true; }

  // The search's calls (see outdent_cases.h) inside the calls of a handled
  // BackSpace: the line keeps its own end ("\n", none for the last line).
  static Calls CallsOf(const OutdentCase& c) {
    if (!c.handled) return outdent_hosts::CallsBeforeTheSearch(c);
    const bool last = c.cursorLine + 1 == static_cast<int>(c.lines.size());
    return Handled(outdent_cases::SearchLog(c, "GETSTRING ", "REALTOTAB "), c.setsLine,
                   Widen(c.newLine), last ? L"" : L"\n", c.column);
  }
};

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

// ---- The line keeps its own line end --------------------------------------------------

// Beyond the ends every host's test keeps: far2l's editor also keeps a lone
// CR as a line's end, and a null end would take the file's last one.
TEST_F(Far2lTest, ACarriageReturnLineEndIsPassedBack) {
  Start();
  Edit({L"x", L"    y", L"z"}, 1, 4);
  editor_.lines[1].end = L"\r";
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[1].text, L"y");
  EXPECT_EQ(editor_.lines[1].end, L"\r");
  EXPECT_EQ(host_.CallLog().at(5), "SETSTRING -1 \"y\" end \"\\r\"");
}

// ---- Records far2l did not fill, or filled with what it cannot mean ---------------------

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

}  // namespace

namespace outdent_hosts {
INSTANTIATE_TYPED_TEST_SUITE_P(Far2l, OutdentThroughTheHost, Far2lOutdent);
}  // namespace outdent_hosts
