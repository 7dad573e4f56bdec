// The stored CopySpaces setting in the host's settings store, and the
// settings dialog built with the host's dialog services.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/far3/module_fixture.h"
#include "tests/not_stored.h"

namespace {

using Calls = std::vector<std::string>;
using standin_far3::StoredValue;
using namespace far3;

// The values the tests expect the module to write: 0 as the default or for a cleared box, 1 for a
// checked one.
const StoredValue kZero{FST_QWORD, 0};
const StoredValue kOne{FST_QWORD, 1};

StoredValue Number(std::uint64_t number) { return {FST_QWORD, number}; }

// A value of a type other than the number the module asks for; the log still shows a QWORD read
// for it.
StoredValue Text(const char16_t* text) {
  StoredValue value{FST_STRING};
  value.string = text;
  return value;
}

// The bytes matter, not their look: "\1" is one byte of value 1, while "1" is the digit, byte
// 0x31. A literal passes through std::string's constructor, so a zero byte would end it early.
StoredValue Data(const std::string& bytes) {
  StoredValue value{FST_DATA};
  value.data = bytes;
  return value;
}

// The whole log of a start that finds a readable value: one read and no write, with the settings
// handle closed again.
const Calls kReadNumber{"SETTINGS CREATE", "GET CopySpaces QWORD", "SETTINGS FREE"};
// The default is written under the handle that served the read. The log is the same when the write
// itself fails, as a call is logged whatever its outcome.
const Calls kStoreDefault{"SETTINGS CREATE", "GET CopySpaces QWORD", "SET CopySpaces QWORD 0",
                          "SETTINGS FREE"};
// Compared before the cast to a settings command, so this value is not passed on to FailSettings.
constexpr int kNothingFails = -1;

// Prepares and checks the host's settings map directly, so that a result does not rest on the
// module's own reading or writing.
class SettingsTest : public Far3Test {
 protected:
  // Nothing stored and a stored 0 are different answers: a start that stores its default leaves 0,
  // one whose write fails leaves nothing.
  std::optional<StoredValue> Stored() {
    auto value = host_.Settings().find(u"CopySpaces");
    if (value == host_.Settings().end()) return std::nullopt;
    return value->second;
  }
  // The map is emptied first, so passing nothing leaves no value at all rather than the earlier
  // one.
  void Store(std::optional<StoredValue> value) {
    host_.Settings().clear();
    if (value) host_.Settings()[u"CopySpaces"] = *value;
  }
  // Starts with the number 1 stored, so that the flag is on.
  void StartOn() {
    StartWithCopySpaces(true);
    // A failed ASSERT leaves this helper only; the test that called it runs on.
    ASSERT_TRUE(Flag());
  }
  // Runs the dialog as the host does when the user picks the module's entry
  // in the plugin configuration menu: the user leaves the check box at
  // `checked` and closes the dialog with item `closedBy`.
  std::intptr_t RunDialog(bool checked, std::intptr_t closedBy) {
    // The runner takes the user's part while the module's dialog runs. Index 1 is the check box,
    // since the frame is item 0, and the returned number is the closing item: 3 for OK, 4 for
    // Cancel, -1 for Esc. Both arguments are captured by copy, so the runner may outlive this
    // call.
    host_.SetDialogRunner([=](const standin_far3::DialogCall&, auto& checks) {
      checks[1] = checked ? BSTATE_CHECKED : BSTATE_UNCHECKED;
      return closedBy;
    });
    // sizeof needs only the type, so the record can name itself in its own initialiser.
    const ConfigureInfo info{sizeof info, &kConfigMenuGuid, nullptr};
    return module_.ConfigureW(&info);
  }
};

// ---- Start-up reads the stored value -------------------------------------------------

struct StoredCase {
  const char* name;
  std::optional<StoredValue> stored;  // nothing: no value
  int failing;                        // a settings command that fails
  bool flag;
  // What the store holds after the start. It differs from the value before only where the module
  // put its default there.
  std::optional<StoredValue> after;
  Calls calls;
};

// GoogleTest finds this overload by argument lookup and prints a failing case by its name instead
// of its raw bytes.
void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

// Only a value that reads as exactly 1 turns the flag on. The huge number 0x100000001 has 1 in its
// low 32 bits, so a read cut to 32 bits would wrongly give on. The unreadable case begins with a
// stored 1, so that the 0 written over it can be seen.
const StoredCase kStored[] = {
    {"missing: 0 is stored", std::nullopt, kNothingFails, false, kZero, kStoreDefault},
    {"0", kZero, kNothingFails, false, kZero, kReadNumber},
    {"1", kOne, kNothingFails, true, kOne, kReadNumber},
    {"2 reads as off and stays", Number(2), kNothingFails, false, Number(2), kReadNumber},
    {"a huge number", Number(0x100000001ull), kNothingFails, false, Number(0x100000001ull),
     kReadNumber},
    // The host reads another type as SQLite converts it, and the value stays.
    {"the text 1 reads as the number 1", Text(u"1"), kNothingFails, true, Text(u"1"),
     kReadNumber},
    {"a text without digits reads as 0", Text(u"abc"), kNothingFails, false, Text(u"abc"),
     kReadNumber},
    {"the text 2 reads as 2", Text(u"2"), kNothingFails, false, Text(u"2"), kReadNumber},
    {"binary data without digits reads as 0", Data("\1"), kNothingFails, false, Data("\1"),
     kReadNumber},
    {"binary data of the digit 1 reads as 1", Data("1"), kNothingFails, true, Data("1"),
     kReadNumber},
    {"the service cannot be opened: nothing read or stored", std::nullopt, SCTL_CREATE, false,
     std::nullopt, {"SETTINGS CREATE"}},
    {"unreadable: 0 is stored in its place", kOne, SCTL_GET, false, kZero, kStoreDefault},
    {"storing the default fails", std::nullopt, SCTL_SET, false, std::nullopt, kStoreDefault},
};

class StoredTable : public SettingsTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredTable, StartUp) {
  const StoredCase& c = GetParam();
  Store(c.stored);
  // The failure is set up before the start, because the start is when the module opens, reads and
  // perhaps writes the store.
  if (c.failing != kNothingFails)
    host_.FailSettings(static_cast<FAR_SETTINGS_CONTROL_COMMANDS>(c.failing));
  const PluginStartupInfo info = host_.StartupInfo(module_.Path());
  module_.SetStartupInfoW(&info);
  EXPECT_EQ(host_.CallLog(), c.calls);
  EXPECT_EQ(Stored(), c.after);
  EXPECT_EQ(Flag(), c.flag);
  EXPECT_TRUE(host_.MessageCalls().empty()) << "a start tells nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredTable, testing::ValuesIn(kStored),
                         [](const testing::TestParamInfo<StoredCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, while the case names hold spaces and punctuation.
                           return TestName(info.param.name);
                         });

