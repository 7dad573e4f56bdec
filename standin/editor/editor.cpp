/*
 * Holds a text as lines and edits it in place, with a cursor and a bounded undo history. A loaded
 * text stays in one buffer that its lines point into until a line must grow, which gives it an
 * allocation of its own. A line can carry one gap of spare room where edits happen; reading the
 * line whole closes it. Editing keys describe their work as a Change, which Edit records and then
 * carries out through Cut and Put; Undo and Redo send the records down the same path. BeginStep
 * belongs before a key's change, so that its step keeps the cursor from before.
 */
#include "standin/editor/editor.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "standin/common/columns.h"

namespace standin {
namespace {

// The text of every empty line made here; never written, as its room is 0.
char kEmpty[1] = "";

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

// The kinds of bytes a word move tells apart.
enum class ByteClass { Blank, Word, Other };

// Bytes from 0x80 up count as Word, so a word move never stops inside a UTF-8 character of several
// bytes. The cast matters where char is signed: such bytes would be negative and fail the
// comparison.
ByteClass ClassOf(char byte) {
  const unsigned char b = static_cast<unsigned char>(byte);
  if (IsBlank(byte)) return ByteClass::Blank;
  if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
      b == '_' || b >= 0x80)
    return ByteClass::Word;
  return ByteClass::Other;
}

// The length of the leading blanks. A line of nothing but blanks gives npos, which the minimum
// turns into the line's size.
std::size_t LeadOf(std::string_view text) {
  return std::min(text.find_first_not_of("\t "), text.size());
}

}  // namespace

// The text has at least one line from here on, even when given none; the cursor code relies on
// that when it clamps to LineCount() - 1.
Editor::Editor(std::vector<std::string> lines, int tabSize) : tabSize_(std::max(1, tabSize)) {
  if (lines.empty()) lines.emplace_back();
  lines_.reserve(lines.size());
  try {
    for (const std::string& line : lines) lines_.insert(lines_.size(), MakeSlot(line, false));
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the lines copied so far are
    // freed here.
    FreeAll();
    throw;
  }
}

Editor::~Editor() { FreeAll(); }

Editor::Editor(Editor&& other) noexcept : tabSize_(other.tabSize_) {
  *this = std::move(other);
}

// Leaves the other editor without a single line, so it is fit only to be destroyed, assigned to or
// given a text by SetText.
Editor& Editor::operator=(Editor&& other) noexcept {
  if (this == &other) return *this;
  FreeAll();
  lines_ = std::move(other.lines_);
  other.lines_.clear();
  // The lines taken over point into this string. Moving the pointer leaves the string where it is,
  // whereas moving a short string itself would put its bytes at another address.
  fileBytes_ = std::move(other.fileBytes_);
  tabSize_ = other.tabSize_;
  cursor_ = other.cursor_;
  goalColumn_ = other.goalColumn_;
  revision_ = other.revision_ + 1;
  keepHistory_ = other.keepHistory_;
  historyLimit_ = other.historyLimit_;
  historyBytes_ = std::exchange(other.historyBytes_, 0);
  undo_ = std::move(other.undo_);
  redo_ = std::move(other.redo_);
  other.undo_.clear();
  other.redo_.clear();
  stepOpen_ = std::exchange(other.stepOpen_, false);
  mayJoin_ = std::exchange(other.mayJoin_, false);
  nextKind_ = other.nextKind_;
  nextBefore_ = other.nextBefore_;
  lastId_ = other.lastId_;
  baseState_ = other.baseState_;
  begun_ = other.begun_;
  return *this;
}

// ---- Lines -----------------------------------------------------------------

Editor::LineSlot Editor::MakeSlot(std::string_view text, bool crLf) {
  const auto size = static_cast<std::uint32_t>(text.size());
  // An empty line needs no allocation: with no gap and not owned, it gets its own memory in Widen
  // at the first insertion.
  if (text.empty()) return LineSlot{kEmpty, 0, 0, 0, crLf, false};
  char* own = new char[text.size() + 1];
  std::memcpy(own, text.data(), text.size());
  own[text.size()] = '\0';
  return LineSlot{own, size, size, 0, crLf, true};
}

