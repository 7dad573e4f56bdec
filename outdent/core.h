// The BackSpace outdent rule, free of any host: which lines it applies to,
// and the search for the line whose indentation the cursor's line takes.
//
// Units: a position or index is a 0-based byte index into a line; a column is
// a 0-based screen column with tabs expanded. Only tab (9) and space (32) are
// blanks; every other byte, 0 included, is text.
#pragma once

namespace outdent {

// A line's bytes, not NUL-terminated. A null data pointer means the line
// could not be read.
struct ByteView {
  const char* data;
  int length;
};

constexpr bool IsBlank(char byte) { return byte == '\t' || byte == ' '; }

// Byte index of the line's first non-blank byte, or -1 for a blank line (one
// of blanks only, or empty; a length of 0 or less counts as empty).
inline int LeadIndex(ByteView line) {
  for (int index = 0; index < line.length; ++index)
    if (!IsBlank(line.data[index])) return index;
  return -1;
}

// What BackSpace means on the cursor's line.
enum class LineCase {
  Ordinary,      // the editor's own BackSpace
  BlankLine,     // a line of blanks, cursor past position 0
  CursorOnLead,  // cursor on the first non-blank byte of the line
};

struct Classification {
  LineCase lineCase;
  int leadIndex;  // meaningful for CursorOnLead only
};

// Classifies the cursor's line; byte positions only, columns play no part.
inline Classification Classify(ByteView line, int cursorPosition) {
  if (cursorPosition == 0) return {LineCase::Ordinary, -1};
  const int leadIndex = LeadIndex(line);
  if (leadIndex < 0) return {LineCase::BlankLine, -1};
  if (leadIndex == cursorPosition) return {LineCase::CursorOnLead, leadIndex};
  return {LineCase::Ordinary, leadIndex};
}

enum class SearchStatus { Found, NotFound, Unreadable };

// The outcome of the upward search. With Found, `indentation` views the
// reference line's bytes before its lead index (valid until the next line is
// read) and `column` is its lead column; otherwise both are empty / 0.
struct Reference {
  SearchStatus status;
  int column;
  ByteView indentation;
};

// Finds the reference line: the nearest line above `cursorLine` that is not
// blank and whose lead column is strictly smaller than `cursorColumn`.
//
// `Lines` provides
//   ByteView Text(int lineNumber)                  -- null data: unreadable
//   int Column(int lineNumber, int byteIndex)      -- negative: unreadable
// and is asked, line by line upward, for each line's text and then for the
// column of its lead index only; blank lines are not converted. No line below
// the cursor's line is ever asked for.
template <class Lines>
Reference FindReference(Lines& lines, int cursorLine, int cursorColumn) {
  for (int lineNumber = cursorLine - 1; lineNumber >= 0; --lineNumber) {
    const ByteView text = lines.Text(lineNumber);
    if (text.data == nullptr) return {SearchStatus::Unreadable, 0, {"", 0}};
    const int leadIndex = LeadIndex(text);
    if (leadIndex < 0) continue;
    const int leadColumn = lines.Column(lineNumber, leadIndex);
    if (leadColumn < 0) return {SearchStatus::Unreadable, 0, {"", 0}};
    if (leadColumn < cursorColumn)
      return {SearchStatus::Found, leadColumn, {text.data, leadIndex}};
  }
  return {SearchStatus::NotFound, 0, {"", 0}};
}

}  // namespace outdent
