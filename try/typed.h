// The characters a terminal sends, in the locale's multibyte encoding (UTF-8
// in a UTF-8 locale), told apart from bytes that are no such character.
#pragma once

#include <cstddef>
#include <string_view>

namespace dentaro_try {

struct Typed {
  enum class Kind {
    Character,   // `character`, made of the first `length` bytes
    Byte,        // the first byte begins no character: it stands alone
    Incomplete,  // the bytes so far begin a character that needs more
  } kind;
  wchar_t character = 0;
  std::size_t length = 1;
};

// What the bytes at the start of `bytes` are in the locale's encoding
// (LC_CTYPE). `bytes` must not be empty.
Typed DecodeTyped(std::string_view bytes);

}  // namespace dentaro_try
