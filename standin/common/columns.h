// Screen columns of a line as the host's editor counts them: every code unit
// takes one column, a tab runs to the next multiple of the tab size, and
// every position past the line's end counts one column more. Generic over
// the code unit, so the byte editor and the UTF-16 one count alike.
#pragma once

namespace standin {

// The screen column of code-unit `position` in the `length` units of `line`.
template <class Unit>
int ColumnOf(const Unit* line, int length, int position, int tabSize) {
  const int inLine = position < length ? position : length;
  int column = 0;
  for (int index = 0; index < inLine; ++index)
    column += line[index] == Unit('\t') ? tabSize - column % tabSize : 1;
  return column + (position - inLine);
}

// The position shown at `column`: the inverse of ColumnOf, a column inside a
// tab giving the tab's position.
template <class Unit>
int PositionOf(const Unit* line, int length, int column, int tabSize) {
  int start = 0;
  for (int index = 0; index < length; ++index) {
    const int next = start + (line[index] == Unit('\t') ? tabSize - start % tabSize : 1);
    if (column < next) return index;
    start = next;
  }
  return length + (column - start);
}

}  // namespace standin