TEST_F(SettingsTest, StartingAgainWithoutAValueKeepsTheFlag) {
  StartOn();
  // The value vanishes while the flag is on. The second start stores the default 0 but leaves the
  // flag alone, so store and flag differ afterwards.
  Store(std::nullopt);
  Start();
  EXPECT_EQ(Stored(), kZero);
  EXPECT_TRUE(Flag());
}

TEST_F(SettingsTest, AShortStartupRecordLeavesTheModuleIdle) {
  Store(kOne);
  PluginStartupInfo info = host_.StartupInfo(module_.Path());
  // One byte below the smallest size the module accepts; the same record with exactly that size is
  // taken further down.
  info.StructSize = kStartupInfoUsedSize - 1;
  module_.SetStartupInfoW(&info);
  module_.SetStartupInfoW(nullptr);
  EXPECT_EQ(host_.CallLog(), Calls{});
  // The short record is offered again after the null one, and the module stays idle through both.
  module_.SetStartupInfoW(&info);
  Edit({u"x", u"    y"}, 1, 4);
  EXPECT_EQ(PressBackSpace(), 0);
  // The second press is the editor's as well, but adds no message: the two messages counted below
  // come from the first press and from ConfigureW.
  EXPECT_EQ(PressBackSpace(), 0);
  // The release too is the editor's: an idle module consumes nothing.
  EXPECT_EQ(Offer(standin_far3::KeyEvent(8, false, VK_BACK)), 0);
  EXPECT_EQ(module_.ConfigureW(nullptr), 0);
  EXPECT_EQ(host_.CallLog(), Calls{});
  // The user is told why: at the first BackSpace, and for the dialog.
  ASSERT_EQ(host_.MessageCalls().size(), 2u);
  EXPECT_EQ(host_.MessageCalls()[0].items.size(), 3u);

  // A record that ends with SettingsControl, from a host older than the
  // tail fields, is whole enough.
  info.StructSize = kStartupInfoUsedSize;
  module_.SetStartupInfoW(&info);
  // The 1 stored at the top is read only now, which also shows that the idle module did not
  // replace it with a default.
  EXPECT_TRUE(Flag());
  Edit({u"x", u"    y"}, 1, 4);
  EXPECT_EQ(PressBackSpace(), 1);
}

