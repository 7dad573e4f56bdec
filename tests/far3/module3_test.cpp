// What the interface-3 module tells the host about itself, and the texts it
// takes from its language files.
#include <cstring>
#include <string>
#include <vector>

#include "tests/far3/far3_fixture.h"
#include "tests/language_texts.h"

namespace {

using namespace far3;

TEST_F(Far3Test, GlobalInfoFillsEveryField) {
  GlobalInfo info;
  std::memset(&info, 0xCC, sizeof info);  // a field left unwritten shows
  module_.GetGlobalInfoW(&info);
  // StructSize too starts as 0xCC bytes, so this holds only if the module states the size itself.
  EXPECT_EQ(info.StructSize, sizeof info);
  EXPECT_EQ(info.MinFarVersion.Major, 3u);
  EXPECT_EQ(info.MinFarVersion.Minor, 0u);
  EXPECT_EQ(info.MinFarVersion.Revision, 0u);
  EXPECT_EQ(info.MinFarVersion.Build, 2927u);
  EXPECT_EQ(info.MinFarVersion.Stage, VS_RELEASE);
  EXPECT_EQ(info.Version.Major, static_cast<DWORD>(DENTARO_VERSION_MAJOR));
  EXPECT_EQ(info.Version.Minor, static_cast<DWORD>(DENTARO_VERSION_MINOR));
  EXPECT_EQ(info.Version.Revision, static_cast<DWORD>(DENTARO_VERSION_PATCH));
  EXPECT_EQ(info.Version.Build, 0u);
  EXPECT_EQ(info.Version.Stage, VS_RELEASE);
  EXPECT_TRUE(SameGuid(info.Guid, kPluginGuid));
  // A null text must stop the test here, since the next line builds a string from the pointer.
  ASSERT_NE(info.Title, nullptr);
  EXPECT_EQ(std::u16string(info.Title), u"Dentaro");  // short, no spaces
  ASSERT_NE(info.Description, nullptr);
  EXPECT_GT(std::char_traits<char16_t>::length(info.Description), 0u);
  ASSERT_NE(info.Author, nullptr);
  EXPECT_GT(std::char_traits<char16_t>::length(info.Author), 0u);
  EXPECT_EQ(info.Instance, nullptr);
  for (const char16_t* text : {info.Title, info.Description, info.Author})
    for (const char16_t* p = text; *p; ++p) EXPECT_LT(*p, 128) << "English, ASCII";
  // Nothing is checked after this call: the test passes if the module returns from a null record
  // without a crash.
  module_.GetGlobalInfoW(nullptr);
}

TEST_F(Far3Test, PluginInfoOffersOneConfigurationEntry) {
  host_.SetMessages({u"Dentaro outdent"});
  // Start hands the module the host's services, which it needs before it can ask for the message
  // set above.
  Start();
  PluginInfo info;
  std::memset(&info, 0, sizeof info);  // the host zeroes the record first
  module_.GetPluginInfoW(&info);
  EXPECT_EQ(info.StructSize, sizeof info);
  EXPECT_EQ(info.Flags, PF_DISABLEPANELS);
  EXPECT_EQ(info.DiskMenu.Count, 0u);
  EXPECT_EQ(info.PluginMenu.Count, 0u);
  EXPECT_EQ(info.CommandPrefix, nullptr);
  EXPECT_EQ(info.Instance, nullptr);
  ASSERT_EQ(info.PluginConfig.Count, 1u);
  ASSERT_NE(info.PluginConfig.Guids, nullptr);
  EXPECT_TRUE(SameGuid(info.PluginConfig.Guids[0], kConfigMenuGuid));
  ASSERT_NE(info.PluginConfig.Strings, nullptr);
  EXPECT_EQ(std::u16string(info.PluginConfig.Strings[0]), u"Dentaro outdent");

  // Without a message the entry still has a text.
  host_.SetMessages({});
  // The module is not started again, so the changed text shows that the message is looked up anew
  // by this call, with "Dentaro" as the fallback.
  module_.GetPluginInfoW(&info);
  EXPECT_EQ(std::u16string(info.PluginConfig.Strings[0]), u"Dentaro");
  module_.GetPluginInfoW(nullptr);
}

TEST_F(Far3Test, NothingIsLeftToFreeAtExit) {
  EXPECT_EQ(module_.ExitFARW, nullptr);
}

// The texts come from the language file beside the module, in the host's
// language, as GetMsg serves them.
TEST_F(Far3Test, TheDialogAndMenuTakeTheLanguageFilesTexts) {
  // Returning -1 ends the dialog without a choice, so ConfigureW can finish and the recorded items
  // can be read afterwards.
  host_.SetDialogRunner([](const standin3::DialogCall&, auto&) { return -1; });
  language_texts::ExpectEachLanguageShown([&](const char* file) {
    EXPECT_TRUE(host_.LoadMessages(module_.Folder() + "/" + file));
    Start();
    PluginInfo info{};
    module_.GetPluginInfoW(&info);
    module_.ConfigureW(nullptr);
    std::vector<std::string> shown{standin3::ToUtf8(info.PluginConfig.Strings[0])};
    // The menu text comes first, then these four dialog items, and the helper receives them in
    // that order. back() takes the dialog ConfigureW has just opened, whatever earlier languages
    // left in the list, and at() throws if the dialog has too few items.
    for (int item : {0, 1, 3, 4})
      shown.push_back(standin3::ToUtf8(host_.DialogCalls().back().items.at(item).data));
    return shown;
  });
}

}  // namespace
