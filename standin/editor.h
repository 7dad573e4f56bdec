// The editor model of the stand-in host: lines of bytes, a tab size and a
// cursor, with the host editor's rules for columns. It knows nothing of
// plugins; Host (host.h) serves it to one.
#pragma once

#include <string>
#include <vector>

namespace standin {

struct Cursor {
  int line = 0;      // 0-based line number
  int position = 0;  // 0-based byte index; may lie beyond the end of the line
};

class Editor {
 public:
  // An editor holding `lines` (any bytes, 0 included; no line ends), which
  // always has at least one line.
  explicit Editor(std::vector<std::string> lines = {}, int tabSize = 8);

  const std::vector<std::string>& Lines() const { return lines_; }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  const std::string& Line(int lineNumber) const { return lines_[lineNumber]; }
  void SetLine(int lineNumber, std::string text);

  int TabSize() const { return tabSize_; }
  void SetTabSize(int tabSize);

  const Cursor& CursorAt() const { return cursor_; }
  // Puts the cursor at a byte position, clamped to the document.
  void SetCursor(int line, int position);
  // Puts the cursor on its line at a screen column: a column inside a tab
  // lands on the tab.
  void SetCursorColumn(int column);
  int CursorColumn() const { return ColumnOf(cursor_.line, cursor_.position); }

  // The screen column of byte `position` in a line, tabs expanded; each
  // position past the end counts one column.
  int ColumnOf(int lineNumber, int position) const;
  // The byte position shown at `column`: the inverse of ColumnOf, a column
  // inside a tab giving the tab's position.
  int PositionOf(int lineNumber, int column) const;

 private:
  std::vector<std::string> lines_;
  int tabSize_;
  Cursor cursor_;
};

}  // namespace standin