// ---- The dialog ------------------------------------------------------------------------

struct ItemExpectation {
  FARDIALOGITEMTYPES type;
  std::intptr_t x1, y1, x2, y2, selected;
  FARDIALOGITEMFLAGS flags;
  std::u16string data;
};

TEST_F(SettingsTest, TheDialogHasItsFiveItems) {
  host_.SetMessages({u"Title", u"&Check", u"OK", u"Cancel"});
  // The flag is on before the dialog opens, which is why the check box is expected to be checked.
  StartOn();
  RunDialog(true, -1);
  const standin_far3::DialogCall& call = host_.DialogCalls().back();
  EXPECT_TRUE(SameGuid(call.pluginId, kPluginGuid));
  EXPECT_TRUE(SameGuid(call.dialogId, kDialogGuid));
  EXPECT_EQ(call.x1, -1);
  EXPECT_EQ(call.y1, -1);
  // With -1 for the left and top edges the host centres the dialog, and these two are its width
  // and height. Of columns 0 to 49 the frame takes 3 to 46, leaving three free on each side; of
  // rows 0 to 6 it takes 1 to 5, leaving one above and one below.
  EXPECT_EQ(call.x2, 50);
  EXPECT_EQ(call.y2, 7);
  EXPECT_EQ(call.helpTopic, u"Settings");
  EXPECT_EQ(call.reserved, 0);
  EXPECT_EQ(call.flags, FDLG_NONE);
  EXPECT_TRUE(call.defaultProcedure);
  EXPECT_EQ(call.param, nullptr);

  // The order is part of the contract: an item's index is the number the host reports and the
  // module asks about, so the check box must stay 1 and OK must stay 3.
  const ItemExpectation expected[] = {
      {DI_DOUBLEBOX, 3, 1, 46, 5, 0, DIF_NONE, u"Title"},
      // A margin inside the frame, the buttons centred on their row.
      {DI_CHECKBOX, 5, 2, 44, 2, BSTATE_CHECKED, DIF_FOCUS, u"&Check"},
      {DI_TEXT, -1, 3, 0, 0, 0, DIF_SEPARATOR, u""},
      {DI_BUTTON, 0, 4, 0, 4, 0, DIF_CENTERGROUP | DIF_DEFAULTBUTTON, u"OK"},
      {DI_BUTTON, 0, 4, 0, 4, 0, DIF_CENTERGROUP, u"Cancel"},
  };
  // Stops the test here on a different count, as the loop below indexes five items.
  ASSERT_EQ(call.items.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    const FarDialogItem& item = call.items[i].item;
    EXPECT_EQ(item.Type, expected[i].type);
    EXPECT_EQ(item.X1, expected[i].x1);
    EXPECT_EQ(item.Y1, expected[i].y1);
    EXPECT_EQ(item.X2, expected[i].x2);
    EXPECT_EQ(item.Y2, expected[i].y2);
    EXPECT_EQ(item.Selected, expected[i].selected);
    EXPECT_EQ(item.Flags, expected[i].flags);
    EXPECT_EQ(call.items[i].data, expected[i].data);
    // Fields the dialog has no use for must be zero too: a leftover value in History or Mask would
    // reach the host as a pointer.
    EXPECT_EQ(item.History, nullptr);
    EXPECT_EQ(item.Mask, nullptr);
    EXPECT_EQ(item.MaxLength, 0u);
    EXPECT_EQ(item.UserData, 0);
    EXPECT_EQ(item.Reserved[0], 0);
    EXPECT_EQ(item.Reserved[1], 0);
  }
}

