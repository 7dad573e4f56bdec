// Every language and help file of the packages: the 1.70 ones in the
// console's code page (CP866 for Russian), the interface-3 ones in UTF-8
// with a byte order mark, the far2l ones in UTF-8 without one (far2l reads
// them as UTF-8, and on a big-endian CPU it does not recognise the mark: it
// then takes no file for the language asked for, and shows another
// language). Each language file holds the module's
// messages (tests/language_texts.h), each help file the topics the dialog
// and the menu entry name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "standin/common/language_file.h"
#include "tests/language_texts.h"

namespace {

const std::string kFolder = PACKAGE_TEXTS_DIR;

enum class Encoding { kCp866, kUtf8WithBom, kUtf8 };

struct TextFile {
  const char* path;  // below package/
  const char* language;
  Encoding encoding;
  // The topic the dialog's F1 asks for.
  const char* dialogTopic = "Settings";
};

const TextFile kLanguageFiles[] = {
    {"far170/DentaroEng.lng", "English", Encoding::kCp866},
    {"far170/DentaroRus.lng", "Russian", Encoding::kCp866},
    {"far3/DentaroEng.lng", "English", Encoding::kUtf8WithBom},
    {"far3/DentaroRus.lng", "Russian", Encoding::kUtf8WithBom},
    {"far2l/DentaroEng.lng", "English", Encoding::kUtf8},
    {"far2l/DentaroRus.lng", "Russian", Encoding::kUtf8},
};

const TextFile kHelpFiles[] = {
    {"far170/DentaroEng.hlf", "English", Encoding::kCp866},
    {"far170/DentaroRus.hlf", "Russian", Encoding::kCp866},
    {"far3/DentaroEng.hlf", "English", Encoding::kUtf8WithBom},
    {"far3/DentaroRus.hlf", "Russian", Encoding::kUtf8WithBom},
    // far2l knows no topic aliases: its dialog asks for a real "Config".
    {"far2l/DentaroEng.hlf", "English", Encoding::kUtf8, "Config"},
    {"far2l/DentaroRus.hlf", "Russian", Encoding::kUtf8, "Config"},
};

// The Cyrillic letters of CP866 as UTF-8; other bytes above 127 are not
// expected in these files and come out as '?'.
std::string Cp866ToUtf8(const std::string& bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    unsigned code = byte;
    if (byte >= 0x80 && byte <= 0xAF) code = 0x0410 + (byte - 0x80);
    else if (byte >= 0xE0 && byte <= 0xEF) code = 0x0440 + (byte - 0xE0);
    else if (byte == 0xF0) code = 0x0401;
    else if (byte == 0xF1) code = 0x0451;
    else if (byte >= 0x80) code = '?';
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}

// The file's text as UTF-8, checked for its encoding; nothing when it is not
// in the encoding its package needs.
std::optional<std::string> ReadText(const TextFile& file) {
  std::optional<std::string> bytes = standin::ReadFileBytes(kFolder + "/" + file.path);
  if (!bytes) return std::nullopt;
  if (file.encoding == Encoding::kUtf8WithBom) return standin::WithoutUtf8Bom(*bytes);
  // The 8-bit host and far2l on a big-endian CPU read no byte order mark.
  if (standin::WithoutUtf8Bom(*bytes)) return std::nullopt;
  if (file.encoding == Encoding::kUtf8) return bytes;
  // UTF-8 would show as garbage in the 8-bit host.
  for (char byte : *bytes)
    if (byte == '\xd0' || byte == '\xd1') return std::nullopt;
  return Cp866ToUtf8(*bytes);
}

TEST(PluginTextsTest, EveryLanguageFileHoldsTheModulesMessages) {
  for (const TextFile& file : kLanguageFiles) {
    SCOPED_TRACE(file.path);
    const std::optional<std::string> text = ReadText(file);
    ASSERT_TRUE(text) << "not in its package's encoding";
    const std::optional<standin::LanguageFile> parsed = standin::ParseLanguageFile(*text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->language, file.language);
    // Every package says the same in each language.
    for (const language_texts::Language& language : language_texts::kLanguages) {
      if (parsed->language == language.name) {
        EXPECT_EQ(parsed->messages, *language.messages);
      }
    }
  }
}

TEST(PluginTextsTest, EveryHelpFileHasTheTopicsTheDialogAndMenuName) {
  for (const TextFile& file : kHelpFiles) {
    SCOPED_TRACE(file.path);
    const std::optional<std::string> text = ReadText(file);
    ASSERT_TRUE(text) << "not in its package's encoding";
    const std::optional<standin::HelpFile> help = standin::ParseHelpFile(*text);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->language, file.language);
    EXPECT_FALSE(help->contentsTitle.empty());
    ASSERT_NE(help->Find("Contents"), nullptr);
    // The dialog's F1 asks for its topic; the Unicode hosts' Shift+F1 on
    // the configuration menu entry asks for "Config".
    const standin::HelpTopic* settings = help->Find(file.dialogTopic);
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->lines.empty());
    if (file.encoding != Encoding::kCp866) {
      EXPECT_EQ(help->Find("Config"), settings);
    }
    if (std::string(file.dialogTopic) == "Config") {
      EXPECT_TRUE(help->aliases.empty());
    }
    // Every link leads to a topic of the file.
    for (const standin::HelpTopic& topic : help->topics)
      for (const std::string& line : topic.lines)
        for (std::size_t at = line.find("~@"); at != std::string::npos;
             at = line.find("~@", at + 2)) {
          const std::size_t end = line.find('@', at + 2);
          ASSERT_NE(end, std::string::npos) << line;
          EXPECT_NE(help->Find(line.substr(at + 2, end - at - 2)), nullptr) << line;
        }
  }
}

