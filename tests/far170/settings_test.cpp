// The stored CopySpaces setting and the settings dialog.
#include <string>
#include <vector>

#include "tests/far170/module_fixture.h"
#include "tests/not_stored.h"

#ifndef _WIN32

#include <cstdlib>

#include "standin/registry/faults.h"
#include "tests/held_write_lock.h"
#endif

namespace {

using language_texts::kEnglish;
using testing_registry::StoredValue;

class SettingsTest : public ModuleTest {
 protected:
  // The module's CopySpaces as it is: the dialog is seeded with it
  // unchanged. The dialog is cancelled, so nothing changes.
  int Flag() {
    int seen = 12345;
    host_.SetDialogRunner([&](const standin_far170::DialogCall& call, FarDialogItem*) {
      seen = call.items[1].Selected;
      return 4;
    });
    module_->Configure(0);
    return seen;
  }

  // Runs the dialog: the user leaves the check box at `selected` and closes
  // the dialog with item `closedBy`.
  int RunDialog(int selected, int closedBy, int itemNumber = 0) {
    host_.SetDialogRunner([=](const standin_far170::DialogCall&, FarDialogItem* items) {
      items[1].Selected = selected;
      return closedBy;
    });
    return module_->Configure(itemNumber);
  }

  // The stored characters: Wine's registry adds a NUL to a REG_SZ, which the
  // stand-in keeps exactly as written; there the text ends at its first NUL.
  static std::optional<StoredValue> Characters(std::optional<StoredValue> value) {
#ifdef _WIN32
    if (value && value->type == REG_SZ)
      value->bytes = value->bytes.substr(0, value->bytes.find('\0'));
#endif
    return value;
  }
};

// ---- Start-up reads the stored value --------------------------------------

struct StoredCase {
  const char* name;
  std::optional<StoredValue> stored;  // nothing: no value
  int flag;
  StoredValue after;
};

const std::string kOneAnd63Nuls = std::string("1") + std::string(63, '\0');
const std::string kOneAnd64Nuls = std::string("1") + std::string(64, '\0');
const StoredValue kZero{REG_SZ, "0"};

const StoredCase kStored[] = {
    {"no value: the default is stored", std::nullopt, 0, kZero},
    {"one", StoredValue{REG_SZ, "1"}, -1, {REG_SZ, "1"}},
    {"zero", StoredValue{REG_SZ, "0"}, 0, {REG_SZ, "0"}},
    {"one and a NUL", StoredValue{REG_SZ, std::string("1\0", 2)}, -1,
     {REG_SZ, std::string("1\0", 2)}},
    {"two characters", StoredValue{REG_SZ, "11"}, 0, {REG_SZ, "11"}},
    {"blank before", StoredValue{REG_SZ, " 1"}, 0, {REG_SZ, " 1"}},
    {"blank after", StoredValue{REG_SZ, "1 "}, 0, {REG_SZ, "1 "}},
    {"a word", StoredValue{REG_SZ, "yes"}, 0, {REG_SZ, "yes"}},
    {"empty text", StoredValue{REG_SZ, ""}, 0, {REG_SZ, ""}},
    {"the number 1", StoredValue{REG_DWORD, std::string("\1\0\0\0", 4)}, 0,
     {REG_DWORD, std::string("\1\0\0\0", 4)}},
    {"binary one", StoredValue{REG_BINARY, "1"}, -1, {REG_BINARY, "1"}},
    {"64 bytes are read", StoredValue{REG_BINARY, kOneAnd63Nuls}, -1,
     {REG_BINARY, kOneAnd63Nuls}},
    {"65 bytes are replaced", StoredValue{REG_BINARY, kOneAnd64Nuls}, 0, kZero},
};

TEST_F(SettingsTest, StartUpJudgesTheStoredBytes) {
  for (const StoredCase& c : kStored) {
    SCOPED_TRACE(c.name);
    StartWithCopySpaces(false);  // the flag 0 before each case
    testing_registry::Remove(SettingsKey());
    if (c.stored)
      testing_registry::Write(SettingsKey(), "CopySpaces", c.stored->type,
                              c.stored->bytes);
    Start();
    EXPECT_EQ(Flag(), c.flag);
    EXPECT_EQ(Characters(StoredCopySpaces()), Characters(c.after));
  }
}

#ifndef _WIN32
// Wine's registry adds a NUL to every REG_SZ; the stand-in shows the bytes as
// the module wrote them.
TEST_F(SettingsTest, TheDefaultIsOneByteWithoutANul) {
  Start();
  EXPECT_EQ(StoredCopySpaces(), (StoredValue{REG_SZ, "0"}));
  RunDialog(1, 3);
  EXPECT_EQ(StoredCopySpaces(), (StoredValue{REG_SZ, "1"}));
}

// A setting that cannot be stored holds until the host exits, the user is
// told why, and the stored value stays as it was: a key that cannot be
// opened, and a write that fails.
TEST_F(SettingsTest, ASettingThatCannotBeStoredHoldsAndTheUserIsTold) {
  const struct {
    const char* failing;
    not_stored::Reason reason;
  } cases[] = {{"open", not_stored::Reason::NotOpened}, {"set", not_stored::Reason::NotWritten}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    Reload();
    host_.ClearMessageCalls();
    StartWithCopySpaces(true);
    StandinRegistryFail(c.failing, ERROR_ACCESS_DENIED);
    EXPECT_EQ(RunDialog(0, 3), 1);
    not_stored::ExpectToldOnce(host_.MessageCalls(), c.reason,
                               "HKEY_CURRENT_USER\\" + SettingsKey(), kEnglish[9],
                               [](const std::string& text) { return text; });
    EXPECT_EQ(Flag(), 0) << "the new value holds";
    Edit({"  a", "    "}, 1, 4);
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(editor_.Line(1), "") << "and the next BackSpace follows it";
    StandinRegistryFail(c.failing, 0);
    EXPECT_EQ(StoredCopySpaces(), (StoredValue{REG_SZ, "1"}));
    Reload();  // the host exits; its next start reads the stored value
    Start();
    EXPECT_EQ(Flag(), -1);
  }
}

TEST_F(SettingsTest, AFailedReadStoresTheDefaultAndKeepsTheFlag) {
  StartWithCopySpaces(false);
  RunDialog(1, 3);
  StandinRegistryFail("query", ERROR_ACCESS_DENIED);
  Start();
  StandinRegistryFail("query", 0);
  EXPECT_EQ(Flag(), 1);
  EXPECT_EQ(StoredCopySpaces(), (StoredValue{REG_SZ, "0"}));
  EXPECT_TRUE(host_.MessageCalls().empty()) << "a start tells nothing";
}

// Another program in the middle of a write to the registry, for longer than
// a read could wait: a start still reads the stored setting, and the stored
// value stays as it was.
TEST_F(SettingsTest, AStartWhileAnotherProcessWritesKeepsTheStoredSetting) {
  StartWithCopySpaces(true);
  Reload();  // the flag 0 again, as in a new host
  {
    const testing_registry::HeldWriteLock lock(std::getenv("DENTARO_REGISTRY"));
    ASSERT_TRUE(lock.Held());
    Start();
    EXPECT_TRUE(lock.StillHeld()) << "the start waited until the lock was let go";
  }
  EXPECT_EQ(Flag(), -1);
  EXPECT_EQ(StoredCopySpaces(), (StoredValue{REG_SZ, "1"}));
}
#endif

TEST_F(SettingsTest, ADeletedValueIsStoredAgainAndTheFlagKept) {
  StartWithCopySpaces(true);
  testing_registry::Remove(SettingsKey());
  Start();
  EXPECT_EQ(Flag(), -1);
  EXPECT_EQ(Characters(StoredCopySpaces()), kZero);
}

TEST_F(SettingsTest, WithoutAKeyTheFlagStaysOff) {
  StartWithRootKey("");  // "\Dentaro" cannot be opened
  EXPECT_EQ(Flag(), 0);
}

// ---- The dialog -----------------------------------------------------------

TEST_F(SettingsTest, TheDialogShowsFiveItems) {
  StartWithCopySpaces(true);
  RunDialog(-1, 4);
  ASSERT_EQ(host_.DialogCalls().size(), 1u);
  const standin_far170::DialogCall& call = host_.DialogCalls()[0];
  EXPECT_EQ(call.moduleNumber, standin_far170::Host::kModuleNumber);
  EXPECT_EQ(call.x1, -1);
  EXPECT_EQ(call.y1, -1);
  EXPECT_EQ(call.x2, 50);
  EXPECT_EQ(call.y2, 7);
  EXPECT_EQ(call.helpTopic, "Settings");
  ASSERT_EQ(call.items.size(), 5u);

  struct Item {
    int type, x1, y1, x2, y2, focus, selected;
    DWORD flags;
    int defaultButton;
    std::string data;
  };
  const Item expected[] = {
      {DI_DOUBLEBOX, 3, 1, 46, 5, 0, 0, 0, 0, kEnglish[0]},
      {DI_CHECKBOX, 4, 2, 45, 2, 1, -1, 0, 0, kEnglish[1]},
      {DI_TEXT, -1, 3, 0, 0, 0, 0, DIF_SEPARATOR, 0, ""},
      {DI_BUTTON, 4, 4, 14, 4, 0, 0, 0, -1, kEnglish[2]},
      {DI_BUTTON, 16, 4, 26, 4, 0, 0, 0, 0, kEnglish[3]},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    const FarDialogItem& item = call.items[i];
    const Item& want = expected[i];
    EXPECT_EQ(item.Type, want.type);
    EXPECT_EQ(item.X1, want.x1);
    EXPECT_EQ(item.Y1, want.y1);
    EXPECT_EQ(item.X2, want.x2);
    EXPECT_EQ(item.Y2, want.y2);
    EXPECT_EQ(item.Focus, want.focus);
    EXPECT_EQ(item.Selected, want.selected);
    EXPECT_EQ(item.Flags, want.flags);
    EXPECT_EQ(item.DefaultButton, want.defaultButton);
    // The text, then zero bytes to the end of the field.
    EXPECT_EQ(std::string(item.Data, sizeof item.Data),
              want.data + std::string(sizeof item.Data - want.data.size(), '\0'));
  }
}

TEST_F(SettingsTest, TheCheckBoxStartsFromTheFlagUnchanged) {
  StartWithCopySpaces(false);
  EXPECT_EQ(Flag(), 0);
  StartWithCopySpaces(true);
  EXPECT_EQ(Flag(), -1);
  for (int hostValue : {1, 0x1234, -7}) {
    RunDialog(hostValue, 3);
    EXPECT_EQ(Flag(), hostValue);
  }
}

TEST_F(SettingsTest, AcceptingStoresTheFinalStateAndTheNextBackSpaceFollows) {
  StartWithCopySpaces(false);
  Edit({"  a", "    "}, 1, 4);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.Line(1), "");

