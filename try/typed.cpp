#include "try/typed.h"

#include <cwchar>

namespace dentaro_try {

Typed DecodeTyped(std::string_view bytes) {
  std::mbstate_t state{};
  wchar_t character = 0;
  const std::size_t length = std::mbrtowc(&character, bytes.data(), bytes.size(), &state);
  if (length == static_cast<std::size_t>(-2)) return {Typed::Kind::Incomplete};
  if (length == static_cast<std::size_t>(-1)) return {Typed::Kind::Byte};
  // A NUL byte is a character of one byte (mbrtowc counts it as 0).
  return {Typed::Kind::Character, character, length == 0 ? 1 : length};
}

}  // namespace dentaro_try