// The help format's marks, as the hosts read a topic's text: "~text~@topic@"
// is a link, "#" turns emphasis on and off, and "~~", "##", "@@" stand for
// the characters themselves. A mark that means nothing cuts the line short
// on the screen (a lone "~" swallows the rest as a link's text). Returns
// what is wrong with `line`, or nothing.
std::string MisusedMarks(const std::string& line) {
  std::string plain;  // the line with its links and doubled marks taken out
  int emphasis = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char mark = line[at];
    if ((mark == '~' || mark == '#' || mark == '@') && at + 1 < line.size() &&
        line[at + 1] == mark) {
      ++at;
      continue;
    }
    if (mark == '#') {
      ++emphasis;
      continue;
    }
    if (mark == '~') {
      const std::size_t textEnd = line.find('~', at + 1);
      if (textEnd == std::string::npos || line.compare(textEnd, 2, "~@") != 0)
        return "a \"~\" that starts no link (write \"~~\" for the character)";
      const std::size_t topicEnd = line.find('@', textEnd + 2);
      if (topicEnd == std::string::npos) return "a link without the \"@\" after its topic";
      at = topicEnd;
      continue;
    }
    plain += mark;
  }
  if (plain.find('@') != std::string::npos)
    return "a \"@\" outside a link (write \"@@\" for the character)";
  if (emphasis % 2 != 0) return "an odd number of \"#\" (write \"##\" for the character)";
  return "";
}

TEST(PluginTextsTest, HelpTextsUseTheFormatsMarksOnlyAsMarks) {
  const struct {
    const char* line;
    bool right;
  } samples[] = {
      {"usually ~~/.config/far2l/plugins/dentaro.ini", true},
      {"usually ~/.config/far2l/plugins/dentaro.ini", false},
      {" ~Contents~@Contents@ and #BackSpace#", true},
      {"mail me @ home", false},
      {"one #emphasis", false},
  };
  for (const auto& sample : samples)
    EXPECT_EQ(MisusedMarks(sample.line).empty(), sample.right) << sample.line;

  for (const TextFile& file : kHelpFiles) {
    SCOPED_TRACE(file.path);
    const std::optional<std::string> text = ReadText(file);
    ASSERT_TRUE(text);
    const std::optional<standin::HelpFile> help = standin::ParseHelpFile(*text);
    ASSERT_TRUE(help);
    for (const standin::HelpTopic& topic : help->topics)
      for (const std::string& line : topic.lines)
        EXPECT_EQ(MisusedMarks(line), "") << "@" << topic.name << ": " << line;
  }
}

}  // namespace
