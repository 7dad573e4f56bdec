// An 8-bit code page: the character each byte shows as, and back. The text
// stays bytes, one byte a cell, saved back as it was; only the screen shows
// the characters.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dentaro_try {

class CodePage {
 public:
  // The code page `name` as iconv names it (e.g. "cp1252", "cp1251",
  // "cp866", "latin1"). Nothing when iconv knows no such code page, or when
  // it is not one byte a character with ASCII as it is: every byte 0 to 255
  // must be one character or none, never the start of a longer one (CP932,
  // GBK) nor several characters (TSCII).
  static std::optional<CodePage> Named(const std::string& name);

  const std::string& Name() const { return name_; }
  // The character of `byte`; 0 when the code page gives the byte none or
  // only a control character.
  wchar_t CharacterOf(unsigned char byte) const { return characters_[byte]; }
  // The byte of `character`; -1 when the code page has none.
  int ByteOf(wchar_t character) const;

 private:
  std::string name_;
  std::array<wchar_t, 256> characters_{};
};

// Whether `bytes` are valid UTF-8 with at least one character beyond ASCII:
// a text that an 8-bit code page shows garbled, several cells a character.
bool IsUtf8BeyondAscii(std::string_view bytes);

}  // namespace dentaro_try