// Only an owned text is deleted; others point into fileBytes_ or at kEmpty.
void Editor::Free(LineSlot& slot) {
  if (slot.owned) delete[] slot.text;
  slot = LineSlot{};
}

// The slots stay in lines_, emptied; a caller that goes on using the editor must clear or replace
// them.
void Editor::FreeAll() {
  lines_.ForEach([](LineSlot& slot) { Free(slot); });
}

// Although const, this closes the line's gap, which moves bytes and ends the validity of views
// from Sides. The view it returns lasts until the line is next changed.
std::string_view Editor::Line(int lineNumber) const { return Closed(lines_[lineNumber]); }

// The line as the bytes before the gap and those after it, without closing the gap, so that typing
// can go on there without bytes being moved.
Editor::LineSides Editor::Sides(int lineNumber) const {
  const LineSlot& slot = lines_[lineNumber];
  return {{slot.text, slot.gapStart},
          {slot.text + slot.gapStart + slot.gapLength, slot.size - slot.gapStart}};
}

std::vector<std::string> Editor::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(lines_.size());
  for (int line = 0; line < LineCount(); ++line) lines.emplace_back(Line(line));
  return lines;
}

void Editor::SetText(std::string bytes) {
  FreeAll();
  lines_.clear();
  // The lines pointing into the old text are gone by now, so it can be released before room for
  // the new ones is reserved.
  fileBytes_.reset();
  const std::size_t breaks = std::count(bytes.begin(), bytes.end(), '\n');
  // One line more than there are breaks, plus an eighth and 64 to spare for lines added later: 800
  // breaks reserve 965.
  lines_.reserve(breaks + 1 + breaks / 8 + 64);
  fileBytes_ = std::make_unique<std::string>(std::move(bytes));
  // Each line end becomes the NUL after its line, in place; a line may then
  // shrink in place, but grows into an allocation of its own.
  char* const text = fileBytes_->data();
  const std::size_t size = fileBytes_->size();
  std::size_t start = 0;
  for (const char* lf; (lf = static_cast<const char*>(
                            std::memchr(text + start, '\n', size - start))) != nullptr;) {
    // For "a\r\nb" the line feed is at 2 and a carriage return stands before it, so end becomes 1:
    // the line is "a" with crLf set, and the next starts at 3.
    std::size_t end = lf - text;
    const bool crLf = end > start && text[end - 1] == '\r';
    const std::size_t next = end + 1;
    if (crLf) --end;
    text[end] = '\0';
    const auto length = static_cast<std::uint32_t>(end - start);
    lines_.insert(lines_.size(), LineSlot{text + start, length, length, 0, crLf, false});
    start = next;
  }
  // The last line's NUL is the string's own, which stays a NUL.
  const auto length = static_cast<std::uint32_t>(size - start);
  // Added even when empty: a text ending in a line feed has an empty last line, and so the bytes
  // come back unchanged from Text(). The last line never has an end of its own.
  lines_.insert(lines_.size(), LineSlot{text + start, length, length, 0, false, false});
  cursor_ = Cursor{};
  goalColumn_ = -1;
  historyBytes_ = 0;
  undo_.clear();
  redo_.clear();
  stepOpen_ = mayJoin_ = begun_ = false;
  // A fresh id, so that State() differs from the one the replaced text had.
  baseState_ = ++lastId_;
  Changed();
}

// Must count what EachTextPiece hands out: each line's bytes and, except after the last line, one
// or two bytes for its end.
std::size_t Editor::TextSize() const {
  std::size_t size = 0;
  for (int line = 0; line < LineCount(); ++line)
    size += lines_[line].size + (line + 1 < LineCount() ? 1 + lines_[line].crLf : 0);
  return size;
}

// Stops and returns false as soon as the sink does. It goes through Line, so every line passed
// over has its gap closed.
bool Editor::EachTextPiece(const std::function<bool(std::string_view)>& sink) const {
  for (int line = 0; line < LineCount(); ++line) {
    if (!sink(Line(line))) return false;
    if (line + 1 < LineCount() && !sink(lines_[line].crLf ? "\r\n" : "\n")) return false;
  }
  return true;
}

std::string Editor::Text() const {
  std::string bytes;
  bytes.reserve(TextSize());
  EachTextPiece([&bytes](std::string_view piece) {
    bytes += piece;
    return true;
  });
  return bytes;
}