  EXPECT_EQ(RunDialog(1, 3), 1);
  EXPECT_EQ(Characters(StoredCopySpaces()), (StoredValue{REG_SZ, "1"}));
  Edit({"  a", "    "}, 1, 4);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.Line(1), "  ");

  // Accepting untouched stores again; clearing the box turns it off.
  EXPECT_EQ(RunDialog(1, 3), 1);
  EXPECT_EQ(Characters(StoredCopySpaces()), (StoredValue{REG_SZ, "1"}));
  EXPECT_EQ(RunDialog(0, 3), 1);
  EXPECT_EQ(Characters(StoredCopySpaces()), (StoredValue{REG_SZ, "0"}));
  EXPECT_EQ(Flag(), 0);
  EXPECT_TRUE(host_.MessageCalls().empty()) << "what is stored is not told";
}

TEST_F(SettingsTest, AnAcceptedSettingIsReadAtTheNextStart) {
  StartWithCopySpaces(false);
  EXPECT_EQ(RunDialog(7, 3), 1);
  Reload();
  Start();
  EXPECT_EQ(Flag(), -1);
}

TEST_F(SettingsTest, AnythingButAcceptLeavesTheSettingAlone) {
  StartWithCopySpaces(true);
  for (int closedBy : {4, -1, 0, 1, 2, 5, 100}) {
    SCOPED_TRACE("closed by " + std::to_string(closedBy));
    EXPECT_EQ(RunDialog(0, closedBy), 0);
    EXPECT_EQ(Flag(), -1);
    EXPECT_EQ(Characters(StoredCopySpaces()), (StoredValue{REG_SZ, "1"}));
  }
}

