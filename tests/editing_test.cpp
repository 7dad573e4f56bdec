// The stand-in editor's own editing keys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "standin/editor/editor.h"
#include "standin/far170/host.h"

namespace {

using Lines = std::vector<std::string>;

// Builds the text of a failure message. Each line goes through Escape and stands in its own quotes
// after a space, so an empty line shows as "" and blanks at a line's end can be seen.
std::string Show(const Lines& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += " \"" + standin::Escape(line) + "\"";
  return shown;
}

// ---- Editing keys ------------------------------------------------------------

struct EditCase {
  const char* name;
  Lines lines;
  int line, position;  // the cursor before
  // A plain function pointer, so the lambdas in the table can capture nothing; all they work on is
  // the editor passed in.
  void (*edit)(standin::Editor&);
  Lines after;
  int newLine, newPosition;
};

// The length is given because a string built from a bare literal would end at its first 0 byte and
// be empty. It stands above the tables that use it, since objects in one source file are
// initialized in the order they are written.
const std::string kZero("\0", 1);

// Positions are bytes from 0, not columns. In "Enter keeps the indentation" the tab, two blanks
// and "call(x," make 10 bytes, so position 10 is just after the comma. The rest, " y);", keeps its
// own blank and gets the 3 bytes of indentation in front, and the cursor lands after those, at 3.
// A cursor may stand beyond a line's end: typing, Del and a paste then fill the gap with spaces,
// while Enter, BackSpace and the moves do not.
const EditCase kEdits[] = {
    // Typing
    {"typing inserts at the cursor", {"ab"}, 0, 1,
     [](standin::Editor& e) { e.InsertByte('x'); }, {"axb"}, 0, 2},
    {"typing beyond the end pads with spaces", {"ab"}, 0, 4,
     [](standin::Editor& e) { e.InsertByte('x'); }, {"ab  x"}, 0, 5},
    {"any byte is typed as it is", {"ab"}, 0, 2,
     [](standin::Editor& e) { e.InsertByte('\0'); e.InsertByte('\xa0'); },
     {"ab" + kZero + "\xa0"}, 0, 4},
    {"a tab is a byte like any other", {"ab"}, 0, 0,
     [](standin::Editor& e) { e.InsertByte('\t'); }, {"\tab"}, 0, 1},
    // Enter
    {"Enter keeps the indentation", {"\t  call(x, y);"}, 0, 10,
     [](standin::Editor& e) { e.SplitLine(); }, {"\t  call(x,", "\t   y);"}, 1, 3},
    {"Enter at the end gives an indented empty line", {"    if (x)", "z"}, 0, 10,
     [](standin::Editor& e) { e.SplitLine(); }, {"    if (x)", "    ", "z"}, 1, 4},
    {"Enter beyond the end does not pad", {" \tab"}, 0, 9,
     [](standin::Editor& e) { e.SplitLine(); }, {" \tab", " \t"}, 1, 2},
    {"Enter at position 0 moves the whole line down", {"    x"}, 0, 0,
     [](standin::Editor& e) { e.SplitLine(); }, {"", "    x"}, 1, 0},
    {"Enter inside the indentation keeps the text's column", {"    x"}, 0, 2,
     [](standin::Editor& e) { e.SplitLine(); }, {"  ", "    x"}, 1, 2},
    {"an LF typed is Enter", {"  ab"}, 0, 3,
     [](standin::Editor& e) { e.InsertByte('\n'); }, {"  a", "  b"}, 1, 2},
    // Del
    {"Del deletes the byte at the cursor", {"abc"}, 0, 1,
     [](standin::Editor& e) { e.DeleteForward(); }, {"ac"}, 0, 1},
    {"Del at the end joins the next line", {"ab", "  cd", "e"}, 0, 2,
     [](standin::Editor& e) { e.DeleteForward(); }, {"ab  cd", "e"}, 0, 2},
    {"Del beyond the end pads, then joins", {"ab", "cd"}, 0, 4,
     [](standin::Editor& e) { e.DeleteForward(); }, {"ab  cd"}, 0, 4},
    {"Del at the end of the last line does nothing", {"ab"}, 0, 2,
     [](standin::Editor& e) { e.DeleteForward(); }, {"ab"}, 0, 2},
    // The editor's own BackSpace
    {"BackSpace deletes the byte before the cursor", {"a\tb"}, 0, 2,
     [](standin::Editor& e) { e.DeleteBackward(); }, {"ab"}, 0, 1},
    {"BackSpace at position 0 joins the line above", {"ab", "  cd"}, 1, 0,
     [](standin::Editor& e) { e.DeleteBackward(); }, {"ab  cd"}, 0, 2},
    {"BackSpace at the start of the text does nothing", {"ab", "c"}, 0, 0,
     [](standin::Editor& e) { e.DeleteBackward(); }, {"ab", "c"}, 0, 0},
    {"BackSpace beyond the end only moves back", {"ab"}, 0, 5,
     [](standin::Editor& e) { e.DeleteBackward(); }, {"ab"}, 0, 4},
    // Moves
    {"Left stops at position 0", {"ab"}, 0, 0,
     [](standin::Editor& e) { e.MoveLeft(); }, {"ab"}, 0, 0},
    {"Right goes on past the end", {"ab"}, 0, 2,
     [](standin::Editor& e) { e.MoveRight(); e.MoveRight(); }, {"ab"}, 0, 4},
    {"Down keeps the column beyond a short line's end", {"abcdef", "x"}, 0, 5,
     [](standin::Editor& e) { e.MoveDown(); }, {"abcdef", "x"}, 1, 5},
    {"Up and Down come back to the column a tab swallowed",
     {"abcdefghij", "\tx", "abcdefghij"}, 0, 5,
     [](standin::Editor& e) { e.MoveDown(); e.MoveDown(); },
     {"abcdefghij", "\tx", "abcdefghij"}, 2, 5},
    {"a page down stops at the last line", {"a", "b", "c"}, 0, 1,
     [](standin::Editor& e) { e.MoveDown(10); }, {"a", "b", "c"}, 2, 1},
    {"a page up stops at the first line", {"a", "b", "c"}, 2, 3,
     [](standin::Editor& e) { e.MoveUp(10); }, {"a", "b", "c"}, 0, 3},
    {"Home and End", {"  ab  "}, 0, 3,
     [](standin::Editor& e) { e.MoveToLineStart(); e.MoveRight(); e.MoveToLineEnd(); },
     {"  ab  "}, 0, 6},
    {"Ctrl+End goes to the end of the last line", {"a", "bcd"}, 0, 0,
     [](standin::Editor& e) { e.MoveToTextEnd(); }, {"a", "bcd"}, 1, 3},
    {"Ctrl+Home goes to the start", {"a", "bcd"}, 1, 7,
     [](standin::Editor& e) { e.MoveToTextStart(); }, {"a", "bcd"}, 0, 0},
    // Word moves
    {"Ctrl+Right from the line's start lands on the first non-blank byte",
     {"\t  if (x)"}, 0, 0, [](standin::Editor& e) { e.MoveWordRight(); }, {"\t  if (x)"}, 0, 3},
    {"Ctrl+Right goes over a word and the blanks after it", {"ab  cd"}, 0, 0,
     [](standin::Editor& e) { e.MoveWordRight(); }, {"ab  cd"}, 0, 4},
    {"Ctrl+Right stops where letters and punctuation meet", {"ab(cd)"}, 0, 0,
     [](standin::Editor& e) { e.MoveWordRight(); e.MoveWordRight(); }, {"ab(cd)"}, 0, 3},
    {"Ctrl+Right on a line of punctuation stops at its lead", {"    {"}, 0, 0,
     [](standin::Editor& e) { e.MoveWordRight(); }, {"    {"}, 0, 4},
    {"Ctrl+Right at the end goes to the next line's lead", {"ab", "  cd"}, 0, 2,
     [](standin::Editor& e) { e.MoveWordRight(); }, {"ab", "  cd"}, 1, 2},
    {"Ctrl+Right at the end of the text stays", {"ab"}, 0, 2,
     [](standin::Editor& e) { e.MoveWordRight(); }, {"ab"}, 0, 2},
    {"Ctrl+Left goes back to the start of the word", {"ab  cd"}, 0, 5,
     [](standin::Editor& e) { e.MoveWordLeft(); }, {"ab  cd"}, 0, 4},
    {"Ctrl+Left over blanks to the word before", {"ab  cd"}, 0, 4,
     [](standin::Editor& e) { e.MoveWordLeft(); }, {"ab  cd"}, 0, 0},
    {"Ctrl+Left beyond the end goes to the last word", {"ab cd"}, 0, 9,
     [](standin::Editor& e) { e.MoveWordLeft(); }, {"ab cd"}, 0, 3},
    {"Ctrl+Left at the start goes to the end of the line above", {"ab", "cd"}, 1, 0,
     [](standin::Editor& e) { e.MoveWordLeft(); }, {"ab", "cd"}, 0, 2},
    // Ctrl+Y
    {"Ctrl+Y removes the line, the cursor keeps its column", {"a", "bcdef", "ghijk"}, 1, 3,
     [](standin::Editor& e) { e.DeleteLine(); }, {"a", "ghijk"}, 1, 3},
    {"Ctrl+Y on the last line goes to the line above", {"abc", "d"}, 1, 1,
     [](standin::Editor& e) { e.DeleteLine(); }, {"abc"}, 0, 1},
    {"Ctrl+Y on the only line empties it", {"abc"}, 0, 2,
     [](standin::Editor& e) { e.DeleteLine(); }, {""}, 0, 2},
    // Paste
    {"a paste without a break goes in at the cursor", {"ab"}, 0, 1,
     [](standin::Editor& e) { e.Paste("xy"); }, {"axyb"}, 0, 3},
    {"a pasted block keeps its lines as they stand, without auto indent",
     {"    f(", "z"}, 0, 6,
     [](standin::Editor& e) { e.Paste("a,\n  b,\r\nc"); }, {"    f(a,", "  b,", "c", "z"}, 2, 1},
    {"CR alone breaks a pasted line, as terminals send it", {"xy"}, 0, 1,
     [](standin::Editor& e) { e.Paste("1\r2\r"); }, {"x1", "2", "y"}, 2, 0},
    {"a paste beyond the end pads with spaces", {"a"}, 0, 3,
     [](standin::Editor& e) { e.Paste("b"); }, {"a  b"}, 0, 4},
};

// Runs each row on a fresh editor, so no row depends on the one before it.
TEST(EditingTest, KeysChangeTheTextAndTheCursor) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    standin::Editor editor(c.lines);
    editor.SetCursor(c.line, c.position);
    // Read after SetCursor, so that only what the edit itself does is compared below.
    const unsigned before = editor.Revision();
    c.edit(editor);
    EXPECT_EQ(editor.Lines(), c.after) << "after:" << Show(editor.Lines());
    EXPECT_EQ(editor.CursorAt().line, c.newLine);
    EXPECT_EQ(editor.CursorAt().position, c.newPosition);
    // Only a change of the text counts as one.
    EXPECT_EQ(editor.Revision() != before, c.after != c.lines);
  }
}

