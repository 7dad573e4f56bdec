#include "try/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace dentaro_try {

std::optional<CodePage> CodePage::Named(const std::string& name) {
  const iconv_t convert = iconv_open("WCHAR_T", name.c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  CodePage page;
  page.name_ = name;
  bool fits = true;
  for (int byte = 0; byte < 256 && fits; ++byte) {
    char in = static_cast<char>(byte);
    wchar_t out[2] = {0, 0};
    char* from = &in;
    char* to = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    iconv(convert, nullptr, nullptr, nullptr, nullptr);  // a fresh state each byte
    const bool read = iconv(convert, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    // A byte that begins a longer character (EINVAL: more input wanted)
    // makes the page one of more bytes a character.
    if (!read && errno == EINVAL) fits = false;
    // A page may hold a character back until the end of its input.
    const bool flushed = iconv(convert, nullptr, nullptr, &to, &outLeft) != static_cast<std::size_t>(-1);
    const std::size_t characters = (sizeof out - outLeft) / sizeof(wchar_t);
    // A byte of more than one character (e.g. TSCII's syllables) would not
    // stay one byte a cell.
    if (characters > 1 || (!read && errno == E2BIG)) fits = false;
    const bool converted = read && flushed && inLeft == 0 && characters == 1;
    // A control character beyond ASCII (U+0080 to U+009F) shows as nothing
    // or acts on the terminal: the byte is then one the page gives none.
    const bool control = out[0] >= 0x80 && out[0] < 0xa0;
    page.characters_[byte] = converted && !control ? out[0] : 0;
    if (byte < 128 && page.characters_[byte] != static_cast<wchar_t>(byte)) fits = false;
  }
  iconv_close(convert);
  // A page of more bytes a character (UTF-8) gives bytes 128 to 255 none.
  bool eightBit = false;
  for (int byte = 128; byte < 256; ++byte) eightBit = eightBit || page.characters_[byte] != 0;
  if (!fits || !eightBit) return std::nullopt;
  return page;
}

int CodePage::ByteOf(wchar_t character) const {
  if (character == 0) return 0;
  for (int byte = 0; byte < 256; ++byte)
    if (characters_[byte] == character) return byte;
  return -1;
}

bool IsUtf8BeyondAscii(std::string_view bytes) {
  const auto* byte = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = byte + bytes.size();
  bool beyond = false;
  while (byte < end) {
    // Runs of ASCII, eight bytes at a time.
    std::uint64_t word;
    if (end - byte >= 8 && (std::memcpy(&word, byte, 8), (word & 0x8080808080808080u) == 0)) {
      byte += 8;
      continue;
    }
    const unsigned char lead = *byte;
    if (lead < 0x80) {
      ++byte;
      continue;
    }
    // The continuation bytes a lead takes, and the range of the first one,
    // which rules out overlong forms, surrogates and code points past
    // U+10FFFF.
    int more = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) more = 1;
    else if (lead == 0xe0) more = 2, low = 0xa0;
    else if (lead == 0xed) more = 2, high = 0x9f;
    else if (lead >= 0xe1 && lead <= 0xef) more = 2;
    else if (lead == 0xf0) more = 3, low = 0x90;
    else if (lead >= 0xf1 && lead <= 0xf3) more = 3;
    else if (lead == 0xf4) more = 3, high = 0x8f;
    else return false;
    if (end - byte <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if (byte[i] < low || byte[i] > high) return false;
      low = 0x80, high = 0xbf;
    }
    byte += more + 1;
    beyond = true;
  }
  return beyond;
}

}  // namespace dentaro_try