void Editor::SetLine(int lineNumber, std::string_view text) {
  // Only what differs is changed and recorded: a plugin that sets a long
  // line to change its indentation changes and records the indentation.
  const std::string_view old = Line(lineNumber);
  // The head and the tail may not overlap, so together they are held to the shorter length. Going
  // from two spaces and "foo" to four spaces and "foo", the head is 2 and the tail 3: nothing is
  // removed and two spaces are inserted at 2.
  const std::size_t most = std::min(old.size(), text.size());
  std::size_t head = 0;
  while (head < most && old[head] == text[head]) ++head;
  std::size_t tail = 0;
  while (tail < most - head && old[old.size() - 1 - tail] == text[text.size() - 1 - tail]) ++tail;
  if (head == old.size() && head == text.size()) return;
  Change change{lineNumber, static_cast<std::uint32_t>(head), {}, {}};
  change.removed.bytes = old.substr(head, old.size() - head - tail);
  change.inserted.bytes = text.substr(head, text.size() - head - tail);
  Edit(std::move(change));
}

std::string_view Editor::EndOf(int lineNumber) const {
  if (lineNumber == LineCount() - 1) return "";
  return lines_[lineNumber].crLf ? "\r\n" : "\n";
}

// Inserts a break after the last line's bytes, which gives the text a new, empty last line.
void Editor::EndLastLine(bool crLf) {
  const int last = LineCount() - 1;
  Edit({last, static_cast<std::uint32_t>(LineSize(last)), {}, Piece{"", {{0, crLf}}}});
}

// ---- Edits in place ------------------------------------------------------------

void Editor::MoveGap(LineSlot& slot, std::size_t position) {
  // Without a gap there is nothing to move: the start is only noted, as the place where EraseBytes
  // may open one.
  if (slot.gapLength == 0 || position == slot.gapStart) {
    slot.gapStart = static_cast<std::uint32_t>(position);
    return;
  }
  char* const text = slot.text;
  if (position < slot.gapStart)
    std::memmove(text + position + slot.gapLength, text + position, slot.gapStart - position);
  else
    std::memmove(text + slot.gapStart, text + slot.gapStart + slot.gapLength, position - slot.gapStart);
  slot.gapStart = static_cast<std::uint32_t>(position);
}

// Moves the gap behind the bytes, so that the line is contiguous and ends in a NUL. The gap keeps
// its length and can be used again.
std::string_view Editor::Closed(LineSlot& slot) {
  if (slot.gapLength > 0) {
    MoveGap(slot, slot.size);
    slot.text[slot.size] = '\0';  // in the gap; the one after it stays
  }
  return {slot.text, slot.size};
}

// Ensures a gap of at least Room bytes at Position. The length check and the allocation come
// before any change, so a failure in either leaves the line as it was.
void Editor::Widen(LineSlot& slot, std::size_t position, std::size_t room) {
  if (slot.gapLength >= room) {
    MoveGap(slot, position);
    return;
  }
  // Room to grow by half again, so that a run of typing seldom moves it.
  const std::size_t gap = std::max(room, std::size_t(slot.size) / 2 + 16);
  // Sizes and gaps are kept in 32 bits. A line of 100 bytes asked for one more gets a gap of 66
  // and an allocation of 167, its NUL included.
  if (std::size_t(slot.size) + gap + 1 > UINT32_MAX) throw std::length_error("line too long");
  char* own = new char[slot.size + gap + 1];
  const std::string_view bytes = Closed(slot);
  std::memcpy(own, bytes.data(), position);
  std::memcpy(own + position + gap, bytes.data() + position, bytes.size() - position + 1);
  if (slot.owned) delete[] slot.text;
  slot.text = own;
  slot.owned = true;
  slot.gapStart = static_cast<std::uint32_t>(position);
  slot.gapLength = static_cast<std::uint32_t>(gap);
}

// Bytes must not lie in the line being changed, as Widen may shift or delete that line's text
// before they are copied.
void Editor::InsertBytes(int line, std::size_t position, std::string_view bytes) {
  if (bytes.empty()) return;
  LineSlot& slot = lines_[line];
  Widen(slot, position, bytes.size());
  std::memcpy(slot.text + position, bytes.data(), bytes.size());
  const auto count = static_cast<std::uint32_t>(bytes.size());
  slot.gapStart += count;
  slot.gapLength -= count;
  slot.size += count;
}

