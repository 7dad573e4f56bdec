// What the interface-3 module tells the host about itself, and the texts it
// takes from its language files.
#include <cstring>
#include <string>
#include <vector>

#include "standin/common/guarded_record.h"
#include "tests/far3/module_fixture.h"
#include "tests/language_texts.h"

namespace {

using namespace far3;

TEST_F(Far3Test, GlobalInfoFillsEveryField) {
  GlobalInfo info;
  std::memset(&info, 0xCC, sizeof info);  // a field left unwritten shows
  info.StructSize = sizeof info;          // the host's own, kept as it is
  module_.GetGlobalInfoW(&info);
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
  ASSERT_NE(info.Title, nullptr);
  EXPECT_EQ(std::u16string(info.Title), u"Dentaro");  // short, no spaces
  ASSERT_NE(info.Description, nullptr);
  EXPECT_GT(std::char_traits<char16_t>::length(info.Description), 0u);
  ASSERT_NE(info.Author, nullptr);
  EXPECT_GT(std::char_traits<char16_t>::length(info.Author), 0u);
  EXPECT_EQ(info.Instance, nullptr);
  for (const char16_t* text : {info.Title, info.Description, info.Author})
    for (const char16_t* p = text; *p; ++p) EXPECT_LT(*p, 128) << "English, ASCII";
  module_.GetGlobalInfoW(nullptr);
}

TEST_F(Far3Test, PluginInfoOffersOneConfigurationEntry) {
  host_.SetMessages({u"Dentaro outdent"});
  Start();
  PluginInfo info;
  std::memset(&info, 0, sizeof info);  // the host zeroes the record first
  info.StructSize = sizeof info;       // and states its size
  module_.GetPluginInfoW(&info);
  EXPECT_EQ(info.StructSize, sizeof info);
  EXPECT_EQ(info.Flags, PF_DISABLEPANELS | PF_EDITOR);
  EXPECT_EQ(info.DiskMenu.Count, 0u);
  // The same entry in the editor's plugin commands menu (F11).
  ASSERT_EQ(info.PluginMenu.Count, 1u);
  EXPECT_TRUE(SameGuid(info.PluginMenu.Guids[0], kEditorMenuGuid));
  EXPECT_EQ(std::u16string(info.PluginMenu.Strings[0]), u"Dentaro outdent");
  EXPECT_EQ(info.CommandPrefix, nullptr);
  EXPECT_EQ(info.Instance, nullptr);
  ASSERT_EQ(info.PluginConfig.Count, 1u);
  ASSERT_NE(info.PluginConfig.Guids, nullptr);
  EXPECT_TRUE(SameGuid(info.PluginConfig.Guids[0], kConfigMenuGuid));
  ASSERT_NE(info.PluginConfig.Strings, nullptr);
  EXPECT_EQ(std::u16string(info.PluginConfig.Strings[0]), u"Dentaro outdent");

  // Without a message the entry still has a text.
  host_.SetMessages({});
  module_.GetPluginInfoW(&info);
  EXPECT_EQ(std::u16string(info.PluginConfig.Strings[0]), u"Dentaro");
  module_.GetPluginInfoW(nullptr);
}

// Every record a host build hands in, at the size that build states, with
// guard bytes after it: the module reads and writes only within the record,
// keeps the host's StructSize, and works in every build from the oldest it
// admits. Builds before 3596 have no Instance at the end of any record.
TEST_F(Far3Test, EachHostBuildsRecordsAreUsedOnlyWithinTheirSize) {
  host_.SetMessages({u"Dentaro outdent"});
  for (int build : {2927, 3595, 3596, 5553, 6000, 6727}) {
    SCOPED_TRACE(build);
    const standin_far3::RecordSizes sizes = standin_far3::RecordSizesOfBuild(build);

    standin::GuardedRecord global(sizes.globalInfo);
    global.As<GlobalInfo>()->StructSize = sizes.globalInfo;
    module_.GetGlobalInfoW(global.As<GlobalInfo>());
    EXPECT_TRUE(global.GuardIntact()) << "GlobalInfo";
    EXPECT_EQ(global.As<GlobalInfo>()->StructSize, sizes.globalInfo);
    EXPECT_EQ(global.As<GlobalInfo>()->MinFarVersion.Build, 2927u);
    EXPECT_TRUE(SameGuid(global.As<GlobalInfo>()->Guid, kPluginGuid));
    EXPECT_NE(global.As<GlobalInfo>()->Author, nullptr);

    const PluginStartupInfo whole = host_.StartupInfo(module_.Path());
    standin::GuardedRecord startup(whole, sizes.startupInfo);
    startup.As<PluginStartupInfo>()->StructSize = sizes.startupInfo;
    const std::vector<unsigned char> handedIn = startup.Bytes();
    module_.SetStartupInfoW(startup.As<PluginStartupInfo>());
    EXPECT_EQ(startup.Bytes(), handedIn) << "PluginStartupInfo";

    standin::GuardedRecord plugin(sizes.pluginInfo);
    plugin.As<PluginInfo>()->StructSize = sizes.pluginInfo;
    module_.GetPluginInfoW(plugin.As<PluginInfo>());
    EXPECT_TRUE(plugin.GuardIntact()) << "PluginInfo";
    EXPECT_EQ(plugin.As<PluginInfo>()->StructSize, sizes.pluginInfo);
    EXPECT_EQ(plugin.As<PluginInfo>()->Flags, PF_DISABLEPANELS | PF_EDITOR);
    EXPECT_EQ(plugin.As<PluginInfo>()->PluginConfig.Count, 1u);

    Edit({u"x", u"    y"}, 1, 4);
    standin::GuardedRecord input(standin_far3::KeyEvent(8, true, VK_BACK), sizes.editorInput);
    input.As<ProcessEditorInputInfo>()->StructSize = sizes.editorInput;
    const std::vector<unsigned char> event = input.Bytes();
    EXPECT_EQ(module_.ProcessEditorInputW(input.As<ProcessEditorInputInfo>()), 1);
    EXPECT_EQ(editor_.lines[1].text, u"y");
    EXPECT_EQ(input.Bytes(), event) << "ProcessEditorInputInfo";

    standin::GuardedRecord configure(sizes.configure);
    configure.As<ConfigureInfo>()->StructSize = sizes.configure;
    configure.As<ConfigureInfo>()->Guid = &kConfigMenuGuid;
    const std::vector<unsigned char> chosen = configure.Bytes();
    host_.SetDialogRunner([](const standin_far3::DialogCall&, auto&) { return -1; });
    EXPECT_EQ(module_.ConfigureW(configure.As<ConfigureInfo>()), 0);
    host_.SetDialogRunner(nullptr);
    EXPECT_EQ(configure.Bytes(), chosen) << "ConfigureInfo";
  }
}

// A record whose StructSize the host left 0 gets no field written.
TEST_F(Far3Test, ARecordWithoutASizeIsNotWritten) {
  standin::GuardedRecord global(sizeof(std::size_t));
  module_.GetGlobalInfoW(global.As<GlobalInfo>());
  EXPECT_TRUE(global.GuardIntact());
  standin::GuardedRecord plugin(sizeof(std::size_t));
  module_.GetPluginInfoW(plugin.As<PluginInfo>());
  EXPECT_TRUE(plugin.GuardIntact());
}

TEST_F(Far3Test, NothingIsLeftToFreeAtExit) {
  EXPECT_EQ(module_.ExitFARW, nullptr);
}

// The texts come from the language file beside the module, in the host's
// language, as GetMsg serves them.
TEST_F(Far3Test, TheDialogAndMenuTakeTheLanguageFilesTexts) {
  host_.SetDialogRunner([](const standin_far3::DialogCall&, auto&) { return -1; });
  language_texts::ExpectEachLanguageShown([&](const char* file) {
    EXPECT_TRUE(host_.LoadMessages(module_.Folder() + "/" + file));
    Start();
    PluginInfo info{};
    info.StructSize = sizeof info;
    module_.GetPluginInfoW(&info);
    module_.ConfigureW(nullptr);
    std::vector<std::string> shown{standin_far3::ToUtf8(info.PluginConfig.Strings[0])};
    for (int item : {0, 1, 3, 4})
      shown.push_back(standin_far3::ToUtf8(host_.DialogCalls().back().items.at(item).data));
    return shown;
  });
}

}  // namespace
