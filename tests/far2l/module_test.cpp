// What the far2l module tells far2l about itself, its dialog, and the texts
// it takes from its language and help files.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "standin/common/guarded_record.h"
#include "standin/common/language_file.h"
#include "tests/far2l/module_fixture.h"
#include "tests/language_texts.h"

namespace {

using namespace far2l;
using Calls = std::vector<std::string>;
using standin_far2l::Escape;

// far2l refuses a module whose minor, in the low word, is higher than its
// own, or equal with a higher major; its own version is its release's.
bool Far2lAccepts(int far2lVersion, int moduleVersion) {
  const int minor = moduleVersion & 0xffff, major = moduleVersion >> 16;
  return minor < (far2lVersion & 0xffff) ||
         (minor == (far2lVersion & 0xffff) && major <= (far2lVersion >> 16));
}

TEST_F(Far2lTest, TheRequiredVersionIsTheOldestFar2lTheModuleIsTestedIn) {
  const int version = module_.GetMinFarVersionW();
  EXPECT_EQ(version, (2 << 16) | 6);
  EXPECT_TRUE(Far2lAccepts(0x00020006, version)) << "2.6.0";
  EXPECT_TRUE(Far2lAccepts(0x00020008, version)) << "2.8.0";
  EXPECT_FALSE(Far2lAccepts(0x00020005, version)) << "2.5.x";
}

// A startup record handed in at `size` bytes, as far2l states it, followed
// by guard bytes.
template <class Record>
standin::GuardedRecord Handed(const Record& record, int size = sizeof(Record)) {
  standin::GuardedRecord handed(record, sizeof record);
  std::memcpy(handed.As<unsigned char>(), &size, sizeof size);
  return handed;
}

// far2l 2.7 inserted a service before the dialog's ones without raising its
// interface version: the module must call DialogInit where each layout has
// it, or far2l 2.6 crashes in the dialog it was never given.
// Each is handed in at the size far2l gives it on this CPU.
TEST_F(Far2lTest, EachFar2lReleasesStartupRecordIsReadByItsLayout) {
  struct {
    const char* release;
    int structSize;  // as measured in far2l on 32-bit and on 64-bit CPUs
    standin::GuardedRecord record;
  } cases[] = {
      {"2.7.0 and newer", static_cast<int>(ByPointerSize(140, 276)),
       Handed(host_.StartupInfo())},
      {"2.5.0 to 2.6.5", static_cast<int>(ByPointerSize(132, 260)),
       Handed(host_.StartupInfo25())},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.release);
    EXPECT_EQ(c.record.As<PluginStartupInfo>()->StructSize, c.structSize);
    const std::vector<unsigned char> handedIn = c.record.Bytes();
    module_.SetStartupInfoW(c.record.As<PluginStartupInfo>());
    Edit({L"x", L"    y"}, 1, 4);
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(editor_.lines[1].text, L"y");

    host_.ClearCallLog();
    host_.SetDialogRunner([](const standin_far2l::DialogCall&, auto&) { return 4; });
    EXPECT_EQ(module_.ConfigureW(0), 0) << "cancelled";
    host_.SetDialogRunner(nullptr);
    EXPECT_EQ(host_.CallLog(), (Calls{"DIALOG INIT", "DIALOG RUN", "DIALOG FREE"}));
    EXPECT_EQ(c.record.Bytes(), handedIn);
  }
  EXPECT_EQ(host_.MessageCalls().size(), 0u);
}

