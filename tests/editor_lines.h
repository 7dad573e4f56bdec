// A stand-in editor's lines as outdent::PlanBackSpace reads them, without any
// host in between, with a log of what the decision asked. Generic over the
// code unit: each byte of a line is one unit, so the same rows serve the
// 8-bit core and the wider ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/outdent.h"
#include "standin/editor/editor.h"

namespace outdent_cases {

template <class Unit>
class EditorLinesOf {
 public:
  using View = outdent::TextView<Unit>;
  using Units = std::basic_string<Unit>;

  explicit EditorLinesOf(const standin::Editor& editor) : editor_(editor) {
    for (int n = 0; n < editor.LineCount(); ++n) {
      Units units;
      for (unsigned char byte : editor.Line(n)) units += static_cast<Unit>(byte);
      lines_.push_back(std::move(units));
    }
  }

  // Replaces line n's units, keeping its columns: for units beyond a byte.
  void SetUnits(int n, Units units) { lines_[n] = std::move(units); }

  // "cursor line", "text N" and "column N INDEX", in the order asked.
  const std::vector<std::string>& Log() const { return log_; }

  View CursorText() {
    log_.push_back("cursor line");
    return ViewOf(editor_.CursorAt().line);
  }
  View Text(std::intptr_t lineNumber) {
    log_.push_back("text " + std::to_string(lineNumber));
    if (lineNumber < 0 || lineNumber >= editor_.LineCount()) return {nullptr, 0};
    return ViewOf(static_cast<int>(lineNumber));
  }
  std::intptr_t Column(std::intptr_t lineNumber, std::intptr_t index) {
    log_.push_back("column " + std::to_string(lineNumber) + " " + std::to_string(index));
    if (lineNumber < 0 || lineNumber >= editor_.LineCount()) return -1;
    return editor_.ColumnOf(static_cast<int>(lineNumber), static_cast<int>(index));
  }
  View Keep(View piece) {
    kept_.assign(piece.data, piece.length);
    return {kept_.data(), static_cast<std::intptr_t>(kept_.size())};
  }

 private:
  View ViewOf(int lineNumber) const {
    const Units& line = lines_[lineNumber];
    return {line.data(), static_cast<std::intptr_t>(line.size())};
  }

  const standin::Editor& editor_;
  std::vector<Units> lines_;
  std::vector<std::string> log_;
  Units kept_;
};

using EditorLines = EditorLinesOf<char>;

// The cursor a host would report for the row: the row's line and position,
// and the column the editor shows there (0 for a cursor outside the text).
inline outdent::Cursor CursorOf(const standin::Editor& editor, int line, int position) {
  const bool inText = line >= 0 && line < editor.LineCount() && position >= 0;
  return {line, position, inText ? editor.ColumnOf(line, position) : 0};
}

// The new line a plan makes, each unit one byte again.
template <class Unit>
std::string NewLineOf(const outdent::Plan<Unit>& plan) {
  std::string bytes;
  for (const outdent::TextView<Unit>& piece : {plan.indentation, plan.rest})
    for (std::intptr_t i = 0; i < piece.length; ++i) bytes += static_cast<char>(piece.data[i]);
  return bytes;
}

}  // namespace outdent_cases