void Editor::EraseBytes(int line, std::size_t position, std::size_t count) {
  if (count == 0) return;
  // The bytes become part of the gap: those before it, or those after it.
  LineSlot& slot = lines_[line];
  const auto erased = static_cast<std::uint32_t>(count);
  // Erasing backwards from the gap, as repeated Backspace does, moves no bytes: the gap only grows
  // to the left.
  if (slot.gapLength > 0 && position + count == slot.gapStart) {
    slot.gapStart -= erased;
  } else {
    MoveGap(slot, position);
  }
  slot.gapLength += erased;
  slot.size -= erased;
}

// Copies a range that may lie across the gap, leaving the gap alone. With "abc", a gap of 3 and
// "def", taking 4 bytes from 1 copies "bc" from before the gap and "de" from offset 6.
std::string Editor::CopyOut(const LineSlot& slot, std::size_t from, std::size_t count) {
  std::string bytes(count, '\0');
  const std::size_t before = from < slot.gapStart ? std::min(count, slot.gapStart - from) : 0;
  std::memcpy(bytes.data(), slot.text + from, before);
  const std::size_t after = from + before >= slot.gapStart ? from + before + slot.gapLength : from + before;
  std::memcpy(bytes.data() + before, slot.text + after, count - before);
  return bytes;
}

// Copies the shorter part to a new line and erases it from the old one, so splitting a long line
// near either end stays cheap. HeadCrLf becomes the upper line's end; the lower keeps the end the
// whole line had.
void Editor::BreakLine(int line, std::size_t position, bool headCrLf) {
  const LineSlot& slot = lines_[line];
  const std::size_t size = slot.size;
  if (position <= size - position) {
    // The first part is the shorter: it goes to a line of its own above.
    LineSlot head = MakeSlot(CopyOut(slot, 0, position), headCrLf);
    try {
      lines_.insert(line, head);
    } catch (...) {
      Free(head);
      throw;
    }
    EraseBytes(line + 1, 0, position);
    return;
  }
  // Copied out before the insertion, after which the slot reference may no longer be good; the
  // code below therefore uses the saved size and indexes lines_ anew.
  LineSlot tail = MakeSlot(CopyOut(slot, position, size - position), slot.crLf);
  try {
    lines_.insert(line + 1, tail);
  } catch (...) {
    Free(tail);
    throw;
  }
  EraseBytes(line, position, size - position);
  lines_[line].crLf = headCrLf;
}

// Moves the shorter line's bytes into the longer. The joined line ends as the lower one did, since
// the upper one's end is what disappears. The bytes are inserted before a line is erased, so a
// failed allocation loses no line.
void Editor::JoinLines(int line) {
  LineSlot& upper = lines_[line];
  LineSlot& lower = lines_[line + 1];
  if (upper.size >= lower.size) {
    const bool crLf = lower.crLf;
    InsertBytes(line, upper.size, Closed(lower));
    LineSlot joined = lines_.erase(line + 1);
    Free(joined);
    lines_[line].crLf = crLf;
    return;
  }
  InsertBytes(line + 1, 0, Closed(upper));
  LineSlot moved = lines_.erase(line);
  Free(moved);
}

// Takes out as much as Shape describes, by its lengths and break offsets alone; its bytes are not
// compared with the text. For "abc" with a break at 1 it erases one byte, joins the next line and
// erases two more at the same position.
void Editor::Cut(int line, std::size_t position, const Piece& shape) {
  std::size_t offset = 0;
  for (const Piece::Break& end : shape.breaks) {
    EraseBytes(line, position, end.offset - offset);
    JoinLines(line);
    offset = end.offset;
  }
  EraseBytes(line, position, shape.bytes.size() - offset);
}

