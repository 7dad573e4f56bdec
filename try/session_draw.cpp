// What the session draws: the text in its view, which follows the cursor,
// and the status line below it.
#include <algorithm>
#include <string_view>

#include "try/session.h"

namespace dentaro_try {

// Changes with the notice, since a longer one takes rows from the text. It can reach zero or less
// on a low terminal, which Draw checks before using it.
int Session::TextHeight() const { return terminal_->Height() - status_.Rows(terminal_->Width()); }

// The top line that puts the last line on the bottom row: 50 lines in 20 rows give 30. A text that
// fits gives 0, so the clamp in Draw keeps valid bounds.
int Session::LastTop() const { return std::max(0, editor_.LineCount() - TextHeight()); }

void Session::Draw() {
  Terminal& terminal = *terminal_;
  const int width = terminal.Width();
  const int height = TextHeight();
  if (width < 10 || height < 1) {
    // A question stays readable, as its answer keys still act.
    if (!status_.Notice().empty()) status_.Draw(terminal, 0, terminal.Height());
    else terminal.Put(0, 0, std::string("too small").substr(0, std::max(0, width)), Look::Message);
    return;
  }
  // The view follows the cursor, and shows no room below the last line.
  const standin::Cursor& cursor = editor_.CursorAt();
  const int column = editor_.CursorColumn();
  // The clamp comes before the cursor checks, as the text may have shrunk or the view grown since
  // the last draw.
  top_ = std::clamp(top_, 0, LastTop());
  if (cursor.line < top_) top_ = cursor.line;
  if (cursor.line >= top_ + height) top_ = cursor.line - height + 1;
  if (column < left_) left_ = column;
  if (column >= left_ + width) left_ = column - width + 1;

  for (int row = 0; row < height && top_ + row < editor_.LineCount(); ++row)
    DrawLine(row, editor_.Sides(top_ + row));
  // Rows count from 0, so `height` is also the first row below the text.
  if (!status_.Notice().empty()) status_.Draw(terminal, height, status_.Rows(width));
  else DrawStatus(height);
  if (!status_.Asking()) terminal.PlaceCursor(cursor.line - top_, column - left_);
}

// Columns are counted from the line's start, even left of the view, and run on from head to tail,
// so tab stops stay put when scrolling.
void Session::DrawLine(int row, const standin::Editor::LineSides& line) {
  const int width = terminal_->Width();
  const int tabSize = editor_.TabSize();
  int column = 0;
  for (const std::string_view side : {line.head, line.tail}) {
    for (const char byte : side) {
      if (column >= left_ + width) return;
      // A tab reaches to the next multiple of tabSize: at column 5 with size 4 it takes 3 cells,
      // up to column 8.
      const int cells = byte == '\t' ? tabSize - column % tabSize : 1;
      for (int cell = 0; cell < cells; ++cell, ++column) {
        if (column < left_) continue;
        const int x = column - left_;
        if (showBlanks_ && byte == '\t' && cell == 0)
          terminal_->PutSymbol(row, x, "\u2192", '>', Look::Blank);
        else if (showBlanks_ && byte == ' ')
          terminal_->PutSymbol(row, x, "\u00b7", '.', Look::Blank);
        else
          terminal_->Put(row, x, std::string(1, byte == '\t' ? ' ' : byte), Look::Text);
      }
    }
  }
}

// Where room is short the keys go first, then the settings, then the name;
// the mark stays.
void Session::DrawStatus(int row) {
  Terminal& terminal = *terminal_;
  const int width = terminal.Width();
  const standin::Cursor& cursor = editor_.CursorAt();
  const std::string copySpaces =
      module_.CopySpaces() ? (*module_.CopySpaces() ? "on" : "off") : "unknown";
  const std::string mark = Modified() ? " *" : "";
  std::string right =
      "Ln " + std::to_string(cursor.line + 1) + "/" + std::to_string(editor_.LineCount()) +
      "  Col " + std::to_string(editor_.CursorColumn() + 1);
  const struct {
    std::string text;
    int nameRoom;  // the room it leaves the name at least
  } extras[] = {{"  Tab " + std::to_string(editor_.TabSize()), 8},
                {"  CopySpaces: " + copySpaces, 8},
                {"  " + codePage_.Name(), 8},
                {"  F1 help  F2 save  F10 quit", 20}};
  for (const auto& extra : extras) {
    // The 2 covers the blanks before the path and after the right part. An extra that doesn't fit
    // is skipped, yet a later, shorter one may still go in.
    const int left = width - static_cast<int>(right.size() + extra.text.size()) - 2;
    if (left - static_cast<int>(mark.size()) >= extra.nameRoom) right += extra.text;
  }
  right += " ";
  right = right.substr(0, std::max(0, width - static_cast<int>(mark.size()) - 1));
  std::string left = " " + path_;
  const int room = width - static_cast<int>(right.size() + mark.size()) - 1;
  // Keeps the end of the path: a room of 12 shows " ..." and the last 8 bytes.
  if (static_cast<int>(left.size()) > room)
    left = room > 4 ? " ..." + left.substr(left.size() - (room - 4)) : "";
  left += mark;
  terminal.Fill(row, 0, width, 1, Look::Status);
  terminal.Put(row, 0, left, Look::Status);
  terminal.Put(row, std::max(0, width - static_cast<int>(right.size())), right, Look::Status);
}

}  // namespace dentaro_try
