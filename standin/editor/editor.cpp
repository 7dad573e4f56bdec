#include "standin/editor/editor.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "standin/common/columns.h"

namespace standin {
namespace {

const char kEmpty[] = "";

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

// The kinds of bytes a word move tells apart.
enum class ByteClass { Blank, Word, Other };

ByteClass ClassOf(char byte) {
  const unsigned char b = static_cast<unsigned char>(byte);
  if (IsBlank(byte)) return ByteClass::Blank;
  if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
      b == '_' || b >= 0x80)
    return ByteClass::Word;
  return ByteClass::Other;
}

std::size_t LeadOf(std::string_view text) {
  return std::min(text.find_first_not_of("\t "), text.size());
}

}  // namespace

Editor::Editor(std::vector<std::string> lines, int tabSize) : tabSize_(std::max(1, tabSize)) {
  if (lines.empty()) lines.emplace_back();
  lines_.reserve(lines.size());
  try {
    for (const std::string& line : lines) lines_.insert(lines_.size(), MakeSlot(line, false));
  } catch (...) {
    FreeAll();
    throw;
  }
}

Editor::~Editor() { FreeAll(); }

Editor::Editor(Editor&& other) noexcept : tabSize_(other.tabSize_) {
  *this = std::move(other);
}

Editor& Editor::operator=(Editor&& other) noexcept {
  if (this == &other) return *this;
  FreeAll();
  lines_ = std::move(other.lines_);
  other.lines_.clear();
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
  if (text.empty()) return LineSlot{kEmpty, 0, crLf, false};
  char* own = new char[text.size() + 1];
  std::memcpy(own, text.data(), text.size());
  own[text.size()] = '\0';
  return LineSlot{own, static_cast<std::uint32_t>(text.size()), crLf, true};
}

void Editor::Free(LineSlot& slot) {
  if (slot.owned) delete[] slot.text;
  slot = LineSlot{};
}

void Editor::FreeAll() {
  lines_.ForEach([](LineSlot& slot) { Free(slot); });
}

std::string_view Editor::Line(int lineNumber) const {
  const LineSlot& slot = lines_[lineNumber];
  return {slot.text, slot.size};
}

std::vector<std::string> Editor::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(lines_.size());
  for (int line = 0; line < LineCount(); ++line) lines.emplace_back(Line(line));
  return lines;
}

Editor::LineCopy Editor::CopyOf(int lineNumber) const {
  return {std::string(Line(lineNumber)), lines_[lineNumber].crLf};
}

void Editor::SetText(std::string bytes) {
  FreeAll();
  lines_.clear();
  fileBytes_.reset();
  const std::size_t breaks = std::count(bytes.begin(), bytes.end(), '\n');
  lines_.reserve(breaks + 1 + breaks / 8 + 64);
  fileBytes_ = std::make_unique<std::string>(std::move(bytes));
  // Each line end becomes the NUL after its line, in place.
  char* const text = fileBytes_->data();
  const std::size_t size = fileBytes_->size();
  std::size_t start = 0;
  for (const char* lf; (lf = static_cast<const char*>(
                            std::memchr(text + start, '\n', size - start))) != nullptr;) {
    std::size_t end = lf - text;
    const bool crLf = end > start && text[end - 1] == '\r';
    const std::size_t next = end + 1;
    if (crLf) --end;
    text[end] = '\0';
    lines_.insert(lines_.size(),
                  LineSlot{text + start, static_cast<std::uint32_t>(end - start), crLf, false});
    start = next;
  }
  lines_.insert(lines_.size(),
                LineSlot{text + start, static_cast<std::uint32_t>(size - start), false, false});
  cursor_ = Cursor{};
  goalColumn_ = -1;
  historyBytes_ = 0;
  undo_.clear();
  redo_.clear();
  stepOpen_ = mayJoin_ = begun_ = false;
  baseState_ = ++lastId_;
  Changed();
}

