// The editor model of the stand-in host: lines of bytes, a tab size and a
// cursor, with the host editor's rules for columns and its own actions on the
// editing keys. It knows nothing of plugins; Host (host.h) serves it to one.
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

  // Replaces the whole text with a file's bytes, split at LF. A CR right
  // before an LF is kept as that line's CRLF end, not as a byte of the line;
  // every other byte stays in its line. A text ending in LF has an empty last
  // line. The cursor goes to the start.
  void SetText(const std::string& bytes);
  // The text as a file's bytes: each line but the last followed by its end.
  // Gives back exactly what SetText was handed while nothing was changed.
  std::string Text() const;

  // Grows with every change of the text (not of the cursor), so that a
  // viewer can tell cheaply whether to look at the text again.
  unsigned Revision() const { return revision_; }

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

  // ---- The editor's own actions on the editing keys ----------------------
  // A cursor beyond the end of its line is as good as any other: typing or
  // joining there first pads the line with spaces up to the cursor.

  // Typing: inserts the byte at the cursor and moves past it. An LF is the
  // line break, so it splits the line as Enter does.
  void InsertByte(char byte);
  // Enter: the bytes from the cursor on go to a new line below, which starts
  // with the leading tabs and spaces of the part before the cursor (auto
  // indent, so that the moved text keeps its column); the cursor goes to the
  // end of that indentation.
  void SplitLine();
  // Del: deletes the byte at the cursor; at or beyond the end of the line,
  // joins the next line there.
  void DeleteForward();
  // BackSpace, as the editor does it itself: deletes the byte before the
  // cursor; at position 0 joins the line to the one above, the cursor at the
  // join. Beyond the end there is nothing before the cursor to delete, so
  // the cursor only moves back one place.
  void DeleteBackward();

  // Cursor moves. Left stops at position 0 and Right goes on past the end.
  // Moving up or down keeps the screen column, and a column that lands
  // inside a tab is remembered, so that further vertical moves come back to
  // it. Page moves go `lines` lines at most, stopping at the first or last
  // line.
  void MoveLeft();
  void MoveRight();
  void MoveUp(int lines = 1);
  void MoveDown(int lines = 1);
  void MoveToLineStart();
  void MoveToLineEnd();
  void MoveToTextStart();
  void MoveToTextEnd();

 private:
  void MoveVertically(int lines);
  void Changed() { ++revision_; }
  // Pads the cursor's line with spaces up to the cursor.
  void PadToCursor();

  std::vector<std::string> lines_;
  std::vector<bool> crLf_;  // one per line; always false for the last line
  int tabSize_;
  Cursor cursor_;
  int goalColumn_ = -1;  // the column vertical moves aim at; -1: the cursor's
  unsigned revision_ = 0;
};

}  // namespace standin
