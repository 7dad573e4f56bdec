// A stand-in editor's lines as outdent::PlanBackSpace reads them, without any
// host in between, with a log of what the decision asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/outdent.h"
#include "standin/editor/editor.h"

namespace outdent_cases {

class EditorLines {
 public:
  using View = outdent::TextView<char>;

  explicit EditorLines(const standin::Editor& editor) : editor_(editor) {}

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
    const std::string_view line = editor_.Line(lineNumber);
    return {line.data(), static_cast<std::intptr_t>(line.size())};
  }

  const standin::Editor& editor_;
  std::vector<std::string> log_;
  std::string kept_;
};

// The cursor a host would report for the row: the row's line and position,
// and the column the editor shows there (0 for a cursor outside the text).
inline outdent::Cursor CursorOf(const standin::Editor& editor, int line, int position) {
  const bool inText = line >= 0 && line < editor.LineCount() && position >= 0;
  return {line, position, inText ? editor.ColumnOf(line, position) : 0};
}

// The new line a plan makes.
inline std::string NewLineOf(const outdent::Plan<char>& plan) {
  return std::string(plan.indentation.data, plan.indentation.length) +
         std::string(plan.rest.data, plan.rest.length);
}

}  // namespace outdent_cases