// The reverse of Cut. Break offsets count within the piece's bytes, which hold no line ends, so
// each pass inserts the bytes up to a break, splits there and goes on at the start of the new
// line.
void Editor::Put(int line, std::size_t position, const Piece& piece) {
  const std::string_view bytes = piece.bytes;
  std::size_t offset = 0;
  for (const Piece::Break& end : piece.breaks) {
    InsertBytes(line, position, bytes.substr(offset, end.offset - offset));
    BreakLine(line, position + end.offset - offset, end.crLf);
    ++line;
    position = 0;
    offset = end.offset;
  }
  InsertBytes(line, position, bytes.substr(offset));
}

// Both pieces apply at one position, the removal first. Nothing is recorded here, so Replay can
// use it without adding to the history.
void Editor::Carry(int line, std::size_t position, const Piece& remove, const Piece& insert) {
  Cut(line, position, remove);
  Put(line, position, insert);
  Changed();
}

// A change is recorded before it is made, as a record that fails changes
// nothing. Should the change itself fail after that, the history no longer
// fits the text and is given up.
void Editor::Edit(Change change) {
  if (keepHistory_) Record(change);
  try {
    Carry(change.line, change.position, change.removed, change.inserted);
  } catch (...) {
    // Clears both stacks and keeps recording on or off as it was; a limit of 0 means off.
    KeepHistory(keepHistory_ ? historyLimit_ : 0);
    throw;
  }
}

// A piece of no bytes and one break. Removed at the line's end, it joins the next line on.
Editor::Piece Editor::LineEnd(int lineNumber) const {
  return Piece{"", {{0, lines_[lineNumber].crLf}}};
}

// The last line has no end to copy, so a new break there takes the kind of the line above, or a
// plain line feed when there is no line above.
bool Editor::NewBreakCrLf(int lineNumber) const {
  const bool last = lineNumber + 1 == LineCount();
  return last ? lineNumber > 0 && lines_[lineNumber - 1].crLf : lines_[lineNumber].crLf;
}

// ---- Undo ------------------------------------------------------------------------

void Editor::KeepHistory(std::size_t limitBytes) {
  keepHistory_ = limitBytes > 0;
  historyLimit_ = limitBytes;
  historyBytes_ = 0;
  undo_.clear();
  redo_.clear();
  stepOpen_ = mayJoin_ = false;
  baseState_ = ++lastId_;
}

std::size_t Editor::BytesOf(const Change& change) {
  return sizeof(Change) + change.removed.bytes.size() + change.inserted.bytes.size() +
         (change.removed.breaks.size() + change.inserted.breaks.size()) * sizeof(Piece::Break);
}

// Only notes the step to come; Record makes it at the first change. A key that changes nothing
// thus leaves no empty step and does not discard what could be redone.
void Editor::BeginStep(StepKind kind) {
  // Closing comes first because it stores the cursor that the test below compares with.
  CloseStep();
  // Typing joins the last step only if that was typing too, closed at this cursor, began on this
  // line and nothing has been undone since.
  mayJoin_ = kind == StepKind::Typing && !undo_.empty() && undo_.back().kind == StepKind::Typing &&
             undo_.back().after == cursor_ && undo_.back().before.line == cursor_.line &&
             redo_.empty();
  begun_ = true;
  nextKind_ = kind;
  nextBefore_ = cursor_;
}

void Editor::Record(Change change) {
  if (!stepOpen_) {
    if (mayJoin_) {
      // State() may have been read between the two, so the longer step must not keep the id of the
      // shorter.
      undo_.back().id = ++lastId_;  // a new state of the text
    } else {
      // Changes made without BeginStep form a step of their own.
      const StepKind kind = begun_ ? nextKind_ : StepKind::Other;
      const Cursor before = begun_ ? nextBefore_ : cursor_;
      undo_.push_back(Step{++lastId_, kind, before, before, {}, sizeof(Step)});
      historyBytes_ += sizeof(Step);
    }
    begun_ = false;
    // A new change makes the undone steps impossible to redo. Their bytes are taken off, so that
    // historyBytes_ stays the sum over both stacks.
    for (const Step& dropped : redo_) historyBytes_ -= dropped.bytes;
    redo_.clear();
    stepOpen_ = true;
    mayJoin_ = false;
  }
  Step& step = undo_.back();
  // Bytes typed right after the bytes inserted before join that record.
  if (!step.changes.empty() && change.removed.bytes.empty() && change.removed.breaks.empty() &&
      change.inserted.breaks.empty()) {
    // With "a" inserted at 5 and then "b" at 6, 5 + 1 equals 6, and the record becomes "ab" at 5.
    // A record that removes something or holds a break is kept apart, as its end is not simply its
    // position plus its bytes.
    Change& last = step.changes.back();
    if (last.line == change.line && last.removed.bytes.empty() && last.removed.breaks.empty() &&
        last.inserted.breaks.empty() &&
        last.position + last.inserted.bytes.size() == change.position) {
      last.inserted.bytes += change.inserted.bytes;
      step.bytes += change.inserted.bytes.size();
      historyBytes_ += change.inserted.bytes.size();
      return;
    }
  }
  const std::size_t bytes = BytesOf(change);
  step.changes.push_back(std::move(change));
  step.bytes += bytes;
  historyBytes_ += bytes;
}