// No messages are set here, so each text lookup comes back without one, and the dialog must still
// open.
TEST_F(SettingsTest, MissingMessagesGiveItemsWithoutText) {
  StartOn();
  RunDialog(true, -1);
  for (const standin_far3::DialogItemCopy& item : host_.DialogCalls().back().items)
    EXPECT_EQ(item.data, u"");
}

struct FlowCase {
  const char* name;
  bool startOn;
  bool checked;            // the box as the user leaves it
  std::intptr_t closedBy;  // -1: Esc
  int failing;             // a settings command that fails
  // What ConfigureW returns: 1 once OK is chosen, even if the value could not be stored, and 0
  // otherwise.
  std::intptr_t result;
  bool flag;
  std::optional<StoredValue> after;
  Calls calls;
};

void PrintTo(const FlowCase& c, std::ostream* out) { *out << c.name; }

// The box is read after the run but before the dialog is freed, since its state goes with the
// dialog. The store is opened last; if that fails, this is the whole log.
const Calls kAccepted{"DIALOG INIT", "DIALOG RUN", "DM_GETCHECK 1", "DIALOG FREE",
                      "SETTINGS CREATE"};
// A dialog left without OK is freed without asking for the box, and the store is not opened.
const Calls kLeft{"DIALOG INIT", "DIALOG RUN", "DIALOG FREE"};

// Takes the calls by value, so the shared kAccepted stays as it is for the other cases.
Calls Then(Calls calls, std::initializer_list<std::string> more) {
  calls.insert(calls.end(), more);
  return calls;
}

// An accepted value is written only where it differs from the stored one.
const FlowCase kFlows[] = {
    {"accepted after checking the box", false, true, 3, kNothingFails, 1, true, kOne,
     Then(kAccepted, {"GET CopySpaces QWORD", "SET CopySpaces QWORD 1", "SETTINGS FREE"})},
    {"accepted after clearing the box", true, false, 3, kNothingFails, 1, false, kZero,
     Then(kAccepted, {"GET CopySpaces QWORD", "SET CopySpaces QWORD 0", "SETTINGS FREE"})},
    {"accepted untouched writes nothing", true, true, 3, kNothingFails, 1, true, kOne,
     Then(kAccepted, {"GET CopySpaces QWORD", "SETTINGS FREE"})},
    {"accepted while the value cannot be read stores it", true, true, 3, SCTL_GET, 1, true, kOne,
     Then(kAccepted, {"GET CopySpaces QWORD", "SET CopySpaces QWORD 1", "SETTINGS FREE"})},
    {"cancelled after checking the box", false, true, 4, kNothingFails, 0, false, kZero, kLeft},
    {"left with Esc", true, false, -1, kNothingFails, 0, true, kOne, kLeft},
    {"closed by the check box", false, true, 1, kNothingFails, 0, false, kZero, kLeft},
    // A setting that cannot be stored holds until the host exits, and the
    // stored value stays as it was.
    {"accepted while the store cannot be opened", false, true, 3, SCTL_CREATE, 1, true, kZero,
     kAccepted},
    {"accepted while storing fails", false, true, 3, SCTL_SET, 1, true, kZero,
     Then(kAccepted, {"GET CopySpaces QWORD", "SET CopySpaces QWORD 1", "SETTINGS FREE"})},
};

class FlowTable : public SettingsTest, public testing::WithParamInterface<FlowCase> {};