// ---- The tab size ---------------------------------------------------------------

struct TabSizeCase {
  const char* name;
  std::string line;
  int position;
  // The column is the one expected with the new tab size, for the same byte position.
  int tabSize, column;  // after the change
};

// In "ab\tx" with a tab size of 3, the two letters fill columns 0 and 1, the tab starts at column
// 2 and reaches the next stop at 3, so byte 3 is at column 3. With the size of 8 it starts from,
// the same byte is at column 8.
const TabSizeCase kTabSizes[] = {
    {"a tab after the change", "\tx", 1, 4, 4},
    {"two tabs", "\t\tx", 2, 2, 4},
    {"a tab after text ends at the next stop", "ab\tx", 3, 3, 3},
    {"spaces stay as they are", "    x", 4, 2, 4},
    {"a tab size of one", "\t\tx", 2, 1, 2},
};

// The cursor keeps its byte; its column (which the plugin reads through the
// host) follows the new size at once.
TEST(EditingTest, ATabSizeChangeMovesColumnsNotBytes) {
  for (const TabSizeCase& c : kTabSizes) {
    SCOPED_TRACE(c.name);
    // Starts from a tab size of 8, which no row changes to. In the rows with tabs a column left
    // over from the old size would therefore differ from the expected one: two tabs give 16 before
    // and 4 after a change to 2.
    standin::Editor editor({c.line}, 8);
    editor.SetCursor(0, c.position);
    editor.SetTabSize(c.tabSize);
    EXPECT_EQ(editor.CursorAt().position, c.position);
    EXPECT_EQ(editor.CursorColumn(), c.column);
    // Checks the way back as well: the column, turned into a position with the new tab size, must
    // give the same byte.
    EXPECT_EQ(editor.PositionOf(0, c.column), c.position);
  }
}

