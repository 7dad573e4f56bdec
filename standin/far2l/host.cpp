/*
 * Plays far2l to a plugin module. StartupInfo hands out plain function pointers; the services
 * behind them find the active host through one file-wide pointer and work on its editor, messages
 * and dialogs. Editor commands pass through EditorControl to Commands::Serve, while a dialog lives
 * from DialogInit, through DialogRun and DM_GETCHECK, until DialogFree drops its handle. Misuse
 * that the services notice is noted in problems_ instead of stopping the run, so a caller has to
 * look there afterwards. The rest converts between screen cells and positions, builds input events
 * and converts text.
 */
#include "standin/far2l/host.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "standin/common/call_log.h"
#include "standin/common/language_file.h"
#include "standin/common/unicode_text.h"

namespace standin_far2l {

using namespace far2l;

namespace {

// The service pointers carry no context, so they reach the active host here.
Host* activeHost = nullptr;

std::string Number(long long value) { return std::to_string(value); }

// Handles are plain numbers carried in a pointer type; they point at nothing and must not be
// dereferenced.
HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// The cast to unsigned matters where wchar_t is signed: a negative unit becomes a large number and
// counts as not ASCII. Empty text counts as ASCII.
bool IsAscii(const std::wstring& text) {
  for (wchar_t unit : text)
    if (static_cast<std::uint32_t>(unit) >= 128) return false;
  return true;
}

// far2l's fixed line ends: the pointers it hands out for them.
const wchar_t* const kEnds[] = {L"", L"\n", L"\r\n", L"\r", L"\r\r\n"};

}  // namespace

// ---- The editor -----------------------------------------------------------------

int CellWidth(wchar_t unit) {
  // Tabs are not handled here: ColumnOf and PositionOf work out a tab's width themselves, as it
  // depends on the cell where the tab starts.
  const std::uint32_t c = static_cast<std::uint32_t>(unit);
  if (c >= 0x0300 && c <= 0x036f) return 0;  // combining marks join the character before
  struct Range {
    std::uint32_t first, last;
  };
  // Both bounds of a range belong to it: 0x115f takes two cells, 0x1160 takes one.
  static constexpr Range kWide[] = {
      {0x1100, 0x115f},   {0x2e80, 0x303e},   {0x3041, 0x33ff},   {0x3400, 0x4dbf},
      {0x4e00, 0x9fff},   {0xa000, 0xa4cf},   {0xac00, 0xd7a3},   {0xf900, 0xfaff},
      {0xfe30, 0xfe4f},   {0xff00, 0xff60},   {0xffe0, 0xffe6},   {0x1f300, 0x1f64f},
      {0x1f900, 0x1f9ff}, {0x20000, 0x2fffd}, {0x30000, 0x3fffd},
  };
  for (const Range& range : kWide)
    if (c >= range.first && c <= range.last) return 2;
  return 1;
}

// Hold replaces the default single line: {"a", "b"} gets the ends "\n" and "", and no texts at all
// still give one empty line. The cursor is taken as given, without being clamped to the text.
Editor Editor::Of(std::vector<std::wstring> texts, int line, int position, int tabSize) {
  Editor editor;
  editor.Hold(std::move(texts), line, position, tabSize);
  return editor;
}

// Adds up widths from the start of the line, since a tab's width depends on what precedes it. With
// tabs of 8, "a\tb" puts position 2 at cell 8: "a" takes 1 and the tab the remaining 7. Position
// 5, two past the end, gives 9 + 2 = 11. `line` must exist and tabSize must not be 0.
int Editor::ColumnOf(int line, int position) const {
  const std::wstring& text = lines[line].text;
  const int length = static_cast<int>(text.size());
  const int inLine = position < length ? position : length;
  int cell = 0;
  for (int index = 0; index < inLine; ++index)
    cell += text[index] == L'\t' ? tabSize - cell % tabSize : CellWidth(text[index]);
  return cell + (position - inLine);
}

// The inverse of ColumnOf, walking the same widths. In "a\tb" with tabs of 8, cell 3 lies inside
// the tab (cells 1 to 7) and gives position 1; cell 11 lies 2 past the end at cell 9 and gives 3 +
// 2 = 5.
int Editor::PositionOf(int line, int cell) const {
  const std::wstring& text = lines[line].text;
  const int length = static_cast<int>(text.size());
  int start = 0;
  for (int index = 0; index < length; ++index) {
    const int next =
        start + (text[index] == L'\t' ? tabSize - start % tabSize : CellWidth(text[index]));
    // A combining mark has next equal to start, so a cell at or after start never stops on it; the
    // search goes on to the character that covers the cell.
    if (cell < next) return index;
    start = next;
  }
  return length + (cell - start);
}

// ---- The host -------------------------------------------------------------------

Host::Host(Editor& editor) : editor_(editor), previous_(activeHost) {
  // Room enough that reading another line overwrites this buffer in place,
  // as far2l's does, rather than moving it.
  sharedText_.reserve(1 << 16);
  // From here on the services reach this host; the one active before is kept in previous_.
  activeHost = this;
}

// Puts back the host that was active at construction, so nested hosts must be destroyed in the
// reverse order of their creation.
Host::~Host() { activeHost = previous_; }

PluginStartupInfo Host::StartupInfo(const std::wstring& modulePath) {
  // Static, so that ModuleName still points at live text after this returns. The next call, on any
  // host, replaces the text that earlier records point at.
  static std::wstring path;
  static const wchar_t kRootKey[] = L"Software/Far2/Plugins";
  path = modulePath;
  PluginStartupInfo info;
  // Services not assigned below stay null, so a module can tell that they are not offered.
  std::memset(&info, 0, sizeof info);
  info.StructSize = sizeof info;
  info.ModuleName = path.c_str();
  info.ModuleNumber = kModuleNumber;
  info.RootKey = kRootKey;
  info.GetMsg = &GetMsgService;
  info.Message = &MessageService;
  info.EditorControl = &EditorControlService;
  info.DialogInit = &DialogInitService;
  info.DialogRun = &DialogRunService;
  info.DialogFree = &DialogFreeService;
  info.SendDlgMessage = &SendDlgMessageService;
  info.DefDlgProc = &DefDlgProcService;
  return info;
}

PluginStartupInfo25 Host::StartupInfo25(const std::wstring& modulePath) {
  const PluginStartupInfo info = StartupInfo(modulePath);
  PluginStartupInfo25 old;
  std::memset(&old, 0, sizeof old);
  // Only the leading part that both layouts share can be copied as bytes; the later members are
  // copied by name because they may lie at other offsets.
  std::memcpy(&old, &info, kStartupInfoCommonSize);
  // Must follow the memcpy, which has just brought in the StructSize of the newer record.
  old.StructSize = sizeof old;
  old.InputBox = info.InputBox;
  old.DialogInit = info.DialogInit;
  old.DialogRun = info.DialogRun;
  old.DialogFree = info.DialogFree;
  old.SendDlgMessage = info.SendDlgMessage;
  old.DefDlgProc = info.DefDlgProc;
  return old;
}

void Host::CheckHandlesClosed() {
  // Adds a single entry however many dialogs are open. Call it once the module should have
  // finished, as a dialog still in use counts too.
  if (!openDialogs_.empty()) problems_.push_back("dialog not freed");
  if (undoDepth_ != 0) problems_.push_back("undo group left open");
}

void Host::OverrideInfo(int curLine, int curPos, int curTabPos) {
  infoOverride_ = standin::CursorOverride{curLine, curPos, curTabPos};
}

void Host::OverrideString(int line, int length, const wchar_t* text, const wchar_t* end) {
  // Keeps the pointers, not copies of the text, so the caller must keep `text` and `end` alive
  // while the override is in use. `length` is not checked against the text, which lets a record
  // disagree with itself.
  stringOverrides_.push_back({line, length, text, end});
}

bool Host::LoadMessages(const std::string& languageFile) {
  std::optional<std::string> bytes = standin::ReadFileBytes(languageFile);
  if (!bytes) return false;
  const std::optional<std::string> withoutBom = standin::WithoutUtf8Bom(*bytes);
  std::optional<standin::LanguageFile> file =
      standin::ParseLanguageFile(withoutBom ? *withoutBom : *bytes);
  if (!file) return false;
  // Cleared only after reading and parsing have succeeded, so a failed load leaves the earlier
  // messages in place.
  messages_.clear();
  for (const std::string& message : file->messages) messages_.push_back(FromUtf8(message));
  return true;
}

int Host::LineNumber(int stringNumber) const {
  // -1 stands for the cursor's line, and that line is range-checked as well. In an editor of 3
  // lines, 2 gives 2, while 3 and -2 give -1.
  const int line = stringNumber == -1 ? editor_.cursorLine : stringNumber;
  return line >= 0 && line < static_cast<int>(editor_.lines.size()) ? line : -1;
}

void Host::CheckPluginNumber(const char* service, INT_PTR number) {
  // Only notes the problem; the calling service carries on and answers as usual.
  if (number != kModuleNumber)
    problems_.push_back(std::string(service) + " with another plugin number");
}

// ---- EditorControl ------------------------------------------------------------------

[[gnu::flatten]] int Host::EditorControl(int command, void* param) {
  return static_cast<int>(Commands::Serve(*this, command, param));
}

std::string Host::Shown(const std::wstring& text) { return Escape(text); }

void Host::ClearInfo(EditorInfo& info) const {
  // Wipes the whole record first, so nothing the module left in it survives in fields that are not
  // set afterwards.
  std::memset(&info, 0, sizeof info);
  info.Options = (editor_.cursorBeyondEnd ? EOPT_CURSORBEYONDEOL : 0) |
                 (editor_.delRemovesBlocks ? EOPT_DELREMOVESBLOCKS : 0);
  info.BookMarkCount = 10;
  info.CurState = ECSTATE_SAVED | (editor_.locked ? ECSTATE_LOCKED : 0);
}

void Host::HandOut(EditorGetString& get, const Line& line) {
  get.StringLength = static_cast<int>(line.text.size());
  if (IsAscii(line.text)) {
    // Overwrites what an earlier ASCII line was handed out as: after reading "ab" and then "xyz",
    // the first pointer shows "xyz" too. A module that needs the old text must copy it before the
    // next read.
    sharedText_.assign(line.text);
    get.StringText = sharedText_.c_str();
  } else {
    get.StringText = line.text.c_str();
  }
  // The fallback for an end outside the table. An end found in kEnds, compared by content, is
  // replaced by the table's own pointer, which stays valid when the line changes.
  get.StringEOL = line.end.c_str();
  for (const wchar_t* end : kEnds)
    if (line.end == end) get.StringEOL = end;
}

void Host::CheckSetText(const EditorSetString& set) {
  if (set.StringEOL == nullptr)
    problems_.push_back("SETSTRING with a null line end: the file's last end is taken");
}

void Host::SetLine(Line& line, std::wstring text, const wchar_t* end) const {
  line.text = std::move(text);
  // A null end takes fileEnd, while "" really removes the line end. The conditional yields a fresh
  // std::wstring, so `end` may point into this very line's end, as HandOut can hand it out.
  line.end = end != nullptr ? end : editor_.fileEnd;
}

// Needs a live host, as activeHost is not checked. Being noexcept, it ends the process if an
// exception gets this far, so none reaches the module.
int Host::EditorControlService(int command, void* param) noexcept {
  return activeHost->EditorControl(command, param);
}

// ---- GetMsg ---------------------------------------------------------------------------

const wchar_t* Host::GetMsgService(INT_PTR pluginNumber, int messageNumber) noexcept {
  Host& host = *activeHost;
  host.CheckPluginNumber("GetMsg", pluginNumber);
  // With 2 messages, numbers 0 and 1 are answered, -1 and 2 give null. The pointer returned leads
  // into messages_ and lasts until the messages are replaced.
  if (messageNumber < 0 || messageNumber >= static_cast<int>(host.messages_.size()))
    return nullptr;
  return host.messages_[messageNumber].c_str();
}

// ---- Message ---------------------------------------------------------------------------

INT_PTR Host::MessageService(INT_PTR pluginNumber, DWORD flags, const wchar_t* helpTopic,
                             const wchar_t* const* items, int count, int buttons) noexcept {
  Host& host = *activeHost;
  host.CheckPluginNumber("Message", pluginNumber);
  // Copied because the module's arguments need not outlive the call. The call goes into
  // messageCalls_ and not into the call log.
  host.messageCalls_.push_back(
      standin::CopyMessage<std::wstring>(flags, helpTopic, items, count, buttons));
  return -1;
}

// ---- The dialog services -------------------------------------------------------------

HANDLE Host::DialogInitService(INT_PTR pluginNumber, int x1, int y1, int x2, int y2,
                               const wchar_t* helpTopic, FarDialogItem* items, unsigned count,
                               DWORD reserved, DWORD flags, FARWINDOWPROC procedure,
                               LONG_PTR param) noexcept {
  Host& host = *activeHost;
  host.Log([] { return std::string("DIALOG INIT"); });
  host.CheckPluginNumber("DialogInit", pluginNumber);
  DialogCall call{pluginNumber, x1, y1, x2, y2,
                  helpTopic != nullptr ? helpTopic : L"<null>", {}, reserved, flags,
                  procedure == nullptr || procedure == &DefDlgProcService, param};
  // The size before the push below is the index this call is about to get. An index stays right
  // when dialogCalls_ grows and moves its elements.
  OpenDialog open{host.dialogCalls_.size(), {}};
  for (unsigned i = 0; i < count; ++i) {
    call.items.push_back({items[i], items[i].PtrData != nullptr ? items[i].PtrData : L"<null>"});
    // far2l takes the whole of Param as the check box's state.
    if (items[i].Type == DI_CHECKBOX)
      open.checks[static_cast<int>(i)] = static_cast<int>(items[i].Param.Reserved);
  }
  host.dialogCalls_.push_back(std::move(call));
  // The attempt is already recorded in dialogCalls_, but no dialog is opened, so none has to be
  // freed.
  if (host.failDialogInit_) return AsHandle(-1);
  // Numbers are not reused: after 0x100 comes 0x101 even if the first was freed, so a stale handle
  // is noticed.
  const std::intptr_t handle = host.nextHandle_++;
  host.openDialogs_[handle] = std::move(open);
  return AsHandle(handle);
}

int Host::DialogRunService(HANDLE dialog) noexcept {
  Host& host = *activeHost;
  host.Log([] { return std::string("DIALOG RUN"); });
  auto open = host.openDialogs_.find(FromHandle(dialog));
  if (open == host.openDialogs_.end()) {
    host.problems_.push_back("DialogRun on a dialog not open");
    return -1;
  }
  if (!host.dialogRunner_) return -1;
  // The runner gets the check states by reference, so what it sets is what DM_GETCHECK later
  // reads. The dialog stays open after the run, until DialogFree.
  return host.dialogRunner_(host.dialogCalls_[open->second.call], open->second.checks);
}

void Host::DialogFreeService(HANDLE dialog) noexcept {
  Host& host = *activeHost;
  host.Log([] { return std::string("DIALOG FREE"); });
  // Erasing nothing means an unknown handle, which also catches a dialog freed twice.
  if (host.openDialogs_.erase(FromHandle(dialog)) == 0)
    host.problems_.push_back("DialogFree on a dialog not open");
}

LONG_PTR Host::SendDlgMessageService(HANDLE dialog, int message, int param1,
                                     LONG_PTR param2) noexcept {
  Host& host = *activeHost;
  // Logged before any check, so rejected messages show up too: message 7 for item 1 reads "MESSAGE
  // 7 1".
  host.Log([&] {
    return (message == DM_GETCHECK ? std::string("DM_GETCHECK ")
                                   : "MESSAGE " + Number(message) + " ") +
           Number(param1);
  });
  auto open = host.openDialogs_.find(FromHandle(dialog));
  if (open == host.openDialogs_.end()) {
    host.problems_.push_back("SendDlgMessage to a dialog not open");
    return 0;
  }
  if (message != DM_GETCHECK || param2 != 0) {
    host.problems_.push_back("dialog message " + Number(message) + " not expected");
    return 0;
  }
  // Only items that were check boxes at DialogInit are in the map. The 0 returned for others looks
  // like an unchecked box; problems_ tells the two apart.
  auto check = open->second.checks.find(param1);
  if (check == open->second.checks.end()) {
    host.problems_.push_back("DM_GETCHECK of item " + Number(param1) + ", not a check box");
    return 0;
  }
  return check->second;
}

// Does nothing with the message; its address also serves DialogInit to recognize the default
// procedure.
LONG_PTR Host::DefDlgProcService(HANDLE, int, int, LONG_PTR) noexcept { return 0; }

// ---- Helpers ---------------------------------------------------------------------------

INPUT_RECORD KeyEvent(WORD virtualKey, bool keyDown, wchar_t character, DWORD controlKeyState,
                      WORD repeatCount, WORD eventType) {
  INPUT_RECORD event;
  std::memset(&event, 0, sizeof event);
  event.EventType = eventType;
  KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  key.bKeyDown = keyDown ? 1 : 0;
  key.wRepeatCount = repeatCount;
  key.wVirtualKeyCode = virtualKey;
  // Only VK_BACK carries a scan code; other keys leave it 0.
  key.wVirtualScanCode = virtualKey == VK_BACK ? 0x0e : 0;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = controlKeyState;
  return event;
}

INPUT_RECORD IdleEvent() {
  INPUT_RECORD event;
  std::memset(&event, 0, sizeof event);
  event.EventType = KEY_EVENT;
  return event;
}

std::string Escape(const std::wstring& text) {
  std::string shown;
  for (wchar_t unit : text) {
    const std::uint32_t code = static_cast<std::uint32_t>(unit);
    if (standin::AppendShownPlainly(shown, code)) continue;
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\u{%x}", code);
    shown += hex;
  }
  return shown;
}

std::wstring FromUtf8(const std::string& bytes) {
  std::wstring text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    // The lead byte tells how many bytes follow; -1 marks a continuation byte with no lead before
    // it.
    const int extra = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    // The mask keeps the lead's payload bits: 0x1f, 0x0f or 0x07 for 1, 2 or 3 following bytes.
    // For C3 A9 the code starts as 3 and becomes 3 << 6 | 0x29 = 0xe9.
    std::uint32_t code = extra <= 0 ? lead : lead & (0x3fu >> extra);
    // A sequence cut off by the end of the input is malformed; testing this first also keeps the
    // loop from reading past the end.
    bool valid = extra >= 0 && i + extra < bytes.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next & 0xc0) == 0x80;
      code = code << 6 | (next & 0x3f);
    }
    if (!valid) {
      text += L'\xfffd';
      // Skips just one byte, so good text after a broken sequence is kept: E2 82 41 gives U+FFFD
      // twice, then "A".
      ++i;
      continue;
    }
    text += static_cast<wchar_t>(code);
    i += extra + 1;
  }
  return text;
}

std::string ToUtf8(const std::wstring& text) {
  std::string bytes;
  // Each unit is taken as a whole code point; surrogate pairs are not joined.
  for (wchar_t unit : text) standin::AppendUtf8(bytes, static_cast<char32_t>(unit));
  return bytes;
}

}  // namespace standin_far2l
