// The answer to a question on the status line, edited as the host's prompts
// edit theirs: a pre-filled answer is replaced by what is typed first (or
// emptied by BackSpace or Del), and Left, Right, Home and End move within it
// to edit it in place.
#pragma once

#include <cstddef>
#include <string>

#include "try/keys.h"

namespace dentaro_try {

class Answer {
 public:
  explicit Answer(std::string prefilled = "");

  // Acts on a key: typing and pastes go in at the cursor, BackSpace and Del
  // delete, the cursor keys move. Keys of other meanings change nothing.
  void Act(const Key& key);

  const std::string& Text() const { return text_; }
  // The cursor's byte index in the text, 0 to its size.
  std::size_t Cursor() const { return cursor_; }
  // Whether the text is still the pre-filled one, which typing replaces.
  bool Prefilled() const { return prefilled_; }

 private:
  void Insert(const std::string& bytes);

  std::string text_;
  std::size_t cursor_;
  bool prefilled_;
};

}  // namespace dentaro_try
