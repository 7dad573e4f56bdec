/*
 * Holds the text as a list of lines and a parallel list of line-end flags, which grow and shrink
 * together so that Text can rebuild the bytes SetText split. Text changes raise the revision
 * through Changed, while pure cursor moves leave it alone. SetCursor drops the goal column that
 * MoveVertically keeps, so a horizontal move or a key edit ends a run of vertical moves.
 */
#include "standin/editor.h"

#include <algorithm>
#include <utility>

#include "standin/columns.h"

namespace standin {

Editor::Editor(std::vector<std::string> lines, int tabSize)
    : lines_(std::move(lines)), tabSize_(std::max(1, tabSize)) {
  // SetCursor clamps to LineCount() - 1 and MoveToTextEnd takes the last line, so both rely on
  // there being at least one.
  if (lines_.empty()) lines_.emplace_back();
  crLf_.assign(lines_.size(), false);
}

void Editor::SetText(const std::string& bytes) {
  lines_.clear();
  crLf_.clear();
  std::size_t start = 0;
  for (std::size_t lf; (lf = bytes.find('\n', start)) != std::string::npos;
       start = lf + 1) {
    // The test lf > start keeps a text that begins with LF from reading before its first byte. For
    // "a\r\nb", start is 0 and lf is 2, so the line is "a" with its flag set, and "b" follows as
    // the last line.
    const bool crLf = lf > start && bytes[lf - 1] == '\r';
    lines_.push_back(bytes.substr(start, lf - start - (crLf ? 1 : 0)));
    crLf_.push_back(crLf);
  }
  lines_.push_back(bytes.substr(start));
  crLf_.push_back(false);
  cursor_ = Cursor{};
  goalColumn_ = -1;
  Changed();
}

std::string Editor::Text() const {
  std::string bytes;
  for (int line = 0; line < LineCount(); ++line) {
    bytes += lines_[line];
    if (line + 1 < LineCount()) bytes += crLf_[line] ? "\r\n" : "\n";
  }
  return bytes;
}

// The line number must be valid, as it is not checked. The cursor stays put, so it may then lie
// beyond the new end.
void Editor::SetLine(int lineNumber, std::string text) {
  lines_[lineNumber] = std::move(text);
  Changed();
}

void Editor::SetTabSize(int tabSize) { tabSize_ = std::max(1, tabSize); }

void Editor::SetCursor(int line, int position) {
  cursor_.line = std::clamp(line, 0, LineCount() - 1);
  cursor_.position = std::max(0, position);
  goalColumn_ = -1;
}

void Editor::SetCursorColumn(int column) {
  cursor_.position = PositionOf(cursor_.line, std::max(0, column));
  goalColumn_ = -1;
}

int Editor::ColumnOf(int lineNumber, int position) const {
  const std::string& line = lines_[lineNumber];
  return standin::ColumnOf(line.data(), static_cast<int>(line.size()), position, tabSize_);
}

int Editor::PositionOf(int lineNumber, int column) const {
  const std::string& line = lines_[lineNumber];
  return standin::PositionOf(line.data(), static_cast<int>(line.size()), column, tabSize_);
}

void Editor::PadToCursor() {
  std::string& line = lines_[cursor_.line];
  if (cursor_.position > static_cast<int>(line.size())) {
    line.resize(cursor_.position, ' ');
    Changed();
  }
}

void Editor::InsertByte(char byte) {
  if (byte == '\n') {
    SplitLine();
    return;
  }
  PadToCursor();
  lines_[cursor_.line].insert(cursor_.position, 1, byte);
  SetCursor(cursor_.line, cursor_.position + 1);
  Changed();
}

void Editor::SplitLine() {
  const int number = cursor_.line;
  std::string& line = lines_[number];
  const std::size_t at = std::min<std::size_t>(cursor_.position, line.size());
  const std::string before = line.substr(0, at);
  // find_first_not_of gives npos when everything before the cursor is blank; the minimum then
  // takes all of it. Splitting "\tab" at 2 finds the indentation "\t", leaving "\ta" above and
  // "\tb" below.
  const std::string indentation =
      before.substr(0, std::min(before.find_first_not_of("\t "), before.size()));
  std::string rest = indentation + line.substr(at);
  line.resize(at);

  // The new line takes over this line's end. The break between the two is
  // of the same kind; below the last line, of the kind the line above uses.
  const bool last = number + 1 == LineCount();
  const bool crLf = last ? number > 0 && crLf_[number - 1] : crLf_[number];
  lines_.insert(lines_.begin() + number + 1, std::move(rest));
  crLf_.insert(crLf_.begin() + number + 1, crLf_[number]);
  crLf_[number] = crLf;
  SetCursor(number + 1, static_cast<int>(indentation.size()));
  Changed();
}

void Editor::DeleteForward() {
  const int number = cursor_.line;
  if (cursor_.position < static_cast<int>(lines_[number].size())) {
    lines_[number].erase(cursor_.position, 1);
    Changed();
  } else if (number + 1 < LineCount()) {
    PadToCursor();
    lines_[number] += lines_[number + 1];
    // The joined line ends as the removed one did, which keeps the last line's flag false.
    crLf_[number] = crLf_[number + 1];
    lines_.erase(lines_.begin() + number + 1);
    crLf_.erase(crLf_.begin() + number + 1);
    Changed();
  }
  goalColumn_ = -1;
}

void Editor::DeleteBackward() {
  const int number = cursor_.line;
  const int position = cursor_.position;
  if (position > static_cast<int>(lines_[number].size())) {
    SetCursor(number, position - 1);
  } else if (position > 0) {
    lines_[number].erase(position - 1, 1);
    SetCursor(number, position - 1);
    Changed();
  } else if (number > 0) {
    // With the cursor at the end of the line above, DeleteForward takes its joining branch, which
    // also counts the change.
    SetCursor(number - 1, static_cast<int>(lines_[number - 1].size()));
    DeleteForward();
  }
}

void Editor::MoveLeft() { SetCursor(cursor_.line, cursor_.position - 1); }

void Editor::MoveRight() { SetCursor(cursor_.line, cursor_.position + 1); }

void Editor::MoveUp(int lines) { MoveVertically(-std::max(0, lines)); }

void Editor::MoveDown(int lines) { MoveVertically(std::max(0, lines)); }

void Editor::MoveVertically(int lines) {
  const int goal = goalColumn_ >= 0 ? goalColumn_ : CursorColumn();
  const int line = std::clamp(cursor_.line + lines, 0, LineCount() - 1);
  // Assigned directly because SetCursor would clear the goal. With tab size 8 and goal 5, a line
  // starting with a tab gives position 0, yet a following line of plain letters gives position 5
  // again.
  cursor_ = Cursor{line, PositionOf(line, goal)};
  goalColumn_ = goal;
}

void Editor::MoveToLineStart() { SetCursor(cursor_.line, 0); }

void Editor::MoveToLineEnd() {
  SetCursor(cursor_.line, static_cast<int>(lines_[cursor_.line].size()));
}

void Editor::MoveToTextStart() { SetCursor(0, 0); }

void Editor::MoveToTextEnd() {
  SetCursor(LineCount() - 1, static_cast<int>(lines_.back().size()));
}

}  // namespace standin