// "\Dentaro" names no key, on Windows as in the stand-in registry.
// The system's words for a registry code as the module shows them: Windows'
// own message; the Linux twin's stand-in registry has none, so its number.
std::string SystemWords(int code) {
#ifdef _WIN32
  char words[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                    FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                nullptr, code, 0, words, sizeof words, nullptr);
  while (length > 0 && (words[length - 1] == ' ' || words[length - 1] == '\r' ||
                        words[length - 1] == '\n'))
    --length;
  return std::string(words, length);
#else
  return "Registry error " + std::to_string(code) + ".";
#endif
}

#ifndef _WIN32
// The 1.70 package's Russian texts are in the console's code page, 866.
// Written out rather than through iconv, whose code page modules a cross
// build's C library lacks: the texts hold ASCII and Cyrillic letters only
// (anything else comes out as '?', which no expected text holds).
std::string InCodePage866(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      continue;
    }
    if ((lead & 0xE0) != 0xC0 || i + 1 == utf8.size()) {
      out += '?';
      continue;
    }
    const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
    if (code >= 0x410 && code <= 0x43F) out += static_cast<char>(0x80 + (code - 0x410));
    else if (code >= 0x440 && code <= 0x44F) out += static_cast<char>(0xE0 + (code - 0x440));
    else if (code == 0x401) out += static_cast<char>(0xF0);
    else if (code == 0x451) out += static_cast<char>(0xF1);
    else out += '?';
  }
  return out;
}