// ---- Undo and redo --------------------------------------------------------------

// Keys as the try-out editor gives them: each begins a step, typed bytes as
// Typing. 'u' undoes, 'r' redoes, '<' and '>' move left and right, '^' and
// 'v' up and down, 'E' is Enter, 'B' BackSpace, 'D' Del, 'Y' Ctrl+Y, 'P'
// pastes "p1\np2", 'S' sets the cursor's line to "set" and the cursor to
// column 1 (as the plugin does, both in one key), 'I' sets the line's
// indentation to one tab (as the plugin's outdent does); other bytes are
// typed.
void Act(standin::Editor& editor, char key) {
  switch (key) {
    case 'u': editor.Undo(); break;
    case 'r': editor.Redo(); break;
    case '<': editor.MoveLeft(); break;
    case '>': editor.MoveRight(); break;
    case '^': editor.MoveUp(); break;
    case 'v': editor.MoveDown(); break;
    case 'E': editor.SplitLine(); break;
    case 'B': editor.DeleteBackward(); break;
    case 'D': editor.DeleteForward(); break;
    case 'Y': editor.DeleteLine(); break;
    case 'P': editor.Paste("p1\np2"); break;
    case 'S':
      editor.SetLine(editor.CursorAt().line, "set");
      editor.SetCursorColumn(1);
      break;
    case 'I': {
      const std::string_view line = editor.Line(editor.CursorAt().line);
      // On a line of nothing but blanks the search gives npos. Clipping it to the line's size
      // makes substr below return an empty string, where npos itself would make it throw.
      const std::size_t lead = std::min(line.find_first_not_of("\t "), line.size());
      // The rest of the line is copied into a new string before SetLine runs, because the view
      // refers to text owned by the editor, which this call replaces.
      editor.SetLine(editor.CursorAt().line, "\t" + std::string(line.substr(lead)));
      // Position 1 is just after the one tab that is now the whole indentation.
      editor.SetCursor(editor.CursorAt().line, 1);
      break;
    }
    default: editor.InsertByte(key); break;
  }
}

