// BackSpace in the editor, through the interface-3 module's
// ProcessEditorInputW: the tests every host generation runs
// (tests/outdent_hosts.h) with this generation's fixture, then code units
// beyond ASCII, the undo grouping, the line end, and records the host did
// not fill.
#include <climits>
#include <string>
#include <vector>

#include "tests/far3/far3_fixture.h"
#include "tests/outdent_hosts.h"
#include "tests/wide_text.h"

namespace {

using Calls = std::vector<std::string>;
using outdent_cases::OutdentCase;
using standin3::Escape;
using namespace far3;

using Text = std::u16string;
// The shared helpers in wide_text take the escaping as an argument, so this host's Escape is
// wrapped in one object that both Show and Handled can be given.
const auto kEscape = [](const Text& units) { return standin3::Escape(units); };

Text Widen(const std::string& bytes) { return wide_text::Widen<Text>(bytes); }
std::vector<Text> Widen(const std::vector<std::string>& lines) {
  return wide_text::Widen<Text>(lines);
}
std::string Show(const std::vector<Text>& lines) { return wide_text::Show(lines, kEscape); }
// Builds the whole call log that a handled BackSpace must leave. `search` holds only the calls
// made while looking at the lines above; the reads before them and the change after them are added
// here, so a table row need not list them.
Calls Handled(Calls search, bool setsLine, const Text& newLine, const Text& end, int column) {
  return wide_text::Handled(std::move(search), setsLine, newLine, end, column, kEscape);
}

// ---- The tests every host generation runs -------------------------------------

std::string Narrow(const Text& units) { return wide_text::Narrow(units); }

using outdent_hosts::Command;
using outdent_hosts::EventCase;
using standin3::KeyEvent;

// The interface-3 module through the interface-3 stand-in host, each byte
// of the shared texts one UTF-16 unit.
class Far3Outdent : public Far3Test {
 public:
  using Event = far3::ProcessEditorInputInfo;

  // The host's BackSpace is the 16-bit character 8, typed or played back.
  static std::vector<EventCase<Event>> Events() {
    constexpr WORD kMacro = FARMACRO_KEY_EVENT;
    // The 16-bit character decides, not the key code: character 8 with 'H' expects 1, while
    // VK_BACK with character 0 expects 0. The character must be compared whole, since 0x0108 cut
    // to its low byte would be 8 too. A release of character 8 also expects 1, but with no change
    // to the text.
    return {
        {"press", KeyEvent(8, true, VK_BACK), 1, true},
        {"press with Ctrl and Shift", KeyEvent(8, true, VK_BACK, 0x0008 | 0x0010), 1, true},
        {"press repeated three times", KeyEvent(8, true, VK_BACK, 0, 3), 1, true},
        {"press with another key code", KeyEvent(8, true, 'H'), 1, true},
        {"press played back by a macro", KeyEvent(8, true, VK_BACK, 0, 1, kMacro), 1, true},
        {"release played back by a macro", KeyEvent(8, false, VK_BACK, 0, 1, kMacro), 1,
         false},
        {"release", KeyEvent(8, false, VK_BACK), 1, false},
        {"U+0108, whose low byte is 8", KeyEvent(0x0108, true, 'C'), 0, false},
        {"U+FF08, whose low byte is 8", KeyEvent(0xff08, true, 0), 0, false},
        {"U+0800, whose high byte is 8", KeyEvent(0x0800, true, 0), 0, false},
        {"another character", KeyEvent(u'a', true, 'A'), 0, false},
        {"BackSpace key without its character", KeyEvent(0, true, VK_BACK), 0, false},
        {"mouse event", KeyEvent(8, true, VK_BACK, 0, 1, MOUSE_EVENT), 0, false},
        {"focus event", KeyEvent(8, true, VK_BACK, 0, 1, FOCUS_EVENT), 0, false},
        {"a macro's other event", KeyEvent(8, true, VK_BACK, 0, 1, MOUSE_EVENT | 0x8000), 0,
         false},
    };
  }

  // Drops a cursor that StartReportingCursor may have set, so that the module is told of the one
  // in editor_ again.
  void Start(bool copySpaces) {
    host_.ClearInfoOverride();
    StartWithCopySpaces(copySpaces);
  }

  // From here on the host reports this cursor, with column 0, whatever editor_ holds. That lets a
  // test give the module a line or position that the lines do not have.
  void StartReportingCursor(bool copySpaces, int line, int position) {
    StartWithCopySpaces(copySpaces);
    host_.OverrideInfo(line, position, 0);
  }