// Any other size may mean services in other places: none past the part
// every release shares is called, and the user is told why, once for
// BackSpace and whenever the dialog is asked for.
TEST_F(Far2lTest, AStartupRecordOfAnUnknownSizeIsNeverGuessedAt) {
  host_.SetMessages({L"Dentaro outdent", L"c", L"OK", L"Cancel", L"", L"", L"", L"",
                     L"unknown host"});
  const int sizes[] = {static_cast<int>(sizeof(PluginStartupInfo25)) + 2,
                       static_cast<int>(sizeof(PluginStartupInfo)) + 2,
                       static_cast<int>(sizeof(PluginStartupInfo)) - 1,
                       static_cast<int>(ByPointerSize(116, 228)),
                       static_cast<int>(kStartupInfoCommonSize)};
  for (int size : sizes) {
    SCOPED_TRACE(size);
    standin::GuardedRecord record = Handed(host_.StartupInfo(), size);
    const std::vector<unsigned char> handedIn = record.Bytes();
    module_.SetStartupInfoW(record.As<PluginStartupInfo>());
    Edit({L"x", L"    y"}, 1, 4);
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(editor_.lines[1].text, L"    y");
    EXPECT_EQ(module_.ConfigureW(0), 0);
    // Nothing but GetMsg and Message was called.
    EXPECT_EQ(host_.CallLog(), Calls{});
    EXPECT_EQ(record.Bytes(), handedIn);
  }
  // One message for BackSpace and one for the dialog, per start.
  ASSERT_EQ(host_.MessageCalls().size(), 2 * std::size(sizes));
  EXPECT_EQ(host_.MessageCalls()[0].items,
            (std::vector<std::wstring>{L"Dentaro outdent", L"unknown host", L"OK"}));
  EXPECT_EQ(host_.MessageCalls()[0].buttons, 1);

  // A record too short to hold even the shared part gives nothing to call.
  standin::GuardedRecord tiny =
      Handed(host_.StartupInfo(), static_cast<int>(kStartupInfoCommonSize) - 1);
  module_.SetStartupInfoW(tiny.As<PluginStartupInfo>());
  EXPECT_EQ(PressBackSpace(), 0);
  EXPECT_EQ(module_.ConfigureW(0), 0);
  EXPECT_EQ(host_.MessageCalls().size(), 2 * std::size(sizes));
  module_.SetStartupInfoW(nullptr);
  EXPECT_EQ(PressBackSpace(), 0);
}

// A far2l built for a CPU of the other pointer size lays its records out
// otherwise: the sizes of its startup records are not taken for this one's.
TEST_F(Far2lTest, TheOtherPointerSizesStartupRecordsAreNotTaken) {
  for (const int size : {ByPointerSize(260, 132), ByPointerSize(276, 140)}) {
    SCOPED_TRACE(size);
    standin::GuardedRecord record = Handed(host_.StartupInfo(), size);
    module_.SetStartupInfoW(record.As<PluginStartupInfo>());
    Edit({L"x", L"    y"}, 1, 4);
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(editor_.lines[1].text, L"    y");
    EXPECT_EQ(host_.CallLog(), Calls{});
  }
}

TEST_F(Far2lTest, PluginInfoOffersOneConfigurationEntry) {
  host_.SetMessages({L"Dentaro outdent"});
  Start();
  PluginInfo info;
  std::memset(&info, 0, sizeof info);  // far2l zeroes the record first
  module_.GetPluginInfoW(&info);
  EXPECT_EQ(info.StructSize, static_cast<int>(sizeof info));
  EXPECT_EQ(info.Flags, PF_DISABLEPANELS | PF_EDITOR);
  EXPECT_EQ(info.DiskMenuStringsNumber, 0);
  // The same entry in the editor's plugin commands menu (F11).
  ASSERT_EQ(info.PluginMenuStringsNumber, 1);
  const wchar_t* const* const menu = info.PluginMenuStrings;
  EXPECT_EQ(std::wstring(menu[0]), L"Dentaro outdent");
  // Fields of packed records are copied before they are compared: a
  // reference to one need not be aligned.
  const wchar_t* const prefix = info.CommandPrefix;
  EXPECT_EQ(prefix, nullptr);
  EXPECT_EQ(info.SysID, 0u);
  ASSERT_EQ(info.PluginConfigStringsNumber, 1);
  const wchar_t* const* const strings = info.PluginConfigStrings;
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(std::wstring(info.PluginConfigStrings[0]), L"Dentaro outdent");

  // Without a message the entry still has a text.
  host_.SetMessages({});
  module_.GetPluginInfoW(&info);
  EXPECT_EQ(std::wstring(info.PluginConfigStrings[0]), L"Dentaro");
  module_.GetPluginInfoW(nullptr);
}