// Gives the keys one at a time, each after its own BeginStep. The kind decides how they group:
// bytes typed in a row share one step, so "xyz" is undone by one 'u', while a key of the other
// kind, even a mere move, ends the run.
void Press(standin::Editor& editor, const std::string& keys) {
  for (const char key : keys) {
    // This list must name the same keys as the cases in Act. A key handled there but missing here
    // would begin as Typing and could be merged into a run of typed bytes. It also means that
    // these letters can't be typed through Press.
    const bool typing = std::string("urEBDYPSI<>^v").find(key) == std::string::npos;
    editor.BeginStep(typing ? standin::StepKind::Typing : standin::StepKind::Other);
    Act(editor, key);
  }
}

struct UndoCase {
  const char* name;
  std::string text;  // the document's bytes
  int line, position;
  std::string keys;
  std::string after;  // the bytes after the keys
  int newLine, newPosition;
  // Compared through the editor's State, not through the bytes.
  bool modified;  // against the text before the keys
};

// The expected cursor after an undo is where it stood before the undone key. In "x<y>u" on "ab"
// from 1, x gives "axb" with the cursor at 2, '<' goes to 1, y gives "ayxb" and '>' goes on to 3.
// The undo takes back only y and returns to 1, not to 3 or 2.
const UndoCase kUndos[] = {
    {"a run of typing is one step", "ab", 0, 1, "xyzu", "ab", 0, 1, false},
    {"typing, undone and redone", "ab", 0, 1, "xyzur", "axyzb", 0, 4, true},
    {"a move ends a run of typing", "ab", 0, 1, "x<y>u", "axb", 0, 1, true},
    {"a plugin's line set and cursor move are one step", "  ab", 0, 2, "Su", "  ab", 0, 2, false},
    {"and are done again together", "  ab", 0, 2, "Sur", "set", 0, 1, true},
    {"Enter is undone whole", "ab\r\ncd", 0, 1, "Eu", "ab\r\ncd", 0, 1, false},
    {"a join is undone with the line end", "ab\r\ncd\n", 1, 0, "Bu", "ab\r\ncd\n", 1, 0, false},
    {"Del joining the last line", "ab\ncd", 0, 2, "Du", "ab\ncd", 0, 2, false},
    {"a paste is one step", "xy", 0, 1, "Pu", "xy", 0, 1, false},
    {"a paste done again", "xy", 0, 1, "Pur", "xp1\np2y", 1, 2, true},
    {"Ctrl+Y on the last line, undone", "a\r\nb", 1, 0, "Yu", "a\r\nb", 1, 0, false},
    {"steps are undone newest first", "a", 0, 1, "bEcuu", "ab", 0, 2, true},
    {"all the way back", "a", 0, 1, "bEcuuu", "a", 0, 1, false},
    {"undo with nothing to undo does nothing", "a", 0, 0, "uu", "a", 0, 0, false},
    {"redo after a new change has nothing to redo", "a", 0, 1, "bu<cr", "ca", 0, 1, true},
    {"several redos in order", "a", 0, 1, "bEcuuurrr", "ab\nc", 1, 1, true},
    {"back to the saved state by undo is unmodified", "ab", 0, 2, "xEyuuu", "ab", 0, 2, false},
};