  // This Edit hides the fixture's own, which takes UTF-16 lines, so the call below has to name
  // Far3Test; unqualified, it would look no further than this class and not compile.
  void Edit(const std::vector<std::string>& lines, int line, int position, int tabSize = 8) {
    Far3Test::Edit(Widen(lines), line, position, tabSize);
  }

  // Lines split after each "\n", each keeping its end ("\r\n" or "\n");
  // the last line has none.
  void EditText(const std::string& text, int line, int position) {
    editor_.lines.clear();
    std::size_t start = 0;
    // Each pass takes the text up to one "\n". With "a\r\nb" the first pass finds it at 2 and
    // stores "a" with "\r\n", then start becomes 3 and "b" is left for the last line. A text that
    // ends in "\n" thus gets an empty last line, and an empty text gets one empty line, so
    // editor_.lines[0] exists below.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      // Testing end > start first keeps an empty line from looking at the character before it,
      // which belongs to the line above or, at the start of the text, does not exist. The bool
      // then counts as 1 in the length, which cuts off the "\r".
      const bool crLf = end > start && text[end - 1] == '\r';
      editor_.lines.push_back({Widen(text.substr(start, end - start - crLf)), crLf ? u"\r\n" : u"\n"});
    }
    editor_.lines.push_back({Widen(text.substr(start)), u""});
    // The document's default end is that of its first line; a text of a single line has none to go
    // by and gets "\r\n".
    editor_.defaultEnd = editor_.lines.size() > 1 ? editor_.lines[0].end : u"\r\n";
    editor_.cursorLine = line;
    editor_.cursorPosition = position;
    host_.ClearCallLog();
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const standin3::Line& line : editor_.lines) lines.push_back(Narrow(line.text));
    return lines;
  }
  // Joins the lines with their ends, the reverse of EditText. Inside this class the name Text
  // means this function and not the alias for std::u16string above.
  std::string Text() {
    std::string text;
    for (const standin3::Line& line : editor_.lines) text += Narrow(line.text + line.end);
    return text;
  }
  int CursorLine() { return static_cast<int>(editor_.cursorLine); }
  int CursorPosition() { return static_cast<int>(editor_.cursorPosition); }
  int CursorColumn() { return editor_.CursorColumn(); }

  const Calls& CallLog() { return host_.CallLog(); }
  const Calls& Problems() { return host_.Problems(); }

  void Refuse(Command command, int after) {
    // Indexed by the value of outdent_hosts::Command, so the order here must be the order of that
    // enumeration. A command added there needs its entry at the same place.
    static constexpr EDITOR_CONTROL_COMMANDS kCommands[] = {ECTL_GETINFO, ECTL_GETSTRING,
                                                            ECTL_REALTOTAB};
    // Earlier refusals are cleared first, so that just the one asked for last is in force.
    host_.ClearRefusals();
    host_.RefuseCommand(kCommands[static_cast<int>(command)], after);
  }

  void ScrambleOldTexts() { host_.ScrambleOldTexts(true); }
  void Lock() { editor_.locked = true; }

  // The search's calls (see outdent_cases.h) inside the calls of a handled
  // BackSpace: the line keeps its own end ("\n", none for the last line).
  static Calls CallsOf(const OutdentCase& c) {
    // A BackSpace left to the editor never gets as far as the lines above, so its log holds just
    // the calls that come before the search.
    if (!c.handled) return outdent_hosts::CallsBeforeTheSearch(c);
    const bool last = c.cursorLine + 1 == static_cast<int>(c.lines.size());
    return Handled(outdent_cases::SearchLog(c, "GETSTRING ", "REALTOTAB "), c.setsLine,
                   Widen(c.newLine), last ? u"" : u"\n", c.column);
  }
};

// ---- Code units beyond ASCII ------------------------------------------------------

struct UnicodeCase {
  const char* name;
  std::vector<std::u16string> lines;
  std::intptr_t line, position;  // the cursor, as a code-unit position
  bool handled;
  std::u16string newLine = {};  // the cursor's line afterwards, when handled
  // The screen column of the cursor after the key, which differs from the code-unit position when
  // tabs lead the line.
  int column = 0;
  // Just the calls for the lines above; the test adds the others. It stays empty in rows that are
  // not handled.
  Calls search = {};
};