// far2l's PluginInfo is 64 bytes in every release (44 on 32-bit CPUs):
// nothing past it is written, nor in the event record far2l hands in.
TEST_F(Far2lTest, NoRecordFar2lHandsInIsWrittenPastItsEnd) {
  Start();
  standin::GuardedRecord plugin(sizeof(PluginInfo));
  module_.GetPluginInfoW(plugin.As<PluginInfo>());
  EXPECT_TRUE(plugin.GuardIntact());
  EXPECT_EQ(plugin.As<PluginInfo>()->PluginConfigStringsNumber, 1);

  Edit({L"x", L"    y"}, 1, 4);
  standin::GuardedRecord event(standin_far2l::KeyEvent(VK_BACK, true), sizeof(INPUT_RECORD));
  const std::vector<unsigned char> handedIn = event.Bytes();
  EXPECT_EQ(module_.ProcessEditorInputW(event.As<INPUT_RECORD>()), 1);
  EXPECT_EQ(event.Bytes(), handedIn);
}

// The interface-3 dialog's layout in far2l's items: a margin inside the
// double frame, the check box, a separator, OK and Cancel centred on one
// line; help topic Config, the module named by its ModuleNumber.
TEST_F(Far2lTest, TheDialogIsLaidOutAsTheOtherHostsOne) {
  host_.SetMessages({L"Dentaro outdent", L"&Fill blank lines with indentation", L"OK",
                     L"Cancel"});
  Start();
  host_.SetDialogRunner([](const standin_far2l::DialogCall&, auto&) { return -1; });
  EXPECT_EQ(module_.ConfigureW(0), 0);
  ASSERT_EQ(host_.DialogCalls().size(), 1u);
  const standin_far2l::DialogCall& call = host_.DialogCalls()[0];
  EXPECT_EQ(call.pluginNumber, standin_far2l::Host::kModuleNumber);
  EXPECT_EQ(call.helpTopic, L"Config");
  EXPECT_EQ(call.x1, -1);
  EXPECT_EQ(call.y1, -1);
  const int width = call.x2, height = call.y2;
  EXPECT_EQ(width, 50);
  EXPECT_EQ(height, 7);
  EXPECT_TRUE(call.defaultProcedure);
  ASSERT_EQ(call.items.size(), 5u);

  const FarDialogItem& frame = call.items[0].item;
  EXPECT_EQ(frame.Type, DI_DOUBLEBOX);
  EXPECT_EQ(call.items[0].data, L"Dentaro outdent");
  EXPECT_EQ(frame.X1, 3);
  EXPECT_EQ(frame.Y1, 1);
  EXPECT_EQ(frame.X2, width - 4);
  EXPECT_EQ(frame.Y2, height - 2);

  const FarDialogItem& box = call.items[1].item;
  EXPECT_EQ(box.Type, DI_CHECKBOX);
  EXPECT_EQ(call.items[1].data, L"&Fill blank lines with indentation");
  EXPECT_EQ(box.X1, frame.X1 + 2) << "a margin inside the frame";
  EXPECT_EQ(box.Y1, frame.Y1 + 1);
  EXPECT_EQ(box.Focus, 1);
  const DWORD_PTR state = box.Param.Reserved;
  EXPECT_EQ(state, 0u) << "the whole place is the state: off";

  const FarDialogItem& separator = call.items[2].item;
  EXPECT_EQ(separator.Type, DI_TEXT);
  EXPECT_EQ(separator.Flags & DIF_SEPARATOR, DIF_SEPARATOR);
  EXPECT_EQ(separator.Y1, box.Y1 + 1);

  for (int i : {3, 4}) {
    const FarDialogItem& button = call.items[i].item;
    EXPECT_EQ(button.Type, DI_BUTTON) << i;
    EXPECT_EQ(button.Flags & DIF_CENTERGROUP, DIF_CENTERGROUP) << i;
    EXPECT_EQ(button.Y1, separator.Y1 + 1) << i;
    EXPECT_EQ(button.Y1, frame.Y2 - 1) << i;
  }
  EXPECT_EQ(call.items[3].data, L"OK");
  EXPECT_EQ(call.items[3].item.DefaultButton, 1);
  EXPECT_EQ(call.items[4].data, L"Cancel");
  EXPECT_EQ(call.items[4].item.DefaultButton, 0);
  EXPECT_EQ(host_.CallLog(), (Calls{"DIALOG INIT", "DIALOG RUN", "DIALOG FREE"}));
}