TEST(EditingTest, UndoAndRedoTakeBackWholeKeys) {
  for (const UndoCase& c : kUndos) {
    SCOPED_TRACE(c.name);
    standin::Editor editor;
    editor.SetText(c.text);
    // Without this call nothing is recorded and 'u' would have nothing to undo. The limit is 1
    // MiB, far more than these short rows need, so no step is dropped.
    editor.KeepHistory(1 << 20);
    editor.SetCursor(c.line, c.position);
    // Taken after the text and cursor are set, so it stands for the text as saved before the first
    // key.
    const std::uint64_t saved = editor.State();
    Press(editor, c.keys);
    // Both sides are escaped so that a wrong line end, such as LF for CRLF, can be read in the
    // failure message.
    EXPECT_EQ(standin::Escape(editor.Text()), standin::Escape(c.after));
    EXPECT_EQ(editor.CursorAt().line, c.newLine);
    EXPECT_EQ(editor.CursorAt().position, c.newPosition);
    EXPECT_EQ(editor.State() != saved, c.modified);
  }
}

// A state kept at a save is met again by undoing and redoing to it, and
// never by a new change.
TEST(EditingTest, TheSavedStateIsMetAgainOnlyWhereTheTextIsTheSame) {
  standin::Editor editor;
  editor.SetText("a");
  editor.KeepHistory(1 << 20);
  editor.SetCursor(0, 1);
  // Both bytes belong to one run of typing, so the state saved next lies inside a step, not at its
  // border.
  Press(editor, "bc");
  const std::uint64_t saved = editor.State();  // "abc", saved
  Press(editor, "d");  // joins the run of typing, yet is a change
  EXPECT_NE(editor.State(), saved);
  // The run now holds b, c and d, and one undo takes all three. The saved "abc" is stepped over,
  // so neither this undo nor the redo after it may report the saved state.
  Press(editor, "u");
  EXPECT_NE(editor.State(), saved) << "the whole run is undone: \"a\"";
  Press(editor, "r");
  EXPECT_NE(editor.State(), saved) << "\"abcd\"";
  // An Enter taken back returns to "abcd", which still differs from the saved text and must not
  // pass for it.
  Press(editor, "<Eu");
  EXPECT_EQ(editor.Text(), "abcd");
  EXPECT_NE(editor.State(), saved);
}

// Random keys, undo and redo among them: a state met again always holds the
// text it held before, and undoing everything gives back the first text.
TEST(EditingTest, AStateAlwaysNamesOneText) {
  // A repeated byte is picked more often: of the 20 bytes 4 are 'u' and 2 are 'r', so states are
  // often met again. 'I' is not among them.
  const std::string keys = "ab Eu\trBDY<>^vPSuuur";
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    standin::Editor editor;
    editor.SetText("  one\r\n\ttwo\n\n    three");
    editor.KeepHistory(1 << 20);
    const std::string first = editor.Text();
    // Maps each state met to the text it had at that time, beginning with the text before any key.
    std::map<std::uint64_t, std::string> texts{{editor.State(), first}};
    unsigned random = seed;
    for (int i = 0; i < 400; ++i) {
      // A linear congruential generator: unsigned overflow wraps, so a seed gives the same keys on
      // every run and a failure can be repeated from the traced seed. The low bits of such a
      // generator repeat after short periods, so the key is picked from the bits above the lowest
      // 16.
      random = random * 1103515245 + 12345;
      Press(editor, std::string(1, keys[(random >> 16) % keys.size()]));
      // emplace leaves an existing entry as it is. For a state met before, known is therefore the
      // text from its first meeting, and the check below compares it with the text now; for a new
      // state the two are equal anyway.
      const auto [known, isNew] = texts.emplace(editor.State(), editor.Text());
      ASSERT_EQ(known->second, editor.Text()) << "after key " << i;
    }
    // Undo returns false when no step is left. Getting back to the first text needs every step of
    // the 400 keys to be still in the history.
    while (editor.Undo()) {
    }
    EXPECT_EQ(editor.Text(), first);
  }
}

TEST(EditingTest, TheHistoryStaysWithinItsLimitDroppingTheOldestSteps) {
  // Each Ctrl+Y holds the 2000 bytes of the line it deletes.
  standin::Editor editor(Lines(101, std::string(2000, 'x')));
  editor.KeepHistory(10000);
  for (int i = 0; i < 100; ++i) Press(editor, "Y");
  // Begins another step, which closes that of the last Ctrl+Y before the history is measured.
  Press(editor, "v");
  EXPECT_EQ(editor.LineCount(), 1);
  EXPECT_LE(editor.HistoryBytes(), 10000u);
  EXPECT_GE(editor.UndoSteps(), 2u);
  // The bounds are loose on purpose of the check: with 2000 bytes of text in each step no more
  // than five fit into 10000, and fewer once a step's own overhead counts.
  EXPECT_LT(editor.UndoSteps(), 10u);
  // Read before the loop, since undoing uses the steps up.
  const int kept = static_cast<int>(editor.UndoSteps());
  while (editor.Undo()) {
  }
  // Each kept step gives back one line, on top of the one that was left.
  EXPECT_EQ(editor.LineCount(), 1 + kept) << "only the kept steps are undone";

  // Without a history nothing is recorded, and every change is a new state.
  standin::Editor plain({"a"});
  const std::uint64_t before = plain.State();
  // The cursor of a new editor is at the start, so b goes in before a. The 'u' finds no step, and
  // the b stays.
  Press(plain, "bu");
  EXPECT_EQ(plain.Lines(), (Lines{"ba"}));
  EXPECT_EQ(plain.HistoryBytes(), 0u);
  EXPECT_NE(plain.State(), before);
}

