// What the try-out editor makes of the bytes a terminal sends: characters of
// the locale's encoding, and bytes that begin none, taken alone.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "try/typed.h"

namespace {

using dentaro_try::DecodeTyped;
using dentaro_try::Typed;

struct TypedCase {
  const char* name;
  std::string bytes;
  Typed::Kind kind;
  wchar_t character;
  // Bytes the first character takes, not the size of `bytes`: "\xc3\xa9z" gives 2, the z left
  // over. Compared only in rows of kind Character.
  std::size_t length;
};

// Literals are split where a hex escape would swallow the next letters: "\xff" "cd" is three
// bytes. The NUL row needs the counted constructor, since a plain literal would end at its zero.
const TypedCase kCases[] = {
    {"ASCII", "a", Typed::Kind::Character, L'a', 1},
    {"NUL", std::string(1, '\0'), Typed::Kind::Character, 0, 1},
    {"two bytes", "\xc3\xa9z", Typed::Kind::Character, L'\u00e9', 2},
    {"three bytes", "\xe2\x82\xac", Typed::Kind::Character, L'\u20ac', 3},
    {"four bytes", "\xf0\x9f\x98\x80", Typed::Kind::Character, L'\U0001f600', 4},
    {"first of two", "\xc3", Typed::Kind::Incomplete, 0, 1},
    {"two of three", "\xe2\x82", Typed::Kind::Incomplete, 0, 1},
    {"no first byte", "\xff" "cd", Typed::Kind::Byte, 0, 1},
    {"a lone continuation", "\x80", Typed::Kind::Byte, 0, 1},
    {"a first byte before ASCII", "\xc3" "A", Typed::Kind::Byte, 0, 1},
    {"an overlong form", "\xc0\xaf", Typed::Kind::Byte, 0, 1},
    {"a surrogate", "\xed\xa0\x80", Typed::Kind::Byte, 0, 1},
};

TEST(TypedTest, UtfEightCharactersAndBytesThatBeginNone) {
  // A program starts in the "C" locale, so UTF-8 has to be selected before anything is decoded;
  // without that locale the test stops here.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (const TypedCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Typed typed = DecodeTyped(c.bytes);
    EXPECT_EQ(typed.kind, c.kind);
    if (c.kind != Typed::Kind::Character) continue;
    EXPECT_EQ(typed.character, c.character);
    EXPECT_EQ(typed.length, c.length);
  }
  // The locale is process-wide: put back for tests that run later.
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
