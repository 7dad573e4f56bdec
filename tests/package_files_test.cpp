// The plugin's language and help files, as the host reads them.
#include <gtest/gtest.h>

#include <string>

#include "standin/common/language_file.h"

namespace {

// PACKAGE_TEXTS_DIR must be a string literal supplied by the build; the paths added to it begin
// with their own slash.
const std::string kFolder = PACKAGE_TEXTS_DIR;

// The messages themselves are tests/language_texts.h's (package_texts_test):
// here, what the 1.70 host's fixed dialog and code page ask of them.
TEST(PluginFilesTest, LanguageFilesFitTheDialog) {
  const auto english = standin::ReadLanguageFile(kFolder + "/far170/DentaroEng.lng");
  ASSERT_TRUE(english.has_value());
  // at() throws if there are fewer than two messages, so a short file fails the test here.
  const std::string& checkBox = english->messages.at(1);
  // At most 38 bytes of text pass, as 38 + 4 = 42.
  EXPECT_LE(checkBox.size() + 4, 42u) << "the check box spans 42 columns";

  const auto russian = standin::ReadLanguageFile(kFolder + "/far170/DentaroRus.lng");
  ASSERT_TRUE(russian.has_value());
  // Stops the test before messages 2 and 3 are indexed below.
  ASSERT_GE(russian->messages.size(), 4u);
  // CP866, the console's code page: "Отмена" (Cancel).
  EXPECT_EQ(russian->messages[3], "\x8e\xe2\xac\xa5\xad\xa0");
  // 0xD0 leads many Cyrillic letters in UTF-8 but is a box-drawing character in CP866, so Russian
  // text has no use for it.
  for (const std::string& message : russian->messages)
    EXPECT_EQ(message.find('\xd0'), std::string::npos) << "UTF-8, not CP866";
  // Bytes equal columns in CP866: the six letters checked above give 6 + 4 = 10.
  for (const std::string& button : {russian->messages[2], russian->messages[3]})
    EXPECT_LE(button.size() + 4, 11u) << "a button spans 11 columns";
}

TEST(PluginFilesTest, TheHelpFileHasContentsAndSettings) {
  const auto help = standin::ReadHelpFile(kFolder + "/far170/DentaroEng.hlf");
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->language, "English");
  EXPECT_FALSE(help->contentsTitle.empty());
  ASSERT_NE(help->Find("Contents"), nullptr);
  const standin::HelpTopic* settings = help->Find("Settings");
  ASSERT_NE(settings, nullptr);
  std::string text;
  for (const std::string& line : settings->lines) text += line + "\n";
  // The phrase must stand on one line of the topic, since the joined text has a newline after
  // each.
  EXPECT_NE(text.find("Fill blank lines with indentation"), std::string::npos);
  EXPECT_NE(help->Find("Contents")->lines.size(), 0u);
}

TEST(PluginFilesTest, BrokenFilesAreRefused) {
  EXPECT_FALSE(standin::ParseLanguageFile("\"no header\"\n"));
  // The header is well formed here, so the unquoted message is what gets refused.
  EXPECT_FALSE(standin::ParseLanguageFile(".Language=English,English\nunquoted\n"));
  EXPECT_FALSE(standin::ParseHelpFile(".Language=English,English\n@Topic\n"));
  EXPECT_FALSE(standin::ReadLanguageFile(kFolder + "/far170/missing.lng"));
}

}  // namespace