void Editor::CloseStep() {
  if (!stepOpen_) return;
  // The cursor at the time of closing, not at the last change, is what Redo restores.
  undo_.back().after = cursor_;
  stepOpen_ = false;
  TrimHistory();
}

void Editor::TrimHistory() {
  // The newest step stays even if it alone exceeds the limit, so the last change can still be
  // undone.
  while (historyBytes_ > historyLimit_ && undo_.size() > 1) {
    historyBytes_ -= undo_.front().bytes;
    // With the oldest step gone, undoing everything left leads to the state that step produced, so
    // its id becomes the base.
    baseState_ = undo_.front().id;
    undo_.pop_front();
  }
  while (historyBytes_ > historyLimit_ && !redo_.empty()) {
    historyBytes_ -= redo_.front().bytes;
    redo_.pop_front();
  }
}

bool Editor::Undo() { return Replay(undo_, redo_, false); }

bool Editor::Redo() { return Replay(redo_, undo_, true); }

// Carries out the last step of From and hands it to To. Its bytes stay counted in historyBytes_,
// since it only changes stacks.
bool Editor::Replay(std::deque<Step>& from, std::deque<Step>& to, bool forwards) {
  CloseStep();
  mayJoin_ = false;
  if (from.empty()) return false;
  Step step = std::move(from.back());
  from.pop_back();
  try {
    if (forwards) {
      for (const Change& change : step.changes)
        Carry(change.line, change.position, change.removed, change.inserted);
    } else {
      // Last change first, with removed and inserted swapped: each position is only right in the
      // text that the changes before it had left.
      for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
        Carry(change->line, change->position, change->inserted, change->removed);
    }
  } catch (...) {
    KeepHistory(historyLimit_);  // half carried out: the history no longer fits
    throw;
  }
  const Cursor& cursor = forwards ? step.after : step.before;
  SetCursor(cursor.line, cursor.position);
  to.push_back(std::move(step));
  return true;
}

// Names the present text by the step that led to it. Undoing a step and redoing it brings back the
// same id, so an id kept at saving can tell whether the text is that one again.
std::uint64_t Editor::State() const {
  return undo_.empty() ? baseState_ : undo_.back().id;
}

// ---- Columns and the cursor --------------------------------------------------------

void Editor::SetTabSize(int tabSize) {
  tabSize_ = std::max(1, tabSize);
  goalColumn_ = -1;
}

// Only the line is held to the text. The position may lie beyond the line's end, and code that
// indexes the line by it must check. A goal column of -1 means that none is kept.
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
  // The bytes before the gap are enough for a position among them, so that
  // asking for the cursor's column leaves the gap where typing goes on.
  const LineSlot& slot = lines_[lineNumber];
  if (slot.gapLength > 0 && position >= 0 && static_cast<std::size_t>(position) <= slot.gapStart)
    return standin::ColumnOf(slot.text, static_cast<int>(slot.gapStart), position, tabSize_);
  const std::string_view line = Line(lineNumber);
  return standin::ColumnOf(line.data(), static_cast<int>(line.size()), position, tabSize_);
}

int Editor::PositionOf(int lineNumber, int column) const {
  const std::string_view line = Line(lineNumber);
  return standin::PositionOf(line.data(), static_cast<int>(line.size()), column, tabSize_);
}

// ---- Editing keys ----------------------------------------------------------------

