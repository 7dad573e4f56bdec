// The BackSpace outdent rule, free of any host: the whole decision of one
// BackSpace, returned as a plan that a host binding carries out.
//
// Units: a text is a run of code units (`char` bytes for the 8-bit host
// 1.70, UTF-16 `char16_t` units for FAR 3, UTF-32 `wchar_t` units for
// far2l). A position or index is a 0-based code-unit index into a line; a
// column is a 0-based screen column with tabs expanded, which only the host
// computes. Only tab (9) and space (32) are blanks; every other unit, 0 and
// surrogates included, is text.
#pragma once

#include <cstdint>

namespace outdent {

// A line's code units, not NUL-terminated. A null data pointer means the line
// could not be read.
template <class Unit>
struct TextView {
  const Unit* data;
  std::intptr_t length;
};

template <class Unit>
constexpr bool IsBlank(Unit unit) {
  return unit == Unit('\t') || unit == Unit(' ');
}

// Index of the line's first non-blank unit, or -1 for a blank line (one of
// blanks only, or empty; a length of 0 or less counts as empty).
template <class Unit>
std::intptr_t LeadIndex(TextView<Unit> line) {
  for (std::intptr_t index = 0; index < line.length; ++index)
    if (!IsBlank(line.data[index])) return index;
  return -1;
}

// The cursor as the host reports it.
struct Cursor {
  std::intptr_t line;      // 0-based line number
  std::intptr_t position;  // code-unit index in the line
  std::intptr_t column;    // screen column
};

// What one BackSpace does. When `outdent` is false nothing is to be done and
// the editor is to handle the key itself; the other fields are then unused.
// Otherwise, in this order: when `setLine`, the cursor's line becomes
// `indentation` followed by `rest`; the cursor goes to `targetColumn`; the
// screen is redrawn.
template <class Unit>
struct Plan {
  bool outdent;
  bool setLine;
  // The reference line's units before its lead, as they stand; empty when
  // there is no reference line or it begins at index 0. Views the reference
  // line's text: valid until the host is asked for another line.
  TextView<Unit> indentation;
  // The cursor's line from its lead on, as kept by `Lines::Keep`; empty for
  // a line of blanks.
  TextView<Unit> rest;
  std::intptr_t targetColumn;
};

// Decides what BackSpace does at `cursor`.
//
// `Lines` is the host's editor as the decision reads it:
//   TextView<Unit> CursorText()        the cursor's line; null data: unreadable
//   TextView<Unit> Text(intptr_t n)    line n (0-based); null data: unreadable
//   intptr_t Column(intptr_t n, intptr_t index)
//                                      screen column of a unit; < 0: unreadable
//   TextView<Unit> Keep(TextView<Unit> piece)
//                                      a copy of `piece` that stays valid while
//                                      other lines are read; null data: no memory
// It is asked in this order: the cursor's line (only when the cursor is past
// position 0); in the lead case, Keep for the line from its lead on; then line
// by line upward, each line's text and, for a non-blank line, the column of
// its lead index only. No line below the cursor's is ever asked for, and
// nothing is asked when the cursor says the host did not fill its record
// (a negative line or position).
//
// An unreadable line or a failed Keep gives a plan of nothing to do: the
// editor is never changed on a record the host did not fill.
template <class Unit, class Lines>
Plan<Unit> PlanBackSpace(Lines& lines, Cursor cursor, bool copySpaces) {
  const Plan<Unit> leaveToEditor{false, false, {nullptr, 0}, {nullptr, 0}, 0};
  if (cursor.line < 0 || cursor.position <= 0) return leaveToEditor;

  const TextView<Unit> cursorText = lines.CursorText();
  if (cursorText.data == nullptr) return leaveToEditor;
  const std::intptr_t cursorLead = LeadIndex(cursorText);
  const bool blankLine = cursorLead < 0;
  if (!blankLine && cursorLead != cursor.position) return leaveToEditor;

  // The line's text from its lead on is kept before the search reads other
  // lines: a host may reuse the buffer it handed out for this one.
  static const Unit kEmpty[1] = {};
  TextView<Unit> rest{kEmpty, 0};
  if (!blankLine) {
    rest = lines.Keep(TextView<Unit>{cursorText.data + cursorLead,
                                     cursorText.length - cursorLead});
    if (rest.data == nullptr) return leaveToEditor;
  }

  TextView<Unit> indentation{kEmpty, 0};
  std::intptr_t targetColumn = 0;
  for (std::intptr_t n = cursor.line - 1; n >= 0; --n) {
    const TextView<Unit> text = lines.Text(n);
    if (text.data == nullptr) return leaveToEditor;
    const std::intptr_t lead = LeadIndex(text);
    if (lead < 0) continue;
    const std::intptr_t leadColumn = lines.Column(n, lead);
    if (leadColumn < 0) return leaveToEditor;
    if (leadColumn < cursor.column) {
      indentation = {text.data, lead};
      targetColumn = leadColumn;
      break;
    }
  }

  // A line of blanks takes the reference's indentation only with CopySpaces
  // on; otherwise it is emptied, and an already empty line is not set at all.
  if (blankLine && !copySpaces) {
    return {true, cursorText.length > 0, {kEmpty, 0}, rest, targetColumn};
  }
  return {true, true, indentation, rest, targetColumn};
}

}  // namespace outdent
