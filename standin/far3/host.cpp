/*
 * Plays the host in memory: hands a module a startup record of service pointers and answers the
 * calls made through them. Apart from the default dialog procedure, these static services find the
 * newest live Host through liveHosts and work on its editor, messages, settings and dialogs.
 * Misuse is noted in problems_, in many places without failing the call, so a test can run on and
 * read the notes afterwards. Settings and dialogs follow create, use, free, with handles drawn
 * from one shared counter. The text helpers at the end convert between the UTF-16 of the interface
 * and the UTF-8 of logs and stored values.
 */
#include "standin/far3/host.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "standin/common/call_log.h"
#include "standin/common/columns.h"
#include "standin/common/language_file.h"
#include "standin/common/unicode_text.h"

namespace standin_far3 {

using namespace far3;

namespace {

// The service pointers carry no context, so they reach the active host
// through this list of the hosts alive, oldest first: the last is active.
std::vector<Host*> liveHosts;

std::string Number(std::intptr_t value) { return std::to_string(value); }

// A handle is a counter value in pointer form, not an address to follow; FromHandle turns it back
// into the integer that keys the maps.
HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

const char* TypeName(FARSETTINGSTYPES type) {
  switch (type) {
    case FST_QWORD: return "QWORD";
    case FST_STRING: return "STRING";
    case FST_DATA: return "DATA";
    default: return "OTHER";
  }
}

// The line ends the host knows by their text.
bool IsLineEnd(const Char* end) {
  // Copying into a Text makes the comparisons go by content instead of by address. `end` must not
  // be null; SetLine tests for that first.
  const Text text = end;
  return text == u"\r\n" || text == u"\n" || text == u"\r" || text == u"\r\r\n";
}

// SQLite's integer of a text: blanks skipped, a sign, then the decimal
// digits up to the first other character; 0 without digits, the nearest
// 64-bit extreme beyond them.
std::int64_t IntegerOf(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Unsigned, so that 2^63, the magnitude of INT64_MIN, still fits.
  std::uint64_t magnitude = 0;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : INT64_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = text[i] - '0';
    // Tested before multiplying, so the product cannot wrap. With the positive limit
    // 9223372036854775807 and magnitude 922337203685477580, a next digit 7 passes and gives the
    // limit exactly, while 8 makes the right side 922337203685477579 and returns INT64_MAX.
    if (magnitude > (limit - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    magnitude = magnitude * 10 + digit;
  }
  // Negation is done in unsigned arithmetic, where it is defined even for 2^63; the cast then
  // gives INT64_MIN.
  return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

// Converts by way of bytes: the stored value is first written out as text or raw data, then parsed
// as the wanted type. A string "12abc" read as a number gives 12, and the number 2^64-1 read as a
// string gives "-1", since it is taken as signed.
StoredValue ReadAs(const StoredValue& value, FARSETTINGSTYPES type) {
  // Returning early also keeps a string exact: a trip through UTF-8 would turn a lone surrogate
  // into U+FFFD.
  if (value.type == type) return value;
  // The store keeps a number as a 64-bit signed integer, a text as UTF-8.
  const std::string bytes = value.type == FST_QWORD
                                ? std::to_string(static_cast<std::int64_t>(value.number))
                            : value.type == FST_STRING ? ToUtf8(value.string)
                                                       : value.data;
  StoredValue read{type};
  if (type == FST_QWORD) read.number = static_cast<std::uint64_t>(IntegerOf(bytes));
  else if (type == FST_STRING) read.string = FromUtf8(bytes);
  else read.data = bytes;
  return read;
}

// ---- The editor -----------------------------------------------------------------

Editor Editor::Of(std::vector<Text> texts, std::intptr_t line, std::intptr_t position,
                  int tabSize) {
  Editor editor;
  // Must be read before the move below, after which the size of `texts` can no longer be relied
  // on.
  const bool several = texts.size() > 1;
  editor.Hold(std::move(texts), line, position, tabSize);
  // A single line has no line end for the document to take over, so the CR LF default stays for
  // it.
  if (several) editor.defaultEnd = u"\n";
  return editor;
}

// `line` is used as an index without a check, so it must name an existing line; PositionOf, the
// reverse conversion, needs the same.
int Editor::ColumnOf(std::intptr_t line, std::intptr_t position) const {
  const Text& text = lines[line].text;
  return standin::ColumnOf(text.data(), static_cast<int>(text.size()),
                           static_cast<int>(position), tabSize);
}

int Editor::PositionOf(std::intptr_t line, std::intptr_t column) const {
  const Text& text = lines[line].text;
  return standin::PositionOf(text.data(), static_cast<int>(text.size()),
                             static_cast<int>(column), tabSize);
}

// ---- The host -------------------------------------------------------------------

Host::Host(Editor& editor, const GUID& pluginId) : editor_(editor), pluginId_(pluginId) {
  liveHosts.push_back(this);
}

// Removes this host wherever it stands in the list, so an older host can go first without changing
// which one is active.
Host::~Host() { liveHosts.erase(std::find(liveHosts.begin(), liveHosts.end(), this)); }

// At least one host must be alive: back() of an empty list is undefined.
Host& Host::Active() { return *liveHosts.back(); }

// Build 3000 gets records cut off before Instance, build 5000 the full declared ones, and build
// 5553 the same with a startup record one pointer longer.
RecordSizes RecordSizesOfBuild(int build) {
  // The offset of Instance equals the size of a record that ends just before it.
  if (build < 3596)
    return {offsetof(GlobalInfo, Instance), offsetof(PluginInfo, Instance),
            offsetof(PluginStartupInfo, Instance), offsetof(ProcessEditorInputInfo, Instance),
            offsetof(ConfigureInfo, Instance)};
  const std::size_t freeScreen = build < 5553 ? 0 : sizeof(void*);
  return {sizeof(GlobalInfo), sizeof(PluginInfo), sizeof(PluginStartupInfo) + freeScreen,
          sizeof(ProcessEditorInputInfo), sizeof(ConfigureInfo)};
}

PluginStartupInfo Host::StartupInfo(const Text& modulePath) {
  PluginStartupInfo info;
  // Zeroing leaves every service that is not set below as a null pointer.
  std::memset(&info, 0, sizeof info);
  info.StructSize = sizeof info;
  // One copy of each name, as long as the host lives.
  auto kept = std::find(moduleNames_.begin(), moduleNames_.end(), modulePath);
  // moduleNames_ is a std::list, so adding a name moves none of the others and the ModuleName
  // pointers in earlier records stay valid. A vector could relocate the strings.
  if (kept == moduleNames_.end()) kept = moduleNames_.insert(kept, modulePath);
  info.ModuleName = kept->c_str();
  info.GetMsg = &GetMsgService;
  info.Message = &MessageService;
  info.EditorControl = &EditorControlService;
  info.DialogInit = &DialogInitService;
  info.DialogRun = &DialogRunService;
  info.DialogFree = &DialogFreeService;
  info.SendDlgMessage = &SendDlgMessageService;
  info.DefDlgProc = &DefDlgProcService;
  info.SettingsControl = &SettingsControlService;
  return info;
}

// Adds at most one problem for settings and one for dialogs, however many handles are open. It
// closes nothing, so a second call reports them again.
void Host::CheckHandlesClosed() {
  if (!openSettings_.empty()) problems_.push_back("settings handle not freed");
  if (!openDialogs_.empty()) problems_.push_back("dialog not freed");
}

void Host::RefuseCommand(EDITOR_CONTROL_COMMANDS command, int after) {
  refusals_.Add(command, after);
}

void Host::OverrideInfo(std::intptr_t curLine, std::intptr_t curPos,
                         std::intptr_t curTabPos) {
  infoOverride_ = standin::CursorOverride{curLine, curPos, curTabPos};
}

void Host::OverrideString(std::intptr_t line, std::intptr_t length, const Char* text,
                           const Char* end) {
  // The pointers are kept, not the characters, so the caller's text and end must live as long as
  // the override can be served.
  stringOverrides_.push_back({line, length, text, end});
}

bool Host::LoadMessages(const std::string& languageFile) {
  std::optional<std::string> bytes = standin::ReadFileBytes(languageFile);
  if (!bytes) return false;
  std::optional<std::string> text = standin::WithoutUtf8Bom(*bytes);
  if (!text) return false;
  std::optional<standin::LanguageFile> file = standin::ParseLanguageFile(*text);
  if (!file) return false;
  // Reached once reading, BOM check and parsing have all succeeded, so a failed load leaves the
  // earlier messages in place. Clearing ends the life of pointers that GetMsg returned before.
  messages_.clear();
  for (const std::string& message : file->messages) messages_.push_back(FromUtf8(message));
  return true;
}

bool Host::Refused(int command) { return refusals_.Refused(command); }

// -1 has two meanings here: as an argument it names the cursor's line, as a result it means no
// such line. With three lines, 2 gives 2, while 3 and -2 give -1. The cursor's line goes through
// the same range check.
std::intptr_t Host::LineNumber(std::intptr_t stringNumber) const {
  const std::intptr_t line = stringNumber == -1 ? editor_.cursorLine : stringNumber;
  return line >= 0 && line < static_cast<std::intptr_t>(editor_.lines.size()) ? line : -1;
}

// Notes the mismatch and returns nothing, so the caller goes on using the record; CheckPluginId
// works the same way.
void Host::CheckSize(const char* record, std::size_t stated, std::size_t size) {
  if (stated != size)
    problems_.push_back(std::string(record) + " with StructSize " + std::to_string(stated));
}

void Host::CheckPluginId(const char* service, const GUID* id) {
  if (id == nullptr || std::memcmp(id, &pluginId_, sizeof pluginId_) != 0)
    problems_.push_back(std::string(service) + " with another plugin id");
}

// ---- EditorControl ------------------------------------------------------------------

[[gnu::flatten]]
std::intptr_t Host::EditorControl(std::intptr_t editorId, EDITOR_CONTROL_COMMANDS command,
                                   void* param) {
  // A wrong editor id is noted, but the command is still carried out on the one editor there is.
  if (editorId != CURRENT_EDITOR) problems_.push_back("editor id " + Number(editorId));
  return Commands::Serve(*this, command, param);
}

std::string Host::Shown(const Text& text) { return Escape(text); }

void Host::ClearInfo(EditorInfo& info) const {
  // Saved because the fill below overwrites it; the module's stated size has to survive.
  const std::size_t size = info.StructSize;
  // A field that neither this method nor the command sets afterwards shows up as 0x5A bytes
  // instead of a believable zero.
  std::memset(&info, 0x5A, sizeof info);  // every field is written
  info.StructSize = size;
  info.TopScreenLine = 0;
  info.LeftPos = 0;
  info.Overtype = 0;
  info.BlockStartLine = 0;
  info.Options = (editor_.cursorBeyondEnd ? EOPT_CURSORBEYONDEOL : 0) |
                 (editor_.delRemovesBlocks ? EOPT_DELREMOVESBLOCKS : 0);
  info.BookmarkCount = 10;
  info.SessionBookmarkCount = 0;
  info.CurState = editor_.locked ? ECSTATE_LOCKED : 0;
}

void Host::HandOut(EditorGetString& get, const Line& line) {
  // Overwrites at unchanged length, so the buffers stay where they are: a module still holding an
  // old pointer to "ab" reads "##" and not freed memory. Entries are not removed from handedOut_
  // here, which is what keeps those pointers readable.
  for (auto& old : handedOut_) old->assign(old->size(), u'#');
  get.StringLength = static_cast<std::intptr_t>(line.text.size());
  get.StringText = line.text.c_str();
  get.StringEOL = line.end.c_str();
  // Without scrambling the pointers lead straight into the editor's line and hold until that line
  // is changed.
  if (!scramble_) return;
  handedOut_.push_back(std::make_unique<Text>(line.text));
  get.StringText = handedOut_.back()->c_str();
  handedOut_.push_back(std::make_unique<Text>(line.end));
  get.StringEOL = handedOut_.back()->c_str();
}

void Host::CheckSetText(const EditorSetString& set) {
  // Reads the unit just past the stated length, so the module's buffer must reach that far.
  if (set.StringText[set.StringLength] != u'\0')
    problems_.push_back("SETSTRING text without a NUL after it");
}

void Host::SetLine(Line& line, Text text, const Char* end) const {
  line.text = std::move(text);
  // The text is replaced in any case, the end is not: a line ending in "\n" that is set with
  // "\r\n" keeps "\n".
  if (!line.end.empty()) return;
  if (end == nullptr) line.end = editor_.defaultEnd;
  else if (IsLineEnd(end)) line.end = end;
}

std::intptr_t FAR3API Host::EditorControlService(std::intptr_t editorId,
                                                  EDITOR_CONTROL_COMMANDS command,
                                                  std::intptr_t param1,
                                                  void* param2) noexcept {
  Host& host = Active();
  // Param1 is noted when it is not 0 and otherwise ignored; the command's record travels in
  // Param2.
  if (param1 != 0) host.problems_.push_back("EditorControl with Param1 " + Number(param1));
  return host.EditorControl(editorId, command, param2);
}

// ---- GetMsg ---------------------------------------------------------------------------

const Char* FAR3API Host::GetMsgService(const GUID* pluginId,
                                         std::intptr_t messageNumber) noexcept {
  Host& host = Active();
  host.CheckPluginId("GetMsg", pluginId);
  // The comparison is made in signed numbers, so a negative message number is caught before it is
  // used as an index. The pointer returned below points into messages_ and lasts until the
  // messages are replaced.
  if (messageNumber < 0 || messageNumber >= static_cast<std::intptr_t>(host.messages_.size()))
    return nullptr;
  return host.messages_[messageNumber].c_str();
}

// ---- Message ---------------------------------------------------------------------------

std::intptr_t FAR3API Host::MessageService(const GUID* pluginId, const GUID* id,
                                            FARMESSAGEFLAGS flags, const Char* helpTopic,
                                            const Char* const* items, std::size_t count,
                                            std::intptr_t buttons) noexcept {
  Host& host = Active();
  host.CheckPluginId("Message", pluginId);
  // A null id is recorded as an all-zero GUID, so that messageIds_ and messageCalls_ grow together
  // and the same index means the same call.
  host.messageIds_.push_back(id != nullptr ? *id : GUID{});
  host.messageCalls_.push_back(standin::CopyMessage<Text>(
      flags, helpTopic, items, static_cast<long long>(count), buttons));
  return -1;
}

// ---- SettingsControl ----------------------------------------------------------------

std::intptr_t Host::SettingsControl(HANDLE handle, FAR_SETTINGS_CONTROL_COMMANDS command,
                                     std::intptr_t param1, void* param) {
  // Looked up here but acted on later, so a call that is made to fail is still logged and checked.
  // SCTL_FREE does not consult it.
  const bool fails = failingSettings_.count(command) != 0;
  // Handled ahead of the open-handle test, because a create call has no settings handle yet.
  if (command == SCTL_CREATE) {
    Log([] { return std::string("SETTINGS CREATE"); });
    FarSettingsCreate& create = *static_cast<FarSettingsCreate*>(param);
    CheckSize("FarSettingsCreate", create.StructSize, sizeof create);
    CheckPluginId("SCTL_CREATE", &create.Guid);
    if (handle != INVALID_HANDLE_VALUE) problems_.push_back("SCTL_CREATE on a handle");
    if (param1 != PSL_ROAMING && param1 != PSL_LOCAL)
      problems_.push_back("SCTL_CREATE with location " + Number(param1));
    if (fails) return 0;
    // Dialogs draw from the same counter, so the two kinds never share a number: if the settings
    // get 0x100, a dialog opened next gets 0x101. Passing one kind where the other belongs is
    // therefore noticed.
    create.Handle = AsHandle(nextHandle_);
    openSettings_.insert(nextHandle_++);
    return 1;
  }
  // Catches handles that were never given out as well as those already freed, since SCTL_FREE
  // removes them from the set.
  if (openSettings_.count(FromHandle(handle)) == 0) {
    problems_.push_back("settings command " + Number(command) + " on a handle not open");
    return 0;
  }
  switch (command) {
    case SCTL_FREE:
      Log([] { return std::string("SETTINGS FREE"); });
      openSettings_.erase(FromHandle(handle));
      // Destroys the copies SCTL_GET handed out, so string and data pointers obtained through this
      // handle end here.
      readValues_.erase(FromHandle(handle));
      return 1;
    case SCTL_GET:
    case SCTL_SET: {
      FarSettingsItem& item = *static_cast<FarSettingsItem*>(param);
      CheckSize("FarSettingsItem", item.StructSize, sizeof item);
      if (item.Root != FSSF_ROOT) problems_.push_back("settings key other than the root");
      const Text name = item.Name != nullptr ? item.Name : u"<null>";
      if (command == SCTL_GET) {
        Log([&] { return "GET " + Escape(name) + " " + TypeName(item.Type); });
        auto stored = settings_.find(name);
        if (fails || stored == settings_.end()) return 0;
        // Must come before ReadAs, which would treat any type other than a number or a string as
        // data.
        if (item.Type != FST_QWORD && item.Type != FST_STRING && item.Type != FST_DATA)
          return 0;
        // A value of another type is read as SQLite converts it.
        const StoredValue& read =
            readValues_[FromHandle(handle)].emplace_back(ReadAs(stored->second, item.Type));
        // String and data pointers lead into the copy in readValues_, not into the store. Because
        // that is a list, later reads do not move it, and a later SCTL_SET of the same name does
        // not alter it.
        switch (item.Type) {
          case FST_QWORD: item.Number = read.number; break;
          case FST_STRING: item.String = read.string.c_str(); break;
          default:
            item.Data.Size = read.data.size();
            item.Data.Data = read.data.data();
            break;
        }
        return 1;
      }
      Log([&] {
        return "SET " + Escape(name) + " " + TypeName(item.Type) +
               (item.Type == FST_QWORD ? " " + std::to_string(item.Number) : "");
      });
      if (fails) return 0;
      // Numbers and strings are stored; an item of any other type, FST_DATA included, is logged
      // and answered with 0.
      StoredValue value{item.Type};
      if (item.Type == FST_QWORD) value.number = item.Number;
      else if (item.Type == FST_STRING) value.string = item.String;
      else return 0;
      // Replaces type and value together, so a number set over a text makes the stored value a
      // number.
      settings_[name] = value;
      return 1;
    }
    default:
      Log([&] { return "SETTINGS " + Number(command); });
      problems_.push_back("unknown settings command " + Number(command));
      return 0;
  }
}

std::intptr_t FAR3API Host::SettingsControlService(HANDLE handle,
                                                    FAR_SETTINGS_CONTROL_COMMANDS command,
                                                    std::intptr_t param1,
                                                    void* param2) noexcept {
  return Active().SettingsControl(handle, command, param1, param2);
}

// ---- The dialog services -------------------------------------------------------------

HANDLE FAR3API Host::DialogInitService(const GUID* pluginId, const GUID* id,
                                        std::intptr_t x1, std::intptr_t y1,
                                        std::intptr_t x2, std::intptr_t y2,
                                        const Char* helpTopic,
                                        const FarDialogItem* items, std::size_t count,
                                        std::intptr_t reserved, FARDIALOGFLAGS flags,
                                        FARWINDOWPROC procedure, void* param) noexcept {
  Host& host = Active();
  host.Log([] { return std::string("DIALOG INIT"); });
  host.CheckPluginId("DialogInit", pluginId);
  DialogCall call{*pluginId, id != nullptr ? *id : GUID{}, x1, y1, x2, y2,
                  helpTopic != nullptr ? helpTopic : u"<null>", {}, reserved, flags,
                  procedure == &DefDlgProcService, param};
  // The index of the slot this call takes when it is pushed below, so it must be read before that.
  // An index also stays right when dialogCalls_ grows and moves its elements, which a pointer
  // would not.
  OpenDialog open{host.dialogCalls_.size(), {}};
  for (std::size_t i = 0; i < count; ++i) {
    call.items.push_back({items[i], items[i].Data != nullptr ? items[i].Data : u"<null>"});
    // The state a check box starts with is what DM_GETCHECK answers if the dialog runner leaves it
    // alone.
    if (items[i].Type == DI_CHECKBOX)
      open.checks[static_cast<std::intptr_t>(i)] = items[i].Selected;
  }
  host.dialogCalls_.push_back(std::move(call));
  // Comes after the call is recorded, so DialogCalls() shows a refused dialog too, though no
  // handle is opened for it.
  if (host.failDialogInit_) return INVALID_HANDLE_VALUE;
  const std::intptr_t handle = host.nextHandle_++;
  host.openDialogs_[handle] = std::move(open);
  return AsHandle(handle);
}

std::intptr_t FAR3API Host::DialogRunService(HANDLE dialog) noexcept {
  Host& host = Active();
  host.Log([] { return std::string("DIALOG RUN"); });
  auto open = host.openDialogs_.find(FromHandle(dialog));
  if (open == host.openDialogs_.end()) {
    host.problems_.push_back("DialogRun on a dialog not open");
    return -1;
  }
  // With no runner set, the dialog behaves as if closed with Esc.
  if (!host.dialogRunner_) return -1;
  // The runner receives the check states by reference, so its changes remain for the module to
  // query with DM_GETCHECK until the dialog is freed.
  return host.dialogRunner_(host.dialogCalls_[open->second.call], open->second.checks);
}

void FAR3API Host::DialogFreeService(HANDLE dialog) noexcept {
  Host& host = Active();
  host.Log([] { return std::string("DIALOG FREE"); });
  // erase returns 0 when the handle was never opened or has been freed already. The entry in
  // dialogCalls_ remains either way.
  if (host.openDialogs_.erase(FromHandle(dialog)) == 0)
    host.problems_.push_back("DialogFree on a dialog not open");
}

std::intptr_t FAR3API Host::SendDlgMessageService(HANDLE dialog, std::intptr_t message,
                                                   std::intptr_t param1,
                                                   void* param2) noexcept {
  Host& host = Active();
  host.Log([&] {
    return (message == DM_GETCHECK ? std::string("DM_GETCHECK ")
                                   : "MESSAGE " + Number(message) + " ") + Number(param1);
  });
  auto open = host.openDialogs_.find(FromHandle(dialog));
  if (open == host.openDialogs_.end()) {
    host.problems_.push_back("SendDlgMessage to a dialog not open");
    return 0;
  }
  // Reading a check box is the one message served, and it must come with a null second parameter;
  // anything else is noted and answered with 0.
  if (message != DM_GETCHECK || param2 != nullptr) {
    host.problems_.push_back("dialog message " + Number(message) + " not expected");
    return 0;
  }
  auto check = open->second.checks.find(param1);
  if (check == open->second.checks.end()) {
    host.problems_.push_back("DM_GETCHECK of item " + Number(param1) + ", not a check box");
    return 0;
  }
  return check->second;
}

// DialogInitService compares a dialog's procedure with this function's address to fill in
// DialogCall::defaultProcedure.
std::intptr_t FAR3API Host::DefDlgProcService(HANDLE, std::intptr_t, std::intptr_t,
                                               void*) noexcept {
  return 0;
}

// ---- Helpers ---------------------------------------------------------------------------

ProcessEditorInputInfo KeyEvent(Char character, bool keyDown, WORD virtualKey,
                                DWORD controlKeyState, WORD repeatCount) {
  return KeyEvent(character, keyDown, virtualKey, controlKeyState, repeatCount, KEY_EVENT);
}

ProcessEditorInputInfo KeyEvent(Char character, bool keyDown, WORD virtualKey,
                                DWORD controlKeyState, WORD repeatCount, WORD eventType) {
  ProcessEditorInputInfo info;
  // Whatever is not set below is zero, so a test gets the same record each time.
  std::memset(&info, 0, sizeof info);
  info.StructSize = sizeof info;
  info.Rec.EventType = eventType;
  // The key fields are filled for any `eventType`, so an event of another type carries them in the
  // same union.
  KEY_EVENT_RECORD& key = info.Rec.Event.KeyEvent;
  key.bKeyDown = keyDown ? 1 : 0;
  key.wRepeatCount = repeatCount;
  key.wVirtualKeyCode = virtualKey;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = controlKeyState;
  return info;
}

std::string Escape(const Text& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (Char unit : text) {
    const unsigned code = unit;
    if (standin::AppendShownPlainly(shown, code)) continue;
    shown += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(code >> shift) & 15];
  }
  return shown;
}

// Decodes one sequence per round and gives up on the first bad one, returning the marker text in
// place of everything decoded so far.
Text FromUtf8(const std::string& bytes) {
  Text text;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char lead = bytes[i];
    // Length 0 marks a byte that cannot start a sequence: continuation bytes, 0xc0 and 0xc1, which
    // could only begin overlong forms, and 0xf5 upwards, which lie beyond U+10FFFF.
    const int length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2
                     : lead >= 0xe0 && lead < 0xf0 ? 3 : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
    // The second test catches a sequence cut off by the end of the input, before the loop below
    // reads its bytes.
    if (length == 0 || i + length > bytes.size()) return u"<not UTF-8>";
    // The shift leaves the lead byte's payload bits: 0x1f for two bytes, 0x0f for three, 0x07 for
    // four. For e2 82 ac the lead gives 2, and the loop makes it 0x82 and then 0x20ac.
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
      const unsigned char next = bytes[i + k];
      if ((next & 0xc0) != 0x80) return u"<not UTF-8>";
      code = code << 6 | (next & 0x3f);
    }
    // Overlong forms, surrogates and what lies beyond U+10FFFF are not UTF-8.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by length and holds the smallest code that needs that many bytes: e0 80 80
    // decodes to 0, below 0x800, and is refused.
    if (code < kLeast[length] || (code >= 0xd800 && code < 0xe000) || code > 0x10ffff)
      return u"<not UTF-8>";
    if (code < 0x10000) {
      text += static_cast<Char>(code);
    } else {
      // Splits the 20 bits above 0x10000 into two halves: U+1F600 leaves 0xf600, which gives
      // 0xd83d and 0xde00.
      text += static_cast<Char>(0xd800 + ((code - 0x10000) >> 10));
      text += static_cast<Char>(0xdc00 + ((code - 0x10000) & 0x3ff));
    }
    i += length;
  }
  return text;
}

std::string ToUtf8(const Text& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    // The length test precedes the look at the next unit, so a high surrogate at the very end
    // counts as a lone one.
    const bool pair = code >= 0xd800 && code < 0xdc00 && i + 1 < text.size() &&
                      text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000;
    // Consumes the second unit through ++i, so the loop does not meet it again as a lone
    // surrogate. 0xd83d and 0xde00 give 0x10000 + 0xf400 + 0x200 = 0x1f600.
    if (pair) code = 0x10000 + ((code - 0xd800) << 10) + (text[++i] - 0xdc00);
    else if (code >= 0xd800 && code < 0xe000) code = 0xfffd;
    standin::AppendUtf8(bytes, code);
  }
  return bytes;
}

}  // namespace standin_far3
