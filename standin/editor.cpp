#include "standin/editor.h"

#include <algorithm>
#include <utility>

namespace standin {

Editor::Editor(std::vector<std::string> lines, int tabSize)
    : lines_(std::move(lines)), tabSize_(std::max(1, tabSize)) {
  if (lines_.empty()) lines_.emplace_back();
}

void Editor::SetLine(int lineNumber, std::string text) {
  lines_[lineNumber] = std::move(text);
}

void Editor::SetTabSize(int tabSize) { tabSize_ = std::max(1, tabSize); }

void Editor::SetCursor(int line, int position) {
  cursor_.line = std::clamp(line, 0, LineCount() - 1);
  cursor_.position = std::max(0, position);
}

void Editor::SetCursorColumn(int column) {
  cursor_.position = PositionOf(cursor_.line, std::max(0, column));
}

int Editor::ColumnOf(int lineNumber, int position) const {
  const std::string& line = lines_[lineNumber];
  const int inLine = std::min<int>(position, line.size());
  int column = 0;
  for (int index = 0; index < inLine; ++index)
    column += line[index] == '\t' ? tabSize_ - column % tabSize_ : 1;
  return column + (position - inLine);
}

int Editor::PositionOf(int lineNumber, int column) const {
  const std::string& line = lines_[lineNumber];
  int start = 0;
  for (int index = 0; index < static_cast<int>(line.size()); ++index) {
    const int next = start + (line[index] == '\t' ? tabSize_ - start % tabSize_ : 1);
    if (column < next) return index;
    start = next;
  }
  return static_cast<int>(line.size()) + (column - start);
}

}  // namespace standin