// googletest finds this by its name when it prints a parameter. Without it a failing row would be
// shown as the raw bytes of the structure.
void PrintTo(const UnicodeCase& c, std::ostream* out) { *out << c.name; }

// In the first row the line above has its text at position 4, which REALTOTAB turns into column 4,
// so the two tabs give way to four spaces. A no-break space counts as text wherever it stands: two
// of them before the cursor leave the key to the editor. The literal u"\x00a0" u"b" is split
// because b is a hex digit and would otherwise be read as part of the escape.
const UnicodeCase kUnicodeCases[] = {
    {"Cyrillic text keeps its units",
     {u"    \x0435\x0441\x043b\x0438", u"\t\t\x0442\x043e"}, 1, 2, true,
     u"    \x0442\x043e", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"a surrogate pair leading the line is text, and both units are kept",
     {u"x", u"  \xd83d\xde00 smile"}, 1, 2, true, u"\xd83d\xde00 smile", 0,
     {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"a surrogate pair leading a line above makes it the reference",
     {u"  \xd83d\xde00", u"        y"}, 1, 8, true, u"  y", 2, {"GETSTRING 0", "REALTOTAB 0 2"}},
    {"a lone low surrogate is text",
     {u"a", u" \xde00"}, 1, 1, true, u"\xde00", 0, {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"a no-break space is text on a line above",
     {u"    \x00a0", u"        w"}, 1, 8, true, u"    w", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"a no-break space leads the cursor's line",
     {u"a", u"  \x00a0" u"b"}, 1, 2, true, u"\x00a0" u"b", 0, {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"a line of no-break spaces is not blank", {u"a", u"\x00a0\x00a0"}, 1, 2, false},
    {"an ideographic space is not blank", {u"a", u"\x3000x"}, 1, 1, false},
};

class UnicodeTable : public Far3Test, public testing::WithParamInterface<UnicodeCase> {};

TEST_P(UnicodeTable, BackSpace) {
  const UnicodeCase& c = GetParam();
  Start();
  Edit(c.lines, c.line, c.position);
  // Taken before the key is pressed, so that the log is compared with the end the line had and not
  // with one the module may have set.
  const std::u16string end = editor_.lines[c.line].end;

  EXPECT_EQ(PressBackSpace(), c.handled ? 1 : 0);

  std::vector<std::u16string> expected = c.lines;
  // Just the cursor's line may differ; comparing all the lines also catches a change to a
  // neighbour.
  if (c.handled) expected[c.line] = c.newLine;
  EXPECT_EQ(editor_.Texts(), expected) << "before:\n" << Show(c.lines)
                                      << "after:\n" << Show(editor_.Texts());
  if (c.handled) {
    EXPECT_EQ(editor_.CursorColumn(), c.column);
    // The flag is true because each handled row here changes its line, so a SETSTRING is expected
    // in all of them.
    EXPECT_EQ(host_.CallLog(), Handled(c.search, true, c.newLine, end, c.column));
  } else {
    EXPECT_EQ(editor_.cursorPosition, c.position);
    // The cursor's line alone settles these rows: no line above is read and nothing is written.
    EXPECT_EQ(host_.CallLog(), (Calls{"GETINFO", "GETSTRING -1"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnicodeTable, testing::ValuesIn(kUnicodeCases),
                         [](const testing::TestParamInfo<UnicodeCase>& info) {
                           // googletest accepts only letters, digits and underscores in a test
                           // name, and no name twice, so two rows must not come out of TestName
                           // alike.
                           return TestName(info.param.name);
                         });

// ---- The line keeps its own line end ------------------------------------------------

TEST_F(Far3Test, TheLineEndIsPassedBack) {
  Start();
  // The cursor's line stands between two others, so the empty end is tried on a line that is not
  // the last: the module has to pass on what the host gave it rather than judge by the line's
  // place.
  for (const std::u16string end : {u"\r\n", u"\n", u""}) {
    SCOPED_TRACE(Escape(end));
    Edit({u"x", u"    y", u"z"}, 1, 4);
    editor_.lines[1].end = end;
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(editor_.lines[1].text, u"y");
    EXPECT_EQ(editor_.lines[1].end, end);
    // Index 5 is the sixth call: GETINFO, GETSTRING -1, GETSTRING 0, REALTOTAB 0 0 and one more
    // come before the line is set.
    EXPECT_EQ(host_.CallLog().at(5), "SETSTRING -1 \"y\" end \"" + Escape(end) + "\"");
  }
}

TEST_F(Far3Test, TheLineAndItsEndAreCopiedBeforeOtherLinesAreRead) {
  Start();
  host_.ScrambleOldTexts(true);
  Edit({u"  top", u"", u"\t\tdeep \x0442\x0435\x043a\x0441\x0442"}, 2, 2);
  editor_.lines[2].end = u"\r\n";
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[2].text, u"  deep \x0442\x0435\x043a\x0441\x0442");
  EXPECT_EQ(editor_.lines[2].end, u"\r\n");
  EXPECT_EQ(editor_.CursorColumn(), 2);
}

// ---- Records the host did not fill, or filled with what it cannot mean ----------------

struct CursorCase {
  const char* name;
  std::intptr_t curLine, curPos, curTabPos;
};

// Beyond the shared table's negative rows: the pointer-sized extremes, and a
// column the host cannot mean.
const CursorCase kCursors[] = {
    {"the lowest line number", INTPTR_MIN, 4, 4},
    {"the lowest position", 1, INTPTR_MIN, 4},
    {"a negative column", 1, 4, -1},
    {"the lowest column", 1, 4, INTPTR_MIN},
};

TEST_F(Far3Test, ACursorTheHostCannotMeanIsLeftToTheEditor) {
  Start();
  for (const CursorCase& c : kCursors) {
    SCOPED_TRACE(c.name);
    Edit({u"x", u"    y"}, 1, 4);
    host_.OverrideInfo(c.curLine, c.curPos, c.curTabPos);
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(editor_.lines[1].text, u"    y");
    EXPECT_EQ(host_.CallLog(), Calls{"GETINFO"});
  }
}

TEST_F(Far3Test, ALineTheHostCannotMeanIsLeftToTheEditor) {
  Start();
  static const char16_t kText[] = u"    y";
  struct {
    const char* name;
    std::intptr_t line, length;
    const char16_t *text, *end;
  } const cases[] = {
      {"cursor's line with a negative length", -1, -1, kText, u"\n"},
      {"cursor's line without a text", -1, 5, nullptr, u"\n"},
      {"cursor's line without a line end", -1, 5, kText, nullptr},
      {"cursor's line with a line end of eight units", -1, 5, kText, u"\r\r\r\r\r\r\r\n"},
      {"line above with a negative length", 0, INTPTR_MIN, kText, u"\n"},
      {"line above without a text", 0, 1, nullptr, u"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An editor and a host for each case, so that an overridden line does not reach into the next
    // one.
    standin3::Editor fresh = standin3::Editor::Of({u"x", u"    y"}, 1, 4);
    standin3::Host3 host(fresh, global_.Guid);
    // In the table -1 stands for the cursor's line, as in the module's GETSTRING -1, but the
    // override goes by the real number, which is 1 here.
    host.OverrideString(c.line == -1 ? 1 : c.line, c.length, c.text, c.end);
    const far3::PluginStartupInfo info = host.StartupInfo();
    module_.SetStartupInfoW(&info);
    // Starting the module on this host has logged its reading of the setting; those calls would
    // fail the check below.
    host.ClearCallLog();
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(fresh.lines[1].text, u"    y");
    for (const std::string& call : host.CallLog())
      EXPECT_EQ(call.find("GET"), 0u) << "only reads, no change: " << call;
  }
}

TEST_F(Far3Test, AShortEventRecordIsNotRead) {
  Start();
  Edit({u"x", u"    y"}, 1, 4);
  far3::ProcessEditorInputInfo event = KeyEvent(8, true, VK_BACK);
  // One byte short of the used size is refused, and the exact size is accepted further down, so
  // the two together fix the limit.
  event.StructSize = far3::kEditorInputUsedSize - 1;
  EXPECT_EQ(Offer(event), 0);
  EXPECT_EQ(host_.CallLog(), Calls{});
  // An older host's record that ends with the event is whole enough.
  event.StructSize = far3::kEditorInputUsedSize;
  EXPECT_EQ(Offer(event), 1);
  EXPECT_EQ(editor_.lines[1].text, u"y");
  EXPECT_EQ(module_.ProcessEditorInputW(nullptr), 0);
}

}  // namespace

namespace outdent_hosts {
// The suite has to be instantiated in the namespace that defines it, because the macro refers to
// names googletest generated there.
INSTANTIATE_TYPED_TEST_SUITE_P(Far3, OutdentThroughTheHost, Far3Outdent);
}  // namespace outdent_hosts
