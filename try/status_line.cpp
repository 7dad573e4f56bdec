/*
 * Runs modal prompts on the status line and draws them. Each prompt stores its text in question_,
 * redraws the terminal and waits for a key, looping until the user answers or cancels. While
 * question_ is non-empty it hides the notice in message_, so clearing it brings the notice back.
 * Rows and Draw wrap whichever text is current, leaving one cell free on either side.
 */
#include "try/status_line.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "try/answer.h"

namespace dentaro_try {

std::optional<std::string> StatusLine::Ask(Terminal& terminal, const std::string& question,
                                           std::string prefilled) {
  Answer answer(std::move(prefilled));
  for (;;) {
    question_ = question + " " + answer.Text();
    questionCursor_ = question.size() + 1 + answer.Cursor();
    // An answer offered stands out, as typing replaces it.
    selectedFrom_ = answer.Prefilled() ? question.size() + 1 : std::string::npos;
    terminal.Redraw();
    const Key key = terminal.ReadKey();
    // Closed and Escape both return nothing; closed_ tells them apart afterwards and is never
    // reset here.
    if (key.Is(KeyName::Closed)) closed_ = true;
    if (key.Is(KeyName::Closed) || key.Is(KeyName::Escape) || key.Is(KeyName::Enter)) {
      question_.clear();
      // AskChoice doesn't set these two offsets, so a stale value would misplace its cursor or
      // highlight part of its question.
      questionCursor_ = std::string::npos;
      selectedFrom_ = std::string::npos;
      if (!key.Is(KeyName::Enter)) return std::nullopt;
      return answer.Text();
    }
    answer.Act(key);
  }
}

std::optional<int> StatusLine::AskNumber(Terminal& terminal, const std::string& question,
                                         int low, int high) {
  const std::optional<std::string> answer = Ask(terminal, question);
  if (!answer || answer->empty()) return std::nullopt;
  char* end = nullptr;
  const long number = std::strtol(answer->c_str(), &end, 10);
  // Trailing text fails the first test: "12x" stops at the x. Blanks alone convert nothing and
  // fail it too.
  if (*end != '\0' || number < low || number > high) {
    message_ = "\"" + *answer + "\" is not a number from " + std::to_string(low) + " to " +
               std::to_string(high) + ".";
    return std::nullopt;
  }
  return static_cast<int>(number);
}

char StatusLine::AskChoice(Terminal& terminal, const std::string& question,
                           const std::string& answers) {
  for (;;) {
    question_ = question;
    terminal.Redraw();
    const Key key = terminal.ReadKey();
    question_.clear();
    if (key.Is(KeyName::Closed)) {
      closed_ = true;
      return 0;
    }
    if (key.Is(KeyName::Escape)) return 0;
    if (!key.Is(KeyName::Byte)) continue;
    const char answer = static_cast<char>(std::tolower(key.byte));
    if (answers.find(answer) != std::string::npos) return answer;
  }
}

int StatusLine::Rows(int width) const {
  const int room = std::max(1, width - 2);
  // Rounds up: width 42 gives room 40, so 81 bytes take (81 + 39) / 40 = 3 rows. An empty notice
  // still gets one.
  const int rows = (static_cast<int>(Notice().size()) + room - 1) / room;
  return std::clamp(rows, 1, 3);
}

void StatusLine::Draw(Terminal& terminal, int row, int rows) const {
  const int width = terminal.Width();
  const int room = std::max(1, width - 2);
  terminal.Fill(row, 0, width, rows, Look::Message);
  // Capping the start at the size keeps substr from throwing on rows past the end of the text.
  for (int i = 0; i < rows; ++i)
    terminal.Put(row + i, 1, Notice().substr(std::min(Notice().size(), std::size_t(i) * room), room),
                 Look::Message);
  if (!question_.empty() && selectedFrom_ < question_.size()) {
    for (std::size_t at = selectedFrom_; at < question_.size() && at < std::size_t(rows) * room; ++at)
      terminal.Put(row + static_cast<int>(at / room), 1 + static_cast<int>(at % room),
                   question_.substr(at, 1), Look::Focus);
  }
  if (!question_.empty()) {
    // The cursor waits in the answer, after the question.
    const int end = static_cast<int>(std::min({questionCursor_, question_.size(),
                                               static_cast<std::size_t>(rows * room - 1)}));
    // With room 40, offset 45 lands on the second row, column 6. Text that overfills the rows
    // leaves the cursor on the last usable cell.
    terminal.PlaceCursor(row + end / room, 1 + end % room);
  }
}

}  // namespace dentaro_try