TEST_P(FlowTable, Configure) {
  const FlowCase& c = GetParam();
  StartWithCopySpaces(c.startOn);
  // Set only after the start, whose own read of the setting would otherwise meet the failure.
  if (c.failing != kNothingFails)
    host_.FailSettings(static_cast<FAR_SETTINGS_CONTROL_COMMANDS>(c.failing));
  EXPECT_EQ(RunDialog(c.checked, c.closedBy), c.result);
  EXPECT_EQ(host_.CallLog(), c.calls);
  EXPECT_EQ(Stored(), c.after);
  EXPECT_EQ(Flag(), c.flag);
  // Only what was accepted and not stored is told.
  const bool told = c.result == 1 && c.failing != kNothingFails && c.failing != SCTL_GET;
  // A failed read is not told, because the module then writes the accepted value without
  // comparing, and nothing is lost.
  EXPECT_EQ(host_.MessageCalls().size(), told ? 1u : 0u);
}

// The user is told why, in the host's language, by the host's message
// service under the module's own message id; the next BackSpace follows the
// new value.
TEST_F(SettingsTest, ASettingThatCannotBeStoredIsToldAndHolds) {
  const struct {
    FAR_SETTINGS_CONTROL_COMMANDS failing;
    not_stored::Reason reason;
  } cases[] = {{SCTL_CREATE, not_stored::Reason::NotOpened},
               {SCTL_SET, not_stored::Reason::NotWritten}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    // A host for each case keeps its failure, messages and message ids apart from the other's.
    // From SetStartupInfoW on, the module works with this host, so the key press below has to stay
    // inside the loop.
    standin_far3::Host host(editor_, global_.Guid);
    ASSERT_TRUE(host.LoadMessages(module_.Folder() + "/DentaroEng.lng"));
    // A stored 0 makes the checked box a real change; an accepted value equal to the stored one
    // would not be written and SCTL_SET could not fail.
    host.Settings()[u"CopySpaces"] = kZero;
    const PluginStartupInfo info = host.StartupInfo(module_.Path());
    module_.SetStartupInfoW(&info);
    host.FailSettings(c.failing);
    host.SetDialogRunner([](const standin_far3::DialogCall&, auto& checks) {
      checks[1] = BSTATE_CHECKED;
      return 3;
    });
    // A null record opens the dialog as well, and the answer is 1 although the value was not
    // stored.
    EXPECT_EQ(module_.ConfigureW(nullptr), 1);
    not_stored::ExpectToldOnce(host.MessageCalls(), c.reason, "", "", standin_far3::ToUtf8);
    ASSERT_EQ(host.MessageIds().size(), 1u);
    EXPECT_TRUE(SameGuid(host.MessageIds()[0], kWarningGuid));
    EXPECT_EQ(host.Settings()[u"CopySpaces"], kZero);
    // Eight spaces below a line indented by four: with the flag on, BackSpace leaves four spaces,
    // and with it off an empty line. The text therefore shows which value the module follows.
    Edit({u"    text", u"        "}, 1, 8);
    EXPECT_EQ(PressBackSpace(), 1);
    EXPECT_EQ(editor_.lines[1].text, u"    ");
    // The test made this host itself, so it also checks it for open handles and recorded problems.
    host.CheckHandlesClosed();
    EXPECT_EQ(host.Problems(), std::vector<std::string>{});
  }
}