// Every key a step of its own, each changing the text: undoing them one by
// one gives back each text before, with the cursor where it was before the
// key; redoing them, each text after, with the cursor where the key left it.
struct ReplayCase {
  const char* name;
  std::string text;
  int line, position;
  // Two typed bytes must not stand side by side here, as they would share one step and the count
  // of steps would no longer match the keys. A move between them, as in "x<y", keeps them apart.
  std::string keys;  // as Press takes them; each but a move must change the text
};

// Defined above kReplays, whose rows are built from it at startup.
const std::string kLongLine(100000, 'q');

const ReplayCase kReplays[] = {
    {"typing, Enter and BackSpace in CRLF text", "  ab\r\n\tcd\r\nef", 0, 3, "xEyBB"},
    {"joins up to the last line", "a\r\nb\nc", 2, 0, "BBB"},
    {"Del past the end pads, then typing and Enter", "ab\ncd", 0, 5, "DxE"},
    {"typing past the end pads", "ab\r\ncd", 0, 4, "xB"},
    {"pastes and Ctrl+Y in CRLF text", "ab\r\ncd", 0, 1, "PYP"},
    {"Ctrl+Y of the last line, then of the only line", "a\r\nb", 1, 0, "YYx"},
    {"Enter at the end of the last line", "a\r\n  b", 1, 3, "EEx"},
    {"the plugin's line sets", "\t\t  long text", 0, 4, "ISx"},
    {"a long line split and joined in its middle", kLongLine + "\r\nz", 0, 50000, "xEBBDY"},
    {"Enter at a long line's start, joined back", kLongLine, 0, 0, "EEBBx"},
    {"Enter near a long line's end, joined by Del", kLongLine + "\nz", 0, 99990, "E<DDD"},
    {"typing, moves back and more typing in a long line", kLongLine, 0, 70000, "x<y<<BDE"},
    {"typing at a long line's start, then a join at its end", kLongLine + "\r\nab", 0, 0, "xDvBBy"},
};

// Plays the keys forward and notes the text and cursors around each one, then walks all steps back
// and forward again and compares with the notes.
TEST(EditingTest, UndoAndRedoGiveBackEachTextAndCursor) {
  for (const ReplayCase& c : kReplays) {
    SCOPED_TRACE(c.name);
    standin::Editor editor;
    editor.SetText(c.text);
    editor.KeepHistory(64 << 20);
    editor.SetCursor(c.line, c.position);
    // Holds one entry more than there are steps: texts[0] is the text before any key and texts[n]
    // the text after step n. The cursors before and after step n are at index n - 1 of their
    // vectors.
    std::vector<std::string> texts{editor.Text()};
    std::vector<standin::Cursor> before, after;
    for (const char key : c.keys) {
      // Must be read before the key is pressed. After a move it differs from where the last step
      // left the cursor, and it is this position that the undo has to restore.
      const standin::Cursor was = editor.CursorAt();
      Press(editor, std::string(1, key));
      if (std::string("<>^v").find(key) != std::string::npos) continue;  // a move: no step
      before.push_back(was);
      after.push_back(editor.CursorAt());
      texts.push_back(editor.Text());
      // Guards the table: a key without effect would put the notes out of step with the history.
      // The comparison is made outside the macro's own printing, so a failure does not print the
      // long lines.
      ASSERT_TRUE(texts.back() != texts[texts.size() - 2]) << "key " << key << " changed nothing";
    }
    const std::size_t steps = texts.size() - 1;
    ASSERT_EQ(editor.UndoSteps(), steps);
    // Counts an unsigned value down to 0: the test sees the old value and the body the one below
    // it, so with 3 steps the body runs for 2, 1 and 0.
    for (std::size_t step = steps; step-- > 0;) {
      SCOPED_TRACE("undo of step " + std::to_string(step + 1));
      ASSERT_TRUE(editor.Undo());
      EXPECT_EQ(standin::Escape(editor.Text()), standin::Escape(texts[step]));
      EXPECT_EQ(editor.CursorAt(), before[step]);
    }
    // The history must be used up exactly here; a further step would mean that some key had
    // recorded more than one.
    EXPECT_FALSE(editor.Undo());
    for (std::size_t step = 0; step < steps; ++step) {
      SCOPED_TRACE("redo of step " + std::to_string(step + 1));
      ASSERT_TRUE(editor.Redo());
      EXPECT_EQ(standin::Escape(editor.Text()), standin::Escape(texts[step + 1]));
      EXPECT_EQ(editor.CursorAt(), after[step]);
    }
    EXPECT_FALSE(editor.Redo());
  }
}