std::size_t Editor::TextSize() const {
  std::size_t size = 0;
  for (int line = 0; line < LineCount(); ++line)
    size += lines_[line].size + (line + 1 < LineCount() ? 1 + lines_[line].crLf : 0);
  return size;
}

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
  ReplaceLine(lineNumber, text, lines_[lineNumber].crLf);
}

std::string_view Editor::LineEnd(int lineNumber) const {
  if (lineNumber == LineCount() - 1) return "";
  return lines_[lineNumber].crLf ? "\r\n" : "\n";
}

void Editor::EndLastLine(bool crLf) {
  const int last = LineCount() - 1;
  ReplaceLine(last, Line(last), crLf);
  InsertLine(last + 1, "", false);
}

// ---- The three changes ---------------------------------------------------------
// Each is recorded before it is made, as a record that fails changes nothing.
// Should the change itself fail after that, the history no longer fits the
// text and is given up.

void Editor::ReplaceLine(int lineNumber, std::string_view text, bool crLf) {
  if (keepHistory_) Record({Change::Kind::Set, lineNumber, CopyOf(lineNumber), {std::string(text), crLf}});
  LineSlot slot;
  try {
    slot = MakeSlot(text, crLf);  // `text` may lie in the line it replaces
  } catch (...) {
    KeepHistory(keepHistory_ ? historyLimit_ : 0);
    throw;
  }
  Free(lines_[lineNumber]);
  lines_[lineNumber] = slot;
  Changed();
}

void Editor::InsertLine(int lineNumber, std::string_view text, bool crLf) {
  if (keepHistory_) Record({Change::Kind::Insert, lineNumber, {}, {std::string(text), crLf}});
  LineSlot slot;
  try {
    slot = MakeSlot(text, crLf);
    lines_.insert(lineNumber, slot);
  } catch (...) {
    Free(slot);
    KeepHistory(keepHistory_ ? historyLimit_ : 0);
    throw;
  }
  Changed();
}

void Editor::RemoveLine(int lineNumber) {
  if (keepHistory_) Record({Change::Kind::Remove, lineNumber, CopyOf(lineNumber), {}});
  LineSlot slot = lines_.erase(lineNumber);
  Free(slot);
  Changed();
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
  return sizeof(Change) + change.before.text.size() + change.after.text.size();
}

