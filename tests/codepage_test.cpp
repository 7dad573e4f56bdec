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

}  // namespace