// What the history keeps of a key is the change (the bytes inserted or
// removed, and where), not the lines it touched: a key on a line of 1 MiB
// records as little as on a short one.
struct RecordCase {
  const char* name;
  int line, position;
  std::string keys;
};

const RecordCase kRecords[] = {
    {"typing at the start", 0, 0, "xyz"},
    {"typing in the middle", 0, 1 << 19, "xyz"},
    {"typing at the end", 0, (1 << 20) + 4, "xyz"},
    {"typing past the end", 1, 12, "x"},
    {"Enter at the start", 0, 0, "E"},
    {"Enter in the middle", 0, 1 << 19, "E"},
    {"BackSpace joining a long line to a short one", 2, 0, "B"},
    {"BackSpace joining a short line to a long one", 1, 0, "B"},
    {"Del joining", 0, (1 << 20) + 4, "D"},
    {"Del past the end joining", 1, 12, "D"},
    {"BackSpace deleting a byte", 0, 1 << 19, "B"},
    {"Del deleting a byte", 0, 1 << 19, "D"},
    {"the plugin setting the indentation", 0, 4, "I"},
    {"a paste", 0, 1 << 19, "P"},
};

TEST(EditingTest, AKeyOnALongLineRecordsOnlyItsChange) {
  const std::string text = "    " + std::string(1 << 20, 'a') + "\n    short\n" + std::string(1 << 20, 'b');
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(c.name);
    standin::Editor editor;
    editor.SetText(text);
    editor.KeepHistory(64 << 20);
    editor.SetCursor(c.line, c.position);
    Press(editor, c.keys);
    Press(editor, "v");  // closes the step
    EXPECT_NE(editor.Text(), text);
    // Several keys count as one step only when they are a run of typing; the other rows have a
    // single key.
    EXPECT_EQ(editor.UndoSteps(), c.keys.size() == 1 || c.keys == "xyz" ? 1u : c.keys.size());
    // A copy of the long line alone would be 1 MiB, over 2000 times this bound, so keeping one by
    // mistake can't go unnoticed.
    EXPECT_LT(editor.HistoryBytes(), 512u);
    ASSERT_TRUE(editor.Undo());
    // Compared as a bool, so that a failure prints the short message and not two texts of 2 MiB.
    EXPECT_TRUE(editor.Text() == text) << "undo gave back another text";
  }
}

// 1000 Enters at the start of a long line and 1000 joins back are all kept
// within the editor's history of 64 MiB, and all undone.
TEST(EditingTest, AThousandJoinsOfALongLineAreAllUndoable) {
  const std::string text = std::string(4 << 20, 'x') + "\r\nend";
  standin::Editor editor;
  editor.SetText(text);
  editor.KeepHistory(64 << 20);
  for (int i = 0; i < 1000; ++i) Press(editor, "E");
  EXPECT_EQ(editor.LineCount(), 1002);
  for (int i = 0; i < 1000; ++i) Press(editor, "B");
  Press(editor, "v");
  EXPECT_EQ(editor.LineCount(), 2);
  EXPECT_EQ(editor.UndoSteps(), 2000u);
  // 256 bytes a step make 512000 in all. If each step held the 4 MiB line, 16 of them would
  // already fill the 64 MiB and the oldest would be dropped.
  EXPECT_LT(editor.HistoryBytes(), 2000u * 256);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(editor.Undo()) << "join " << i;
  EXPECT_EQ(editor.LineCount(), 1002);
  // Undoing the first join puts the cursor where it was before that key, at the start of the long
  // line. The extra parentheses keep the comma in the braces from splitting the macro's arguments.
  EXPECT_EQ(editor.CursorAt(), (standin::Cursor{1000, 0}));
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(editor.Undo()) << "Enter " << i;
  EXPECT_FALSE(editor.Undo());
  EXPECT_TRUE(editor.Text() == text);
  EXPECT_EQ(editor.CursorAt(), (standin::Cursor{0, 0}));
}