TEST_F(Far2lTest, ADialogFar2lCannotMakeChangesNothing) {
  Start();
  host_.FailDialogInit(true);
  EXPECT_EQ(module_.ConfigureW(0), 0);
  EXPECT_EQ(host_.CallLog(), Calls{"DIALOG INIT"});
  EXPECT_EQ(FileBytes(SettingsFile()), "<missing>");
}

// The texts come from the language file beside the module, in far2l's
// language, as GetMsg serves them.
TEST_F(Far2lTest, TheMenuAndDialogShowTheLanguageFilesTexts) {
  host_.SetDialogRunner([](const standin_far2l::DialogCall&, auto&) { return -1; });
  const auto utf8 = [](const std::wstring& text) { return standin_far2l::ToUtf8(text); };
  language_texts::ExpectEachLanguageShown([&](const char* file) {
    EXPECT_TRUE(host_.LoadMessages(module_.Folder() + "/" + file));
    Start();
    module_.ConfigureW(0);
    const std::vector<standin_far2l::DialogItemCopy>& items = host_.DialogCalls().back().items;
    PluginInfo info{};
    module_.GetPluginInfoW(&info);
    return std::vector<std::string>{utf8(info.PluginConfigStrings[0]), utf8(items[0].data),
                                    utf8(items[1].data), utf8(items[3].data),
                                    utf8(items[4].data)};
  });
}

// far2l shows the topic a line "@Config" opens, both for F1 in the dialog
// and for Shift+F1 on the menu entry; it knows no "@Name=Topic" aliases.
TEST_F(Far2lTest, EachHelpFileHasARealConfigTopic) {
  for (const char* file : {"DentaroEng.hlf", "DentaroRus.hlf"}) {
    SCOPED_TRACE(file);
    // far2l reads the files as UTF-8, with or without a byte order mark.
    const std::optional<std::string> bytes =
        standin::ReadFileBytes(module_.Folder() + "/" + file);
    ASSERT_TRUE(bytes.has_value());
    const std::optional<std::string> text = standin::WithoutUtf8Bom(*bytes);
    const std::optional<standin::HelpFile> help = standin::ParseHelpFile(text ? *text : *bytes);
    ASSERT_TRUE(help.has_value());
    EXPECT_TRUE(help->aliases.empty());
    const standin::HelpTopic* config = nullptr;
    const standin::HelpTopic* contents = nullptr;
    for (const standin::HelpTopic& topic : help->topics) {
      if (topic.name == "Config") config = &topic;
      if (topic.name == "Contents") contents = &topic;
    }
    ASSERT_NE(config, nullptr);
    ASSERT_NE(contents, nullptr);
    // Every link names a topic the file has.
    for (const standin::HelpTopic& topic : help->topics)
      for (const std::string& line : topic.lines)
        for (std::size_t at = line.find("@"); at != std::string::npos;
             at = line.find("@", at + 1)) {
          const std::size_t close = line.find('@', at + 1);
          if (close == std::string::npos) break;
          const std::string target = line.substr(at + 1, close - at - 1);
          EXPECT_TRUE(target == "Config" || target == "Contents") << line;
          at = close;
        }
  }
}

}  // namespace
