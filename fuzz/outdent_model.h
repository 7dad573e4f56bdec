// The outdent rule written once more, as small and plain as it can be, from
// an editor model alone: the oracle the fuzz targets hold every module to.
// It shares no code with core/outdent.h, so a fault there shows up here.
//
// An editor model is any type with
//   int LineCount() const;
//   TEXT Line(int line) const;                 // a string or a string view
//   CURSOR CursorAt() const;                   // with int .line, .position
//   int ColumnOf(int line, int position) const;  // the screen column (cell)
// The text unit is whatever the model's lines hold: a byte for the 1.70
// module, a UTF-16 or UTF-32 unit for the wide ones.
#pragma once

#include <string>
#include <type_traits>

namespace outdent_model {

template <class Unit>
bool IsBlank(Unit unit) {
  return unit == Unit('\t') || unit == Unit(' ');
}

// The index of the first unit that is not blank, or -1 for a line of blanks.
template <class Text>
int LeadIndexOf(const Text& line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!IsBlank(line[i])) return static_cast<int>(i);
  return -1;
}

template <class Unit>
struct Expected {
  int result = 0;              // what the module returns
  bool outdents = false;       // the line is replaced and the cursor moved
  bool leadCase = false;       // the cursor was on the line's lead
  bool sets = false;           // the line is set (an empty one that stays
                               // empty is not)
  std::basic_string<Unit> newLine;
  int column = 0;              // the cursor's column afterwards
  int indentationLength = 0;   // the reference's leading units
};

// The units of a model's lines.
template <class Model>
using UnitOf = std::remove_cv_t<std::remove_reference_t<
    decltype(std::declval<const Model&>().Line(0)[0])>>;

// The outcome of a BackSpace press on the editor as it is, from the rule.
// A locked editor is never changed: the key is left to the editor.
template <class Model>
Expected<UnitOf<Model>> Outdent(const Model& editor, bool copySpaces, bool locked = false) {
  using Text = std::basic_string<UnitOf<Model>>;
  Expected<UnitOf<Model>> expected;
  const auto cursor = editor.CursorAt();
  const Text line(editor.Line(cursor.line));
  if (locked || cursor.position == 0) return expected;
  const int lead = LeadIndexOf(line);
  if (lead >= 0 && lead != cursor.position) return expected;

  const int cursorColumn = editor.ColumnOf(cursor.line, cursor.position);
  Text indentation;
  int column = 0;
  for (int above = cursor.line - 1; above >= 0; --above) {
    const Text aboveLine(editor.Line(above));
    const int aboveLead = LeadIndexOf(aboveLine);
    if (aboveLead < 0) continue;
    const int aboveColumn = editor.ColumnOf(above, aboveLead);
    if (aboveColumn < cursorColumn) {
      indentation = aboveLine.substr(0, aboveLead);
      column = aboveColumn;
      break;
    }
  }
  expected.result = 1;
  expected.outdents = true;
  expected.leadCase = lead >= 0;
  expected.column = column;
  expected.indentationLength = static_cast<int>(indentation.size());
  if (lead >= 0)
    expected.newLine = indentation + line.substr(lead);
  else
    expected.newLine = copySpaces ? indentation : Text();
  expected.sets = lead >= 0 || copySpaces || !line.empty();
  return expected;
}

}  // namespace outdent_model