// A view reads a line by the two sides of its gap: together they are the
// line, and while typing goes on they split at the cursor, where the gap
// stays; reading the line whole closes the gap.
TEST(EditingTest, ALinesSidesAreItsBytesSplitWhereTheTypingGoesOn) {
  standin::Editor editor({"abcdef", ""});
  // Joins the two sides with a bar between them, so one string shows both the bytes and the place
  // of the split.
  const auto sides = [&editor](int line) {
    const standin::Editor::LineSides both = editor.Sides(line);
    return std::string(both.head) + "|" + std::string(both.tail);
  };
  EXPECT_EQ(sides(0), "abcdef|");
  EXPECT_EQ(sides(1), "|");
  editor.SetCursor(0, 3);
  Press(editor, "xy");
  EXPECT_EQ(sides(0), "abcxy|def");
  Press(editor, "B");
  // BackSpace takes the byte just before the gap, so the split stays at the cursor, one byte
  // further left.
  EXPECT_EQ(sides(0), "abcx|def");
  EXPECT_EQ(editor.CursorColumn(), 4);
  // Asked again after CursorColumn, to show that working out the column leaves the gap where it
  // is.
  EXPECT_EQ(sides(0), "abcx|def");
  EXPECT_EQ(editor.Line(0), "abcxdef");
  // The order matters: only after the whole line has been read is the split at its end, with an
  // empty tail.
  EXPECT_EQ(sides(0), "abcxdef|");
}

// ---- Documents as bytes -------------------------------------------------------

struct TextCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

// There is one line more than there are LFs, so even no bytes at all give one empty line. Only the
// single CR directly before an LF belongs to the line end: "a\r\r\n" gives "a\r" and an empty
// line.
const TextCase kTexts[] = {
    {"empty", "", {""}},
    {"no final newline", "a\nb", {"a", "b"}},
    {"a final newline gives an empty last line", "a\nb\n", {"a", "b", ""}},
    {"CRLF lines", "a\r\nb\r\n", {"a", "b", ""}},
    {"CRLF and LF mixed", "a\r\nb\nc\r\nd", {"a", "b", "c", "d"}},
    {"a CR without LF is a byte of the line", "a\rb\r", {"a\rb\r"}},
    {"CR CR LF keeps one CR in the line", "a\r\r\n", {"a\r", ""}},
    {"bytes 0 and 0xA0", std::string("\0\xa0\n\t\0", 5), {kZero + "\xa0", "\t" + kZero}},
    {"empty lines only", "\n\r\n\n", {"", "", "", ""}},
};

TEST(EditingTest, TextIsSplitAtLineFeedsAndJoinedBackExactly) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    // Starts with another text and the cursor at 2, so that SetText has something to replace and a
    // position to reset.
    standin::Editor editor({"old"});
    editor.SetCursor(0, 2);
    editor.SetText(c.bytes);
    EXPECT_EQ(editor.Lines(), c.lines) << "lines:" << Show(editor.Lines());
    // Lines shows no line ends, so this is what proves that each line remembers its own, even
    // where CRLF and LF are mixed.
    EXPECT_EQ(editor.Text(), c.bytes);
    EXPECT_EQ(editor.CursorAt().position, 0);
  }
}

struct LineEndCase {
  const char* name;
  std::string bytes;
  int line, position;
  void (*edit)(standin::Editor&);
  // Given as bytes, not as lines, because the line ends are what is being checked.
  std::string after;
};

// In "a\r\nb\nc" the join of a and b removes the CRLF between them, and the joined line ends in LF
// as b did. The last line has no end to pass on when it is split, so the new break copies the line
// above, or is LF when there is no such line.
const LineEndCase kLineEnds[] = {
    {"a split CRLF line gives two", "ab\r\nc\n", 0, 1,
     [](standin::Editor& e) { e.SplitLine(); }, "a\r\nb\r\nc\n"},
    {"a split last line takes the end of the line above", "a\r\nbc", 1, 1,
     [](standin::Editor& e) { e.SplitLine(); }, "a\r\nb\r\nc"},
    {"a split only line ends in LF", "ab", 0, 1,
     [](standin::Editor& e) { e.SplitLine(); }, "a\nb"},
    {"a join keeps the lower line's end", "a\r\nb\nc", 0, 1,
     [](standin::Editor& e) { e.DeleteForward(); }, "ab\nc"},
    {"joining the last line leaves no end", "a\r\nb", 1, 0,
     [](standin::Editor& e) { e.DeleteBackward(); }, "ab"},
    {"a set line keeps its end", "a\r\nb", 0, 0,
     [](standin::Editor& e) { e.SetLine(0, "  a"); }, "  a\r\nb"},
};

TEST(EditingTest, EditsKeepEachLinesEnd) {
  for (const LineEndCase& c : kLineEnds) {
    SCOPED_TRACE(c.name);
    standin::Editor editor;
    editor.SetText(c.bytes);
    editor.SetCursor(c.line, c.position);
    c.edit(editor);
    EXPECT_EQ(standin::Escape(editor.Text()), standin::Escape(c.after));
  }
}

}  // namespace