void Editor::BeginStep(StepKind kind) {
  CloseStep();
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
      undo_.back().id = ++lastId_;  // a new state of the text
    } else {
      // Changes made without BeginStep form a step of their own.
      const StepKind kind = begun_ ? nextKind_ : StepKind::Other;
      const Cursor before = begun_ ? nextBefore_ : cursor_;
      undo_.push_back(Step{++lastId_, kind, before, before, {}, sizeof(Step)});
      historyBytes_ += sizeof(Step);
    }
    begun_ = false;
    for (const Step& dropped : redo_) historyBytes_ -= dropped.bytes;
    redo_.clear();
    stepOpen_ = true;
    mayJoin_ = false;
  }
  Step& step = undo_.back();
  // Setting the line set just before keeps only the first text before.
  if (!step.changes.empty() && change.kind == Change::Kind::Set) {
    Change& last = step.changes.back();
    if (last.kind != Change::Kind::Remove && last.line == change.line) {
      const std::size_t old = BytesOf(last);
      last.after = std::move(change.after);
      step.bytes += BytesOf(last) - old;
      historyBytes_ += BytesOf(last) - old;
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
  undo_.back().after = cursor_;
  stepOpen_ = false;
  TrimHistory();
}

void Editor::TrimHistory() {
  while (historyBytes_ > historyLimit_ && undo_.size() > 1) {
    historyBytes_ -= undo_.front().bytes;
    baseState_ = undo_.front().id;
    undo_.pop_front();
  }
  while (historyBytes_ > historyLimit_ && !redo_.empty()) {
    historyBytes_ -= redo_.front().bytes;
    redo_.pop_front();
  }
}

void Editor::Apply(const Change& change, bool forwards) {
  const LineCopy& line = forwards ? change.after : change.before;
  const bool remove = change.kind == (forwards ? Change::Kind::Remove : Change::Kind::Insert);
  const bool insert = change.kind == (forwards ? Change::Kind::Insert : Change::Kind::Remove);
  if (remove) {
    LineSlot slot = lines_.erase(change.line);
    Free(slot);
  } else if (insert) {
    LineSlot slot = MakeSlot(line.text, line.crLf);
    try {
      lines_.insert(change.line, slot);
    } catch (...) {
      Free(slot);
      throw;
    }
  } else {
    LineSlot slot = MakeSlot(line.text, line.crLf);
    Free(lines_[change.line]);
    lines_[change.line] = slot;
  }
  Changed();
}

bool Editor::Undo() { return Replay(undo_, redo_, false); }

bool Editor::Redo() { return Replay(redo_, undo_, true); }

bool Editor::Replay(std::deque<Step>& from, std::deque<Step>& to, bool forwards) {
  CloseStep();
  mayJoin_ = false;
  if (from.empty()) return false;
  Step step = std::move(from.back());
  from.pop_back();
  try {
    if (forwards) {
      for (const Change& change : step.changes) Apply(change, true);
    } else {
      for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
        Apply(*change, false);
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

std::uint64_t Editor::State() const {
  return undo_.empty() ? baseState_ : undo_.back().id;
}

// ---- Columns and the cursor --------------------------------------------------------

void Editor::SetTabSize(int tabSize) {
  tabSize_ = std::max(1, tabSize);
  goalColumn_ = -1;
}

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
  const std::string_view line = Line(lineNumber);
  return standin::ColumnOf(line.data(), static_cast<int>(line.size()), position, tabSize_);
}

int Editor::PositionOf(int lineNumber, int column) const {
  const std::string_view line = Line(lineNumber);
  return standin::PositionOf(line.data(), static_cast<int>(line.size()), column, tabSize_);
}

// ---- Editing keys ----------------------------------------------------------------

std::string Editor::PaddedCursorLine() const {
  std::string line(Line(cursor_.line));
  if (cursor_.position > static_cast<int>(line.size())) line.resize(cursor_.position, ' ');
  return line;
}

void Editor::InsertByte(char byte) {
  if (byte == '\n') {
    SplitLine();
    return;
  }
  std::string line = PaddedCursorLine();
  line.insert(cursor_.position, 1, byte);
  ReplaceLine(cursor_.line, line, lines_[cursor_.line].crLf);
  SetCursor(cursor_.line, cursor_.position + 1);
}

void Editor::SplitLine() {
  const int number = cursor_.line;
  const std::string_view line = Line(number);
  const std::size_t at = std::min<std::size_t>(cursor_.position, line.size());
  const std::string before(line.substr(0, at));
  const std::string_view indentation = std::string_view(before).substr(0, LeadOf(before));
  const std::string rest = std::string(indentation).append(line.substr(at));

  // The new line takes over this line's end. The break between the two is
  // of the same kind; below the last line, of the kind the line above uses.
  const bool last = number + 1 == LineCount();
  const bool crLf = last ? number > 0 && lines_[number - 1].crLf : lines_[number].crLf;
  // The new line first: should the second change fail, text is doubled, not lost.
  InsertLine(number + 1, rest, lines_[number].crLf);
  ReplaceLine(number, before, crLf);
  SetCursor(number + 1, static_cast<int>(indentation.size()));
}

void Editor::DeleteForward() {
  const int number = cursor_.line;
  if (cursor_.position < static_cast<int>(Line(number).size())) {
    std::string line(Line(number));
    line.erase(cursor_.position, 1);
    ReplaceLine(number, line, lines_[number].crLf);
  } else if (number + 1 < LineCount()) {
    const std::string joined = PaddedCursorLine().append(Line(number + 1));
    ReplaceLine(number, joined, lines_[number + 1].crLf);
    RemoveLine(number + 1);
  }
  goalColumn_ = -1;
}

void Editor::DeleteBackward() {
  const int number = cursor_.line;
  const int position = cursor_.position;
  if (position > static_cast<int>(Line(number).size())) {
    SetCursor(number, position - 1);
  } else if (position > 0) {
    std::string line(Line(number));
    line.erase(position - 1, 1);
    ReplaceLine(number, line, lines_[number].crLf);
    SetCursor(number, position - 1);
  } else if (number > 0) {
    SetCursor(number - 1, static_cast<int>(Line(number - 1).size()));
    DeleteForward();
  }
}

void Editor::DeleteLine() {
  const int number = cursor_.line;
  const int column = goalColumn_ >= 0 ? goalColumn_ : CursorColumn();
  if (LineCount() == 1) {
    ReplaceLine(0, "", false);
  } else if (number + 1 == LineCount()) {
    // The line above becomes the last, which has no end.
    ReplaceLine(number - 1, std::string(Line(number - 1)), false);
    RemoveLine(number);
  } else {
    RemoveLine(number);
  }
  SetCursor(number, 0);
  SetCursorColumn(column);
}

void Editor::Paste(std::string_view bytes) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n' && bytes[i] != '\r') continue;
    pieces.push_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  pieces.push_back(bytes.substr(start));

  const int number = cursor_.line;
  const std::string line = PaddedCursorLine();
  const std::string_view head = std::string_view(line).substr(0, cursor_.position);
  const std::string_view tail = std::string_view(line).substr(cursor_.position);
  if (pieces.size() == 1) {
    ReplaceLine(number, std::string(head).append(bytes).append(tail), lines_[number].crLf);
    SetCursor(number, cursor_.position + static_cast<int>(bytes.size()));
    return;
  }
  // Breaks as Enter makes them; the line's own end goes to the last piece.
  const bool last = number + 1 == LineCount();
  const bool crLf = last ? number > 0 && lines_[number - 1].crLf : lines_[number].crLf;
  const int count = static_cast<int>(pieces.size());
  for (int i = 1; i < count; ++i) {
    if (i + 1 < count) InsertLine(number + i, pieces[i], crLf);
    else InsertLine(number + i, std::string(pieces[i]).append(tail), lines_[number].crLf);
  }
  ReplaceLine(number, std::string(head).append(pieces[0]), crLf);
  SetCursor(number + count - 1, static_cast<int>(pieces.back().size()));
}

// ---- Cursor moves ----------------------------------------------------------------

void Editor::MoveLeft() { SetCursor(cursor_.line, cursor_.position - 1); }

void Editor::MoveRight() { SetCursor(cursor_.line, cursor_.position + 1); }

void Editor::MoveUp(int lines) { MoveVertically(-std::max(0, lines)); }

void Editor::MoveDown(int lines) { MoveVertically(std::max(0, lines)); }

void Editor::MoveVertically(int lines) {
  const int goal = goalColumn_ >= 0 ? goalColumn_ : CursorColumn();
  const int line = std::clamp(cursor_.line + lines, 0, LineCount() - 1);
  cursor_ = Cursor{line, PositionOf(line, goal)};
  goalColumn_ = goal;
}

void Editor::MoveToLineStart() { SetCursor(cursor_.line, 0); }

void Editor::MoveToLineEnd() {
  SetCursor(cursor_.line, static_cast<int>(Line(cursor_.line).size()));
}

void Editor::MoveToTextStart() { SetCursor(0, 0); }

void Editor::MoveToTextEnd() {
  SetCursor(LineCount() - 1, static_cast<int>(Line(LineCount() - 1).size()));
}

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
    if (number > 0) SetCursor(number - 1, static_cast<int>(Line(number - 1).size()));
    return;
  }
  const std::string_view line = Line(number);
  std::size_t at = std::min<std::size_t>(cursor_.position, line.size());
  while (at > 0 && IsBlank(line[at - 1])) --at;
  if (at > 0) {
    const ByteClass word = ClassOf(line[at - 1]);
    while (at > 0 && ClassOf(line[at - 1]) == word) --at;
  }
  SetCursor(number, static_cast<int>(at));
}

}  // namespace standin