std::string Editor::CursorPadding() const {
  // The spaces that bring the line up to a cursor beyond its end; none when the cursor is within
  // the line.
  const int size = static_cast<int>(LineSize(cursor_.line));
  return std::string(std::max(0, cursor_.position - size), ' ');
}

void Editor::InsertByte(char byte) {
  if (byte == '\n') {
    SplitLine();
    return;
  }
  const int number = cursor_.line;
  const std::size_t end = LineSize(number);
  // With "ab" and the cursor at 4, typing x inserts two spaces and x at 2 as one change, and the
  // cursor goes to 5.
  Change change{number, static_cast<std::uint32_t>(std::min<std::size_t>(cursor_.position, end)),
                {}, {CursorPadding() + byte, {}}};
  Edit(std::move(change));
  SetCursor(number, cursor_.position + 1);
}

void Editor::SplitLine() {
  const int number = cursor_.line;
  const std::size_t at = std::min<std::size_t>(cursor_.position, LineSize(number));
  std::string indentation;
  // Only blanks before the cursor are copied: splitting at 2 in an indentation of four gives the
  // new line two more, in front of the two that move down with the rest.
  for (std::size_t i = 0; i < at && IsBlank(ByteAt(number, i)); ++i) indentation += ByteAt(number, i);
  // The part from the cursor on goes below, after the indentation; the
  // line above ends in a break of the kind the line's own end is.
  const std::size_t lead = indentation.size();
  // The break at offset 0 comes before the indentation, so Put splits the line first and then
  // inserts the blanks below.
  Piece inserted{std::move(indentation), {{0, NewBreakCrLf(number)}}};
  Edit({number, static_cast<std::uint32_t>(at), {}, std::move(inserted)});
  SetCursor(number + 1, static_cast<int>(lead));
}

void Editor::DeleteForward() {
  const int number = cursor_.line;
  const std::size_t size = LineSize(number);
  if (cursor_.position < static_cast<int>(size)) {
    Edit({number, static_cast<std::uint32_t>(cursor_.position),
          {std::string(1, ByteAt(number, cursor_.position)), {}}, {}});
  } else if (number + 1 < LineCount()) {
    // The next line joins at the cursor: the line is padded up to it.
    Edit({number, static_cast<std::uint32_t>(size), LineEnd(number), {CursorPadding(), {}}});
  }
  goalColumn_ = -1;
}

void Editor::DeleteBackward() {
  const int number = cursor_.line;
  const int position = cursor_.position;
  if (position > static_cast<int>(LineSize(number))) {
    // Beyond the line's end there is no byte to delete, so only the cursor moves and nothing is
    // recorded.
    SetCursor(number, position - 1);
  } else if (position > 0) {
    Edit({number, static_cast<std::uint32_t>(position - 1),
          {std::string(1, ByteAt(number, position - 1)), {}}, {}});
    SetCursor(number, position - 1);
  } else if (number > 0) {
    // At a line's start, deleting backwards is deleting forwards from the end of the line above,
    // which joins the two.
    SetCursor(number - 1, static_cast<int>(LineSize(number - 1)));
    DeleteForward();
  }
}

void Editor::DeleteLine() {
  const int number = cursor_.line;
  // Read before the edit, while the line that the column belongs to still exists.
  const int column = goalColumn_ >= 0 ? goalColumn_ : CursorColumn();
  const std::string text(Line(number));
  if (LineCount() == 1) {
    Edit({0, 0, {text, {}}, {}});
  } else if (number + 1 == LineCount()) {
    // The line above becomes the last, which has no end.
    Edit({number - 1, static_cast<std::uint32_t>(LineSize(number - 1)),
          {text, {{0, lines_[number - 1].crLf}}}, {}});
  } else {
    Edit({number, 0, {text, {{static_cast<std::uint32_t>(text.size()), lines_[number].crLf}}}, {}});
  }
  // When the last line was deleted this clamps to the new last one. It has to come before the
  // column, which is turned into a position on the cursor's line.
  SetCursor(number, 0);
  SetCursorColumn(column);
}

