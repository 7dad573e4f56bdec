/*
 * Edits one line of bytes at a cursor, one key at a time. Act decides whether a key types or
 * deletes, empties a pre-filled text first in either case, and then changes text and cursor
 * together so that the cursor stays between 0 and the text's size.
 */
#include "try/answer.h"

#include <utility>

namespace dentaro_try {

Answer::Answer(std::string prefilled)
    : text_(std::move(prefilled)), cursor_(text_.size()), prefilled_(!text_.empty()) {}

void Answer::Insert(const std::string& bytes) {
  text_.insert(cursor_, bytes);
  cursor_ += bytes.size();
}

void Answer::Act(const Key& key) {
  const bool typed = (key.Is(KeyName::Byte) && key.byte >= 32 && key.byte != 127) ||
                     key.Is(KeyName::Paste);
  const bool deletes = key.Is(KeyName::BackSpace) || key.Is(KeyName::Delete);
  // A pre-filled answer stands as a whole until a key moves into it.
  if (prefilled_ && (typed || deletes)) {
    text_.clear();
    cursor_ = 0;
  }
  // The old flag is kept for two cases: BackSpace and Del have done their work by emptying the
  // text, and a key with no case below must leave the answer pre-filled.
  const bool wasPrefilled = std::exchange(prefilled_, false);
  switch (key.name) {
    case KeyName::Byte:
      if (typed) Insert(std::string(1, static_cast<char>(key.byte)));
      break;
    case KeyName::Paste: Insert(key.text); break;
    case KeyName::BackSpace:
      if (!wasPrefilled && cursor_ > 0) text_.erase(--cursor_, 1);
      break;
    case KeyName::Delete:
      if (!wasPrefilled && cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case KeyName::Left:
      if (cursor_ > 0) --cursor_;
      break;
    case KeyName::Right:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case KeyName::Home: cursor_ = 0; break;
    case KeyName::End: cursor_ = text_.size(); break;
    default: prefilled_ = wasPrefilled; break;
  }
}

}  // namespace dentaro_try
