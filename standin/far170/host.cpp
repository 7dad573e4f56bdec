/*
 * Answers a plugin module's service calls on behalf of one in-memory editor and records what the
 * module did. The startup record hands out static functions, which reach the newest live host
 * through a list shared by the hosts and then work on that host's members. Editor commands meet in
 * one switch, which logs the call, checks whether it is refused, and then reads or changes the
 * editor. Misuse goes to a separate list of problems and often does not stop the call. Dialog and
 * message calls are copied for later inspection, and messages must be set before GetMsg can find
 * them.
 */
#include "standin/far170/host.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "standin/common/call_log.h"
#include "standin/common/language_file.h"

namespace standin_far170 {
namespace {

// The service pointers carry no context, so they reach the active host
// through this list of the hosts alive, oldest first: the last is active.
std::vector<Host*> liveHosts;

// Needs at least one live host: back() of an empty vector is undefined.
Host& ActiveHost() { return *liveHosts.back(); }

// A text that stays where it is as long as `kept` does; one copy of each.
const char* Keep(std::list<std::string>& kept, const std::string& text) {
  // Found by content, so asking twice for one key gives the same pointer. A std::list does not
  // move its elements as it grows, so pointers given out earlier stay valid; a vector would break
  // them.
  auto found = std::find(kept.begin(), kept.end(), text);
  return (found != kept.end() ? *found : kept.emplace_back(text)).c_str();
}

// A null record pointer for a command that needs one.
constexpr const char* kNullRecord = "null record";

}  // namespace

Host::Host(standin::Editor& editor) : editor_(editor) { liveHosts.push_back(this); }

// Looks itself up by address, so hosts may go in any order: with A, B and C alive, destroying B
// leaves C active, and destroying C then makes A active.
Host::~Host() { liveHosts.erase(std::find(liveHosts.begin(), liveHosts.end(), this)); }

PluginStartupInfo Host::StartupInfo(const char* rootKey,
                                    const std::string& modulePath) {
  PluginStartupInfo info;
  // The services not set below, and RootKey for a null `rootKey`, stay null because of this.
  std::memset(&info, 0, sizeof info);
  info.StructSize = sizeof info;
  // strncpy writes no NUL when the path fills the count, so the last byte is left out and keeps
  // its zero from the memset. A longer path is cut there.
  std::strncpy(info.ModuleName, modulePath.c_str(), sizeof info.ModuleName - 1);
  info.ModuleNumber = kModuleNumber;
  if (rootKey != nullptr) info.RootKey = Keep(rootKeys_, rootKey);
  info.Dialog = &DialogService;
  info.Message = &MessageService;
  info.GetMsg = &GetMsgService;
  info.EditorControl = &EditorControlService;
  return info;
}

void Host::RefuseCommand(int command, int after) {
  refusals_.Add(command, after);
}

// Replaces the whole list, which ends the life of the texts GetMsg handed out before.
void Host::SetMessages(std::vector<std::string> messages) {
  messages_ = std::move(messages);
}

// If the file cannot be read, the messages set before stay in place.
bool Host::LoadMessages(const std::string& languageFile) {
  std::optional<standin::LanguageFile> file = standin::ReadLanguageFile(languageFile);
  if (!file) return false;
  messages_ = std::move(file->messages);
  return true;
}

bool Host::Refused(int command) { return refusals_.Refused(command); }

// Refused is asked last: with 3 lines, numbers 0 to 2 get that far, while -1 or 3 fails first and
// does not reach `refusals_`.
bool Host::Serves(int command, int lineNumber) {
  return lineNumber >= 0 && lineNumber < editor_.LineCount() && !Refused(command);
}

// Numbers other than -1 pass through unchecked; Serves tests the range afterwards.
int Host::LineNumber(int stringNumber) const {
  return stringNumber == -1 ? editor_.CursorAt().line : stringNumber;
}

// A line's text for ECTL_GETSTRING. Normally the line's own storage, which
// stays in place until a line is set; when scrambling, a copy of it, and
// every copy handed out before is overwritten.
const char* Host::HandOut(int lineNumber) {
  const std::string_view line = editor_.Line(lineNumber);
  if (!scramble_) return line.data();
  // The old copies are overwritten but not freed, so a stale pointer reads "###" where "abc"
  // stood, still within live memory. They are freed at the next successful ECTL_SETSTRING.
  for (auto& old : handedOut_) std::memset(old->data(), '#', old->size());
  // Each copy has its own heap string, so growing the vector moves the owners and not the texts
  // the module points at.
  handedOut_.push_back(std::make_unique<std::string>(line));
  return handedOut_.back()->c_str();
}

// Returns 1 for a command served and 0 for one refused or misused. Known commands are logged
// before the refusal test, so refused calls show in the log; a null record returns before logging
// and shows only among the problems.
int Host::EditorControl(int command, void* param) {
  const bool needsRecord = command != ECTL_REDRAW;
  if (needsRecord && param == nullptr) {
    problems_.push_back(kNullRecord);
    return 0;
  }
  switch (command) {
    case ECTL_GETINFO: {
      Log([] { return std::string("GETINFO"); });
      if (Refused(command)) return 0;
      EditorInfo& info = *static_cast<EditorInfo*>(param);
      std::memset(&info, 0x5A, sizeof info);  // every field is written below
      info.EditorID = 1;
      info.FileName = fileName_.c_str();
      info.WindowSizeX = 80;
      info.WindowSizeY = 25;
      info.TotalLines = editor_.LineCount();
      info.CurLine = editor_.CursorAt().line;
      info.CurPos = editor_.CursorAt().position;
      info.CurTabPos = editor_.CursorColumn();
      info.TopScreenLine = 0;
      info.LeftPos = 0;
      info.Overtype = 0;
      info.BlockType = blockType_;
      info.BlockStartLine = 0;
      info.AnsiMode = 0;
      info.TableNum = -1;
      info.Options = (cursorBeyondEnd_ ? EOPT_CURSORBEYONDEOL : 0) |
                     (delRemovesBlocks_ ? EOPT_DELREMOVESBLOCKS : 0);
      info.TabSize = editor_.TabSize();
      info.BookMarkCount = 10;
      info.CurState = locked_ ? ECSTATE_LOCKED : 0;
      std::memset(info.Reserved, 0, sizeof info.Reserved);
      return 1;
    }
    case ECTL_GETSTRING: {
      EditorGetString& get = *static_cast<EditorGetString*>(param);
      Log([&] { return "GETSTRING " + std::to_string(get.StringNumber); });
      const int line = LineNumber(get.StringNumber);
      if (!Serves(command, line)) return 0;
      get.StringText = HandOut(line);
      get.StringEOL = editor_.EndOf(line).data();
      get.StringLength = static_cast<int>(editor_.Line(line).size());
      // The line is reported as having no selection, even when SelectBlock has set a block type.
      get.SelStart = -1;
      get.SelEnd = 0;
      return 1;
    }
    case ECTL_SETSTRING: {
      const EditorSetString& set = *static_cast<const EditorSetString*>(param);
      // Must come before the view is built, as a negative length would turn into a huge unsigned
      // size.
      if (set.StringText == nullptr || set.StringLength < 0) {
        Log([&] { return "SETSTRING " + std::to_string(set.StringNumber); });
        problems_.push_back("SETSTRING without a text");
        return 0;
      }
      const std::string_view text(set.StringText, set.StringLength);
      Log([&] {
        return "SETSTRING " + std::to_string(set.StringNumber) + " \"" +
               standin::Escape(std::string(text)) + "\"";
      });
      // Reads one character past the given length, so the module's buffer must hold StringLength +
      // 1. A missing NUL is noted, and the command still goes on.
      if (set.StringText[set.StringLength] != '\0')
        problems_.push_back("SETSTRING text without a NUL after it");
      const int line = LineNumber(set.StringNumber);
      if (!Serves(command, line) || locked_) return 0;
      editor_.SetLine(line, text);
      // As the host does: the end is used only where the line has none (the
      // last line), and there a null one is the editor's default end.
      if (line == editor_.LineCount() - 1) {
        // A null end becomes "\n" and gives EndLastLine(false), "\r\n" gives EndLastLine(true),
        // and an empty end skips the call.
        const std::string_view end = set.StringEOL != nullptr ? set.StringEOL : "\n";
        if (!end.empty()) editor_.EndLastLine(end == "\r\n");
      }
      // Texts handed out earlier lose their validity once a line is set, so the scrambled copies
      // can go.
      handedOut_.clear();
      return 1;
    }
    case ECTL_SETPOSITION: {
      const EditorSetPosition& to = *static_cast<const EditorSetPosition*>(param);
      Log([&] { return standin::SetPositionEntry(to); });
      if (Refused(command)) return 0;
      // Starting from the present cursor lets a field of -1 keep its old value.
      standin::Cursor cursor = editor_.CursorAt();
      if (to.CurLine != -1) cursor.line = to.CurLine;
      if (to.CurPos != -1) cursor.position = to.CurPos;
      editor_.SetCursor(cursor.line, cursor.position);
      // Runs after the line is set, so the column applies to the new line, and it wins over CurPos
      // when both are given.
      if (to.CurTabPos != -1) editor_.SetCursorColumn(to.CurTabPos);
      // The line is read back from the editor because `to.CurLine` may be -1. With the option off,
      // position 9 on a line of 5 ends up at 5.
      const int length = static_cast<int>(editor_.Line(editor_.CursorAt().line).size());
      if (!cursorBeyondEnd_ && editor_.CursorAt().position > length)
        editor_.SetCursor(editor_.CursorAt().line, length);
      return 1;
    }
    case ECTL_REDRAW:
      Log([] { return std::string("REDRAW"); });
      if (param != nullptr) problems_.push_back("REDRAW with a record");
      return 1;
    case ECTL_REALTOTAB:
    case ECTL_TABTOREAL: {
      EditorConvertPos& convert = *static_cast<EditorConvertPos*>(param);
      const bool toColumn = command == ECTL_REALTOTAB;
      Log([&] { return standin::ConvertEntry(toColumn, convert); });
      // A refused call returns before DestPos is written.
      const int line = LineNumber(convert.StringNumber);
      if (!Serves(command, line)) return 0;
      convert.DestPos = toColumn ? editor_.ColumnOf(line, convert.SrcPos)
                                 : editor_.PositionOf(line, convert.SrcPos);
      return 1;
    }
    default:
      Log([&] { return "COMMAND " + std::to_string(command); });
      problems_.push_back("unknown editor command " + std::to_string(command));
      return 0;
  }
}

int FARAPI Host::EditorControlService(int command, void* param) noexcept {
  return ActiveHost().EditorControl(command, param);
}

const char* FARAPI Host::GetMsgService(int moduleNumber, int messageNumber) noexcept {
  Host& host = ActiveHost();
  // A wrong module number is noted, but the message is served all the same.
  if (moduleNumber != kModuleNumber)
    host.problems_.push_back("GetMsg for module " + std::to_string(moduleNumber));
  // Comes before the lookup, so a number set as null gives null even when a message is loaded for
  // it.
  if (host.nullMessages_.count(messageNumber) != 0) return nullptr;
  if (messageNumber < 0 || messageNumber >= static_cast<int>(host.messages_.size()))
    return nullptr;
  return host.messages_[messageNumber].c_str();
}

int FARAPI Host::DialogService(int moduleNumber, int x1, int y1, int x2,
                               int y2, const char* helpTopic,
                               FarDialogItem* items, int count) noexcept {
  Host& host = ActiveHost();
  if (moduleNumber != kModuleNumber)
    host.problems_.push_back("Dialog for module " + std::to_string(moduleNumber));
  // The items are copied before the runner sees them, so the record keeps their state at opening,
  // while the runner works on the module's own array.
  DialogCall call{moduleNumber, x1, y1, x2, y2,
                  helpTopic != nullptr ? helpTopic : "<null>",
                  std::vector<FarDialogItem>(items, items + count)};
  // Stored as a copy. The runner gets the local `call`, which stays valid even if it opens another
  // dialog and the vector grows.
  host.dialogCalls_.push_back(call);
  return host.dialogRunner_ ? host.dialogRunner_(call, items) : -1;
}

int FARAPI Host::MessageService(int moduleNumber, DWORD flags, const char* helpTopic,
                               const char* const* items, int count, int buttons) noexcept {
  Host& host = ActiveHost();
  if (moduleNumber != kModuleNumber)
    host.problems_.push_back("Message for module " + std::to_string(moduleNumber));
  host.messageCalls_.push_back(
      standin::CopyMessage<std::string>(flags, helpTopic, items, count, buttons));
  return -1;
}

INPUT_RECORD KeyEvent(char character, bool keyDown, WORD virtualKey,
                      DWORD controlKeyState, WORD repeatCount) {
  INPUT_RECORD record;
  // Fields not set below, the scan code among them, stay zero, as do the bytes of the character
  // union that AsciiChar does not cover.
  std::memset(&record, 0, sizeof record);
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = keyDown ? 1 : 0;
  key.wRepeatCount = repeatCount;
  key.wVirtualKeyCode = virtualKey;
  key.uChar.AsciiChar = character;
  key.dwControlKeyState = controlKeyState;
  return record;
}

}  // namespace standin_far170