// The warning names the settings database by its path in the host's
// profile (FARPROFILE, which the host sets), in the user's language.
TEST_F(SettingsTest, TheWarningNamesTheSettingsDatabase) {
  const char* profile = "Z:\\profile";
#ifdef _WIN32
  SetEnvironmentVariableA("FARPROFILE", profile);
#else
  // The last argument replaces a value already set. The expected path keeps its backslashes here
  // as well.
  setenv("FARPROFILE", profile, 1);
#endif
  for (const language_texts::Language& language : language_texts::kLanguages) {
    SCOPED_TRACE(language.file);
    standin_far3::Host host(editor_, global_.Guid);
    ASSERT_TRUE(host.LoadMessages(module_.Folder() + "/" + language.file));
    host.Settings()[u"CopySpaces"] = kZero;
    const PluginStartupInfo info = host.StartupInfo(module_.Path());
    module_.SetStartupInfoW(&info);
    host.FailSettings(SCTL_SET);
    host.SetDialogRunner([](const standin_far3::DialogCall&, auto& checks) {
      checks[1] = BSTATE_CHECKED;
      return 3;
    });
    EXPECT_EQ(module_.ConfigureW(nullptr), 1);
    // Here the path must be named and the wording must match the language file just loaded, for
    // each language in turn.
    not_stored::ExpectToldOnce(host.MessageCalls(), not_stored::Reason::NotWritten,
                               std::string(profile) +
                                   "\\PluginsData\\68A2A583-339F-4C25-A6A6-716739A10C6A.db",
                               "", standin_far3::ToUtf8, *language.messages);
    host.CheckHandlesClosed();
  }
#ifdef _WIN32
  // The variable belongs to the whole process, so it is removed for the tests that run after this
  // one.
  SetEnvironmentVariableA("FARPROFILE", nullptr);
#else
  unsetenv("FARPROFILE");
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, FlowTable, testing::ValuesIn(kFlows),
                         [](const testing::TestParamInfo<FlowCase>& info) {
                           return TestName(info.param.name);
                         });

TEST_F(SettingsTest, TheNextBackSpaceFollowsTheAcceptedSetting) {
  StartWithCopySpaces(false);
  // The same text is used before and after the dialog: with the flag off the eight spaces go
  // entirely, with it on four remain.
  Edit({u"    text", u"        "}, 1, 8);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[1].text, u"");
  // No restart follows, so the module has to apply the accepted value to its running state as well
  // as store it.
  EXPECT_EQ(RunDialog(true, 3), 1);
  Edit({u"    text", u"        "}, 1, 8);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[1].text, u"    ");
}

// The editor's F11 menu entry opens the same dialog, which stores and
// applies what is accepted; no panel comes of it.
TEST_F(SettingsTest, TheEditorMenuEntryOpensTheSettings) {
  StartWithCopySpaces(false);
  host_.SetDialogRunner([](const standin_far3::DialogCall& call, auto& checks) {
    EXPECT_TRUE(SameGuid(call.dialogId, kDialogGuid));
    checks[1] = BSTATE_CHECKED;
    return 3;
  });
  // OpenW is held as a pointer, and calling it when null would crash the test program instead of
  // failing the test.
  ASSERT_NE(module_.OpenW, nullptr);
  const OpenInfo open{sizeof open, OPEN_EDITOR, &kEditorMenuGuid, 0, nullptr};
  EXPECT_EQ(module_.OpenW(&open), nullptr);
  EXPECT_EQ(module_.OpenW(nullptr), nullptr);
  EXPECT_EQ(Stored(), kOne);
  Edit({u"    text", u"        "}, 1, 8);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.lines[1].text, u"    ");
}

TEST_F(SettingsTest, ADialogThatCannotBeMadeChangesNothing) {
  StartWithCopySpaces(false);
  host_.FailDialogInit(true);
  // The log ends at DIALOG INIT: without a dialog there is nothing to run or free, and the answer
  // is 0 as for a cancelled one.
  EXPECT_EQ(RunDialog(true, 3), 0);
  EXPECT_EQ(host_.CallLog(), Calls{"DIALOG INIT"});
  EXPECT_EQ(Stored(), kZero);

  // Nor one the host offers no services for.
  PluginStartupInfo info = host_.StartupInfo(module_.Path());
  // Without a default dialog procedure the module gives up earlier still, before it asks the host
  // for a dialog.
  info.DefDlgProc = nullptr;
  module_.SetStartupInfoW(&info);
  // Drops what the start just logged, so the empty log expected below speaks for the dialog alone.
  host_.ClearCallLog();
  EXPECT_EQ(RunDialog(true, 3), 0);
  EXPECT_EQ(host_.CallLog(), Calls{});
}

}  // namespace
