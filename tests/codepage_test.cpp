// The try-out editor's 8-bit code pages: what each byte shows as, and back.
#include <gtest/gtest.h>

#include "try/codepage.h"

namespace {

struct ByteCase {
  const char* page;
  unsigned char byte;
  wchar_t character;  // 0: the page gives the byte none
};

const ByteCase kBytes[] = {
    {"cp1252", 0x80, L'\u20ac'}, {"cp1252", 0xe9, L'\u00e9'}, {"cp1252", 0x81, 0},
    {"cp1251", 0xc0, L'\u0410'}, {"cp1251", 0xff, L'\u044f'}, {"cp866", 0x80, L'\u0410'},
    {"cp866", 0xb0, L'\u2591'},  {"latin1", 0xa0, L'\u00a0'}, {"latin1", 0xff, L'\u00ff'},
    {"cp1252", 'A', L'A'},       {"cp866", '\t', L'\t'},
    // Control characters beyond ASCII (latin1's 0x80 to 0x9F) would show as
    // nothing, or act on the terminal: none, so that they show as odd bytes.
    {"latin1", 0x85, 0},         {"latin1", 0x9b, 0},         {"latin1", 0x9f, 0},
};

TEST(CodePageTest, EachByteShowsAsItsCharacterAndBack) {
  for (const ByteCase& c : kBytes) {
    SCOPED_TRACE(std::string(c.page) + " byte " + std::to_string(c.byte));
    const std::optional<dentaro_try::CodePage> page = dentaro_try::CodePage::Named(c.page);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->CharacterOf(c.byte), c.character);
    if (c.character != 0) {
      EXPECT_EQ(page->ByteOf(c.character), c.byte);
    }
  }
}

TEST(CodePageTest, OnlyKnownOneByteCodePagesWithAsciiAreTaken) {
  EXPECT_FALSE(dentaro_try::CodePage::Named("no-such-code-page"));
  EXPECT_FALSE(dentaro_try::CodePage::Named("UTF-16")) << "not one byte a character";
  EXPECT_FALSE(dentaro_try::CodePage::Named("UTF-8")) << "bytes 128 to 255 are no characters alone";
  // Pages of one or two bytes a character, and one whose bytes may be
  // several characters: a byte would not stay one cell.
  for (const char* name : {"CP932", "SJIS", "GBK", "CP936", "GB13000", "BIG5", "EUC-JP", "CP949",
                           "TSCII"}) {
    EXPECT_FALSE(dentaro_try::CodePage::Named(name)) << name;
  }
  for (const char* name : {"cp1252", "cp1251", "cp866", "latin1", "KOI8-R", "CP1255", "CP1258"}) {
    EXPECT_TRUE(dentaro_try::CodePage::Named(name)) << name;
  }
  const std::optional<dentaro_try::CodePage> page = dentaro_try::CodePage::Named("cp1252");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->ByteOf(L'\u0410'), -1) << "Cyrillic is not in cp1252";
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool utf8BeyondAscii;
};

const Utf8Case kTexts[] = {
    {"empty", "", false},
    {"ASCII only", "int main(void) {\n\treturn 0;\n}\n", false},
    {"two-byte characters", "caf\xc3\xa9 cr\xc3\xa8me\n", true},
    {"three and four bytes", "\xe2\x82\xac \xf0\x9f\x98\x80", true},
    {"after a long ASCII run", std::string(1000, 'a') + "\xd0\x96", true},
    {"cp1252 bytes", "caf\xe9\n", false},
    {"cp1251 bytes", "\xc0\xe9\x81z\n", false},
    {"a character cut short at the end", "ok \xe2\x82", false},
    {"a lone continuation byte", "caf\xc3\xa9 \xa9", false},
    {"an overlong form", "\xc0\xaf", false},
    {"a surrogate", "\xed\xa0\x80", false},
    {"past U+10FFFF", "\xf4\x90\x80\x80", false},
};

TEST(CodePageTest, TextsOfUtf8BeyondAsciiAreTold) {
  for (const Utf8Case& c : kTexts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dentaro_try::IsUtf8BeyondAscii(c.bytes), c.utf8BeyondAscii);
  }
}

}  // namespace
