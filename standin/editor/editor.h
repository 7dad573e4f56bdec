// The editor model of the stand-in host: lines of bytes, a tab size and a
// cursor, with the host editor's rules for columns, its own actions on the
// editing keys, and an undo history. It knows nothing of plugins; Host
// (host.h) serves it to one.
//
// An edit costs neither by the length of the document nor by that of the
// line it is made in: the lines sit in a gap buffer, a file's lines stay in
// the bytes that were read until one grows, each line's bytes are edited in
// place around a gap at the place of its last edit (only moving that place,
// or reading the whole line, moves bytes), and the undo history records
// each change itself, the bytes inserted or removed and where, never whole
// lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standin/editor/gap_buffer.h"

namespace standin {

struct Cursor {
  int line = 0;      // 0-based line number
  int position = 0;  // 0-based byte index; may lie beyond the end of the line

  bool operator==(const Cursor&) const = default;
};

// What an undo step was made for: runs of typing merge into one step.
enum class StepKind { Typing, Other };

class Editor {
 public:
  // An editor holding `lines` (any bytes, 0 included; no line ends), which
  // always has at least one line.
  explicit Editor(std::vector<std::string> lines = {}, int tabSize = 8);
  ~Editor();
  // A moved-from editor may only be assigned to or destroyed.
  Editor(Editor&& other) noexcept;
  Editor& operator=(Editor&& other) noexcept;
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Replaces the whole text with a file's bytes, split at LF. A CR right
  // before an LF is kept as that line's CRLF end, not as a byte of the line;
  // every other byte stays in its line. A text ending in LF has an empty last
  // line. The cursor goes to the start; the undo history is emptied.
  void SetText(std::string bytes);
  // The text as a file's bytes: each line but the last followed by its end.
  // Gives back exactly what SetText was handed while nothing was changed.
  std::string Text() const;
  // The same bytes without building them whole: their count, and each line
  // and line end handed to `sink` in order until it returns false (the
  // result then false).
  std::size_t TextSize() const;
  bool EachTextPiece(const std::function<bool(std::string_view)>& sink) const;

  // Grows with every change of the text (not of the cursor), so that a
  // viewer can tell cheaply whether to look at the text again.
  unsigned Revision() const { return revision_; }

  int LineCount() const { return static_cast<int>(lines_.size()); }
  // A line's bytes, with a NUL byte after them. Valid until that line, or
  // the lines before it, change; other lines may be read meanwhile.
  std::string_view Line(int lineNumber) const;
  // A line's bytes as they lie, on the two sides of its gap: `head` then
  // `tail`. Reading them moves no byte, so a view that reads only what it
  // shows costs the same on a long line as on a short one, and leaves the
  // gap where the typing goes on. Valid until that line, or the lines
  // before it, change.
  struct LineSides {
    std::string_view head, tail;
  };
  LineSides Sides(int lineNumber) const;
  // Every line, copied.
  std::vector<std::string> Lines() const;
  void SetLine(int lineNumber, std::string_view text);
  // A line's end as the file holds it: "\r\n" or "\n"; "" for the last line.
  std::string_view EndOf(int lineNumber) const;
  // Gives the last line an end ("\r\n" with `crLf`, else "\n"): an empty
  // line then follows it, the new last line. One change, undone whole.
  void EndLastLine(bool crLf);

  int TabSize() const { return tabSize_; }
  // Columns follow the new size at once; the cursor keeps its byte.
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
  // Ctrl+Y: removes the cursor's line (the only line is emptied instead);
  // the cursor keeps its column on the line that takes the place.
  void DeleteLine();
  // A paste: inserts the bytes at the cursor as they stand, without auto
  // indent; LF, CR LF and a lone CR each break the line. The cursor goes to
  // the end of what was inserted.
  void Paste(std::string_view bytes);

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
  // Ctrl+Right: to the start of the next word (a run of letters, digits and
  // '_', or a run of other non-blank bytes) on the line, past blanks, so
  // that from the line's start it lands on the first non-blank byte; at the
  // line's end, to the first word of the next line. Ctrl+Left: back to the
  // start of the word before, and from the line's start to the end of the
  // line above.
  void MoveWordRight();
  void MoveWordLeft();

  // ---- Undo ------------------------------------------------------------------
  // Off at first: changes are then not recorded at all. On, the history
  // keeps about `limitBytes` of recorded text at most; the oldest steps go
  // first, the newest always stays.
  void KeepHistory(std::size_t limitBytes);
  // Starts an undo step: the changes from here to the next BeginStep, Undo
  // or Redo are taken back together. A Typing step joins the Typing step
  // before it while the cursor has stayed where that one left it, on the
  // same line, and nothing was undone in between.
  void BeginStep(StepKind kind = StepKind::Other);
  // Takes the last step back (the cursor to where it was before it), or
  // does it again (the cursor to where it was after it); false when there is
  // nothing to undo or redo.
  bool Undo();
  bool Redo();
  // Names the text's state: equal numbers mean equal texts, so a state kept
  // at a save tells whether the text was changed since, also across undo and
  // redo. Different numbers may still hold equal texts.
  std::uint64_t State() const;
  // The bytes the history holds, texts and bookkeeping.
  std::size_t HistoryBytes() const { return historyBytes_; }
  std::size_t UndoSteps() const { return undo_.size(); }