void Editor::Paste(std::string_view bytes) {
  // Breaks as Enter makes them; the line's own end goes to the last piece.
  const int number = cursor_.line;
  // Every break pasted takes this kind, whether it came as "\n", "\r\n" or a lone "\r".
  const bool crLf = NewBreakCrLf(number);
  Piece inserted{CursorPadding(), {}};
  inserted.bytes.reserve(inserted.bytes.size() + bytes.size());
  std::size_t lastStart = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n' && bytes[i] != '\r') {
      inserted.bytes += bytes[i];
      continue;
    }
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    // The offset counts the bytes gathered, padding included and line ends left out, while
    // lastStart counts in the pasted bytes.
    inserted.breaks.push_back({static_cast<std::uint32_t>(inserted.bytes.size()), crLf});
    lastStart = i + 1;
  }
  const std::size_t end = LineSize(number);
  const int position = cursor_.position;
  // Counted now, as the breaks are moved away with the piece.
  const std::size_t pieces = inserted.breaks.size();
  Edit({number, static_cast<std::uint32_t>(std::min<std::size_t>(position, end)), {},
        std::move(inserted)});
  // Pasting "ab\ncd" gives one break and a lastStart of 3, so the cursor lands one line down at 5
  // - 3 = 2.
  if (pieces == 0) SetCursor(number, position + static_cast<int>(bytes.size()));
  else SetCursor(number + static_cast<int>(pieces), static_cast<int>(bytes.size() - lastStart));
}

// ---- Cursor moves ----------------------------------------------------------------

void Editor::MoveLeft() { SetCursor(cursor_.line, cursor_.position - 1); }

void Editor::MoveRight() { SetCursor(cursor_.line, cursor_.position + 1); }

void Editor::MoveUp(int lines) { MoveVertically(-std::max(0, lines)); }

void Editor::MoveDown(int lines) { MoveVertically(std::max(0, lines)); }

// Keeps aiming for the column where the vertical moves began, so passing a short line does not
// lose it. The cursor is assigned directly because SetCursor would drop the goal.
void Editor::MoveVertically(int lines) {
  const int goal = goalColumn_ >= 0 ? goalColumn_ : CursorColumn();
  const int line = std::clamp(cursor_.line + lines, 0, LineCount() - 1);
  cursor_ = Cursor{line, PositionOf(line, goal)};
  goalColumn_ = goal;
}

void Editor::MoveToLineStart() { SetCursor(cursor_.line, 0); }

void Editor::MoveToLineEnd() {
  SetCursor(cursor_.line, static_cast<int>(LineSize(cursor_.line)));
}

void Editor::MoveToTextStart() { SetCursor(0, 0); }

void Editor::MoveToTextEnd() {
  SetCursor(LineCount() - 1, static_cast<int>(LineSize(LineCount() - 1)));
}

// Passes the run of like bytes at the cursor and then the blanks: in "foo bar" it goes from 0 to
// 4. At or beyond a line's end it goes to the next line's first byte that is not blank, and on the
// last line it stays.
void Editor::MoveWordRight() {
  int number = cursor_.line;
  std::string_view line = Line(number);
  std::size_t at = cursor_.position;
  if (at >= line.size()) {
    if (number + 1 == LineCount()) return;
    line = Line(++number);
    at = LeadOf(line);
  } else {
    const ByteClass start = ClassOf(line[at]);
    if (start != ByteClass::Blank)
      while (at < line.size() && ClassOf(line[at]) == start) ++at;
    while (at < line.size() && IsBlank(line[at])) ++at;
  }
  SetCursor(number, static_cast<int>(at));
}

void Editor::MoveWordLeft() {
  const int number = cursor_.line;
  if (cursor_.position == 0) {
    if (number > 0) SetCursor(number - 1, static_cast<int>(LineSize(number - 1)));
    return;
  }
  const std::string_view line = Line(number);
  // A cursor beyond the end starts from the end. Blanks are passed first and then one run of like
  // bytes, so in "foo bar" it goes from 7 to 4, and from 4 to 0.
  std::size_t at = std::min<std::size_t>(cursor_.position, line.size());
  while (at > 0 && IsBlank(line[at - 1])) --at;
  if (at > 0) {
    const ByteClass word = ClassOf(line[at - 1]);
    while (at > 0 && ClassOf(line[at - 1]) == word) --at;
  }
  SetCursor(number, static_cast<int>(at));
}

}  // namespace standin
