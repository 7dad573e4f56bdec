// The BackSpace edge cases as data, free of any host: one table that the
// core's own test and the module tests of every host generation run.
//
// Texts are 8-bit strings; a test of a UTF-16 host widens each byte to one
// code unit (the table holds no byte that a code page would change: the only
// bytes above 127 stand for "a unit that is not a blank"). Positions are
// code-unit indexes, columns screen columns with the row's tab size.
//
// What a binding's test derives from a row, the same way for every host:
// - the cursor's line is read exactly when the cursor line is not negative
//   and the cursor position is above 0;
// - a handled row reads `search` in order, each step its line's text and,
//   unless the line is blank, the column of its lead index; then it sets the
//   line (when `setsLine`), places the cursor at `column` and redraws;
// - a row not handled changes nothing: lines and cursor stay as they were.
#pragma once

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "standin/common/escape.h"

namespace outdent_cases {

// One line the search reads.
struct SearchStep {
  int line;
  int leadIndex;  // its lead index, whose column is asked; -1: a blank line
};

struct OutdentCase {
  const char* name;
  std::vector<std::string> lines;
  int cursorLine;
  int cursorPosition;  // as the host reports it; may lie beyond the line's end
  bool copySpaces;
  bool handled;  // false: the editor's own BackSpace
  // The rest holds for handled rows only.
  std::string newLine = {};  // the cursor's line afterwards
  int column = 0;            // the cursor's column afterwards
  std::vector<SearchStep> search = {};
  bool setsLine = true;  // false: the line is left as it stands
  int tabSize = 8;
};

// The row's name made fit for a test's name: letters and digits, the rest _.
inline std::string TestNameOf(const OutdentCase& c) {
  std::string name;
  for (const char* p = c.name; *p; ++p) {
    const char ch = *p;
    const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9');
    name += alnum ? ch : '_';
  }
  return name;
}

inline std::string Quoted(const std::string& bytes) {
  return "\"" + standin::Escape(bytes) + "\"";
}

// The search's reads of a handled row as a call log writes them:
// "<text>N" for each line's text, "<column>N INDEX" for its lead's column.
inline std::vector<std::string> SearchLog(const OutdentCase& c, const std::string& text,
                                          const std::string& column) {
  std::vector<std::string> log;
  for (const SearchStep& step : c.search) {
    log.push_back(text + std::to_string(step.line));
    if (step.leadIndex >= 0)
      log.push_back(column + std::to_string(step.line) + " " + std::to_string(step.leadIndex));
  }
  return log;
}

// How a failing row shows itself (GoogleTest finds this by its name).
inline void PrintTo(const OutdentCase& c, std::ostream* out) {
  *out << c.name << ": lines {";
  for (std::size_t n = 0; n < c.lines.size(); ++n)
    *out << (n ? ", " : "") << Quoted(c.lines[n]);
  *out << "}, cursor line " << c.cursorLine << " position " << c.cursorPosition
       << ", tab size " << c.tabSize << ", CopySpaces "
       << (c.copySpaces ? "on" : "off");
  if (!c.handled) {
    *out << " -> the editor's own BackSpace";
    return;
  }
  *out << " -> " << (c.setsLine ? Quoted(c.newLine) : "line not set")
       << ", column " << c.column;
}

inline const std::string kZeroQ("\0q", 2);

inline const std::vector<OutdentCase> kOutdentCases = {
    // ---- A line with text, the cursor on its lead ------------------------
    {"two tabs below four spaces take the four spaces",
     {"    if (x)", "\t\tfoo();"}, 1, 2, false, true, "    foo();", 4, {{0, 4}}},
    {"a blank line above is passed over without a conversion",
     {"top", "", "\t\tx"}, 2, 2, false, true, "x", 0, {{1, -1}, {0, 0}}},
    {"a line of only tabs and spaces above is passed over",
     {"x", " \t \t   ", "    y"}, 2, 4, false, true, "y", 0, {{1, -1}, {0, 0}}},
    {"the nearest shallower line wins, not the deepest",
     {"        eight", "zero", "            twelve"}, 2, 12, false, true, "twelve", 0,
     {{1, 0}}},
    {"a line at the same column is passed over",
     {"    a", "    b"}, 1, 4, false, true, "b", 0, {{0, 4}}},
    {"a deeper line is passed over",
     {"  a", "      deep", "    b"}, 2, 4, false, true, "  b", 2, {{1, 6}, {0, 2}}},
    {"columns are compared, not byte indexes",
     {"  \tx", "    y"}, 1, 4, false, true, "y", 0, {{0, 3}}},
    {"the reference's tab is copied byte for byte",
     {"\tone", "            two"}, 1, 12, false, true, "\ttwo", 8, {{0, 1}}},
    {"the reference's mixed blanks are copied as they stand",
     {" \t one", "\t\t\ttwo"}, 1, 3, false, true, " \t two", 9, {{0, 3}}},
    {"the line's trailing blanks are kept",
     {"a", "  b \t"}, 1, 2, true, true, "b \t", 0, {{0, 0}}},
    {"the editor's tab size decides the columns",
     {"\tx", "\t\ty"}, 1, 2, false, true, "\ty", 4, {{0, 1}}, true, 4},
    {"with nothing shallower above the line goes to column 0",
     {"    a", "        b", "    c"}, 2, 4, false, true, "c", 0, {{1, 8}, {0, 4}}},
    {"CopySpaces plays no part for a line with text",
     {"  a", "    b"}, 1, 4, true, true, "  b", 2, {{0, 2}}},
    // ---- A line of blanks ------------------------------------------------
    {"a blank line takes the indentation with CopySpaces on",
     {"    text", "        "}, 1, 8, true, true, "    ", 4, {{0, 4}}},
    {"a blank line is emptied with CopySpaces off",
     {"    text", "        "}, 1, 8, false, true, "", 4, {{0, 4}}},
    {"a blank line's cursor column decides the reference",
     {"top", "    four", "        "}, 2, 3, true, true, "", 0, {{1, 4}, {0, 0}}},
    {"a blank line's cursor column decides the reference, CopySpaces off",
     {"top", "    four", "        "}, 2, 3, false, true, "", 0, {{1, 4}, {0, 0}}},
    {"an empty line with CopySpaces off is not set",
     {"    four", ""}, 1, 6, false, true, "", 4, {{0, 4}}, false},
    {"an empty line with CopySpaces on takes the indentation",
     {"    four", ""}, 1, 6, true, true, "    ", 4, {{0, 4}}},
    {"an empty line with nothing above goes to column 0",
     {"", ""}, 1, 6, false, true, "", 0, {{0, -1}}, false},
    {"an empty line with nothing above is set empty with CopySpaces on",
     {"", ""}, 1, 6, true, true, "", 0, {{0, -1}}},
    // ---- Line 0 ------------------------------------------------------------
    {"on line 0 a line with text loses its indentation",
     {"   x"}, 0, 3, false, true, "x", 0, {}},
    {"on line 0 a blank line is set empty with CopySpaces on",
     {"   "}, 0, 2, true, true, "", 0, {}},
    {"on line 0 a blank line is emptied with CopySpaces off",
     {"   "}, 0, 2, false, true, "", 0, {}},
    // ---- What counts as a blank --------------------------------------------
    {"a form feed is text on the cursor's line",
     {"a", "  \fb"}, 1, 2, false, true, "\fb", 0, {{0, 0}}},
    {"the byte 160 is text on a line above",
     {"    \xa0", "        w"}, 1, 8, false, true, "    w", 4, {{0, 4}}},
    {"a zero byte is text and is kept",
     {"top", std::string("  ") + kZeroQ}, 1, 2, false, true, kZeroQ, 0, {{0, 0}}},
    {"a line of zero bytes above is not blank",
     {std::string(2, '\0'), "  x"}, 1, 2, false, true, "x", 0, {{0, 0}}},
    // ---- The editor's own BackSpace ----------------------------------------
    {"cursor position 0 on a line with text", {"a", "  b"}, 1, 0, false, false},
    {"cursor position 0 on a blank line", {"a", "   "}, 1, 0, true, false},
    {"cursor position 0 on an empty line", {"a", ""}, 1, 0, true, false},
    {"cursor inside the leading blanks", {"a", "    b"}, 1, 2, false, false},
    {"cursor after the first non-blank", {"a", "  bc"}, 1, 3, false, false},
    {"cursor beyond the end of a line with text", {"a", "  b"}, 1, 6, false, false},
    // A record the host did not fill: nothing is asked beyond the cursor.
    {"cursor line INT_MIN", {"a", "  b"}, INT_MIN, 2, false, false},
    {"cursor line -1", {"a", "  b"}, -1, 2, false, false},
    {"cursor position negative", {"a", "  b"}, 1, -2, false, false},
    {"cursor position INT_MIN", {"a", "   "}, 1, INT_MIN, true, false},
};

}  // namespace outdent_cases