 private:
  // A line: bytes with a NUL after them, either the editor's own allocation
  // or a piece of the bytes that SetText was handed. Its spare room is a gap
  // at the place of the last edit, so that a run of typing or deleting at
  // one place moves no other byte: the line's bytes are text[0, gapStart)
  // and text[gapStart + gapLength, size + gapLength), and the NUL is at
  // text[size + gapLength]. Reading the line closes the gap (moves it to
  // the end).
  struct LineSlot {
    char* text = nullptr;
    std::uint32_t size = 0;  // the line's bytes, the gap not counted
    std::uint32_t gapStart = 0, gapLength = 0;
    bool crLf = false;  // always false for the last line
    bool owned = false;
  };
  // Text as the history keeps it: bytes, and the line breaks among them.
  struct Piece {
    struct Break {
      std::uint32_t offset;  // the break comes before bytes[offset]
      bool crLf;             // the kind of the line end it makes
    };
    std::string bytes;
    std::vector<Break> breaks;  // by offset, in order
  };
  // One change: at a byte of a line, `removed` taken out, then `inserted`
  // put in. Undone, `inserted` is taken out and `removed` put back.
  struct Change {
    int line;
    std::uint32_t position;
    Piece removed, inserted;
  };
  struct Step {
    std::uint64_t id;
    StepKind kind;
    Cursor before, after;
    std::vector<Change> changes;
    std::size_t bytes = 0;
  };

  static LineSlot MakeSlot(std::string_view text, bool crLf);
  static void Free(LineSlot& slot);
  void FreeAll();

  // Every edit is one change, recorded before it is made (a record that
  // fails changes nothing) and then carried out.
  void Edit(Change change);
  // Carries out a change in place: `remove` (its shape, as recorded) taken
  // out at the position, then `insert` put in.
  void Carry(int line, std::size_t position, const Piece& remove, const Piece& insert);
  void Cut(int line, std::size_t position, const Piece& shape);
  void Put(int line, std::size_t position, const Piece& piece);
  // The four edits of a line's bytes, in place; each allocates what it
  // needs before it changes anything. Bytes handed in must not lie in the
  // line they go to.
  void InsertBytes(int line, std::size_t position, std::string_view bytes);
  void EraseBytes(int line, std::size_t position, std::size_t count);
  // Splits a line before `position`: the first part ends in a line end of
  // the kind `headCrLf`, the second keeps the line's own. The longer part
  // stays where it is.
  void BreakLine(int line, std::size_t position, bool headCrLf);
  // Joins a line and the next one, which gives the joined line its end;
  // the shorter of the two is moved.
  void JoinLines(int line);
  // The bytes [from, from + count) of a line, copied out around its gap.
  static std::string CopyOut(const LineSlot& slot, std::size_t from, std::size_t count);
  // Moves a line's gap to start at byte `position` of the line.
  static void MoveGap(LineSlot& slot, std::size_t position);
  // The line's bytes in one piece, with the NUL after them.
  static std::string_view Closed(LineSlot& slot);
  // Makes the gap at `position` at least `room` bytes long, in a new
  // allocation when it is shorter.
  static void Widen(LineSlot& slot, std::size_t position, std::size_t room);

  void Record(Change change);
  // Takes the newest step of `from` back (or does it again, `forwards`) and
  // moves it to `to`.
  bool Replay(std::deque<Step>& from, std::deque<Step>& to, bool forwards);
  void CloseStep();
  void TrimHistory();
  static std::size_t BytesOf(const Change& change);
  // The break that ends a line, as a piece to remove or put back.
  Piece LineEnd(int lineNumber) const;
  // The kind of line end a new break in a line takes: the line's own, or,
  // in the last line (which has none), that of the line above.
  bool NewBreakCrLf(int lineNumber) const;

  void MoveVertically(int lines);
  // Without a history every change makes a new state of the text.
  void Changed() {
    ++revision_;
    if (!keepHistory_) baseState_ = ++lastId_;
  }
  // A line's length and one of its bytes, read around its gap: the editing
  // keys read these, so that the gap stays where the typing goes on.
  std::size_t LineSize(int lineNumber) const { return lines_[lineNumber].size; }
  char ByteAt(int lineNumber, std::size_t index) const {
    const LineSlot& slot = lines_[lineNumber];
    return slot.text[index < slot.gapStart ? index : index + slot.gapLength];
  }
  // The spaces that pad the cursor's line up to the cursor, if it is past
  // the end.
  std::string CursorPadding() const;

  // Mutable: reading a line closes its gap, which changes no byte of it.
  mutable GapBuffer<LineSlot> lines_;
  std::unique_ptr<std::string> fileBytes_;  // what unowned slots point into
  int tabSize_;
  Cursor cursor_;
  int goalColumn_ = -1;  // the column vertical moves aim at; -1: the cursor's
  unsigned revision_ = 0;

  bool keepHistory_ = false;
  std::size_t historyLimit_ = 0;
  std::size_t historyBytes_ = 0;
  std::deque<Step> undo_, redo_;
  bool stepOpen_ = false;        // undo_.back() takes the changes being made
  bool mayJoin_ = false;         // the next change may join undo_.back()
  bool begun_ = false;           // BeginStep set what the next step is
  StepKind nextKind_ = StepKind::Other;
  Cursor nextBefore_;
  std::uint64_t lastId_ = 0;     // ids of steps and of fresh texts
  std::uint64_t baseState_ = 0;  // the state below the oldest undo step
};

}  // namespace standin
