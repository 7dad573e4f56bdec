// The status line's notice and questions: what the editor tells the user,
// and asking on that line until the user answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "try/screen.h"

namespace dentaro_try {

class StatusLine {
 public:
  // The notice shown until the next key: Tell replaces it, Add appends to
  // it after a space, Clear removes it.
  void Tell(std::string text) { message_ = std::move(text); }
  void Add(const std::string& text) { message_ += (message_.empty() ? "" : " ") + text; }
  void Clear() { message_.clear(); }
  const std::string& Message() const { return message_; }

  // Asks for a text: Enter gives it, Esc nothing. A pre-filled answer is
  // replaced by what is typed first (see Answer).
  std::optional<std::string> Ask(Terminal& terminal, const std::string& question,
                                 std::string prefilled = "");
  // A whole number from `low` to `high`, asked for; nothing when cancelled
  // or not such a number (the notice then says so).
  std::optional<int> AskNumber(Terminal& terminal, const std::string& question, int low,
                               int high);
  // Asks until one of `answers` (lower case) or Esc is pressed: the answer,
  // or 0 for Esc or a terminal that went away.
  char AskChoice(Terminal& terminal, const std::string& question, const std::string& answers);
  // Whether the terminal went away while a question was asked.
  bool TerminalClosed() const { return closed_; }

  // Whether a question is being asked, which then takes the cursor.
  bool Asking() const { return !question_.empty(); }
  // The text shown instead of the status, if any: the question, else the
  // notice.
  const std::string& Notice() const { return question_.empty() ? message_ : question_; }
  // The rows the notice takes on a terminal `width` cells wide: up to three.
  int Rows(int width) const;
  // Draws the notice or question over `rows` rows from `row` on.
  void Draw(Terminal& terminal, int row, int rows) const;

 private:
  std::string message_;
  std::string question_;
  std::size_t questionCursor_ = std::string::npos;  // in question_; npos: at its end
  std::size_t selectedFrom_ = std::string::npos;    // in question_: the answer offered
  bool closed_ = false;
};

}  // namespace dentaro_try