// The warning names the key and says why in the host's language, here the
// Russian one.
TEST_F(SettingsTest, TheWarningIsInTheHostsLanguage) {
  ASSERT_TRUE(host_.LoadMessages(module_->Folder() + "/DentaroRus.lng"));
  StartWithCopySpaces(true);
  StandinRegistryFail("set", ERROR_ACCESS_DENIED);
  EXPECT_EQ(RunDialog(0, 3), 1);
  std::vector<std::string> russian;
  for (const std::string& text : language_texts::kRussian) russian.push_back(InCodePage866(text));
  not_stored::ExpectToldOnce(host_.MessageCalls(), not_stored::Reason::NotWritten,
                             "HKEY_CURRENT_USER\\" + SettingsKey(), russian[9],
                             [](const std::string& text) { return text; }, russian);
  StandinRegistryFail("set", 0);
}
#endif

// Without a root key the path is the module's own key alone, which the
// registry refuses: the warning names it and gives the system's reason.
TEST_F(SettingsTest, AcceptingWithoutAKeyHoldsTheValueAndTells) {
  StartWithRootKey("");
  EXPECT_EQ(RunDialog(1, 3), 1);
  not_stored::ExpectToldOnce(host_.MessageCalls(), not_stored::Reason::NotOpened,
                             "HKEY_CURRENT_USER\\\\Dentaro", SystemWords(161),
                             [](const std::string& text) { return text; });
  EXPECT_EQ(Flag(), 1);
}

TEST_F(SettingsTest, TheEntryNumberMakesNoDifference) {
  StartWithCopySpaces(false);
  for (int itemNumber : {0, 1, -1, 99}) {
    EXPECT_EQ(RunDialog(1, 3, itemNumber), 1);
    EXPECT_EQ(Flag(), 1);
    EXPECT_EQ(RunDialog(0, 3, itemNumber), 1);
    EXPECT_EQ(Flag(), 0);
  }
}

TEST_F(SettingsTest, TextsAreCutToFitTheirFieldAndNullTextsLeftOut) {
  const std::string long511(511, 'a');
  const std::string long512 = std::string(511, 'b') + "c";
  Start();
  host_.SetMessages({long511, long512, "", "x"});
  host_.SetNullMessage(3);
  RunDialog(0, 4);
  const std::vector<FarDialogItem>& items = host_.DialogCalls().back().items;
  auto data = [&](int i) { return std::string(items[i].Data, sizeof items[i].Data); };
  EXPECT_EQ(data(0), long511 + '\0');
  EXPECT_EQ(data(1), std::string(511, 'b') + '\0');
  EXPECT_EQ(data(3), std::string(512, '\0'));
  EXPECT_EQ(data(4), std::string(512, '\0'));
  EXPECT_EQ(items[2].Type, DI_TEXT);  // the neighbours untouched
  EXPECT_EQ(items[1].Type, DI_CHECKBOX);
}

}  // namespace
