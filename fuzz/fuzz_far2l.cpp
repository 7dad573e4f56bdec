// fuzz-far2l: key events offered to the far2l module's ProcessEditorInputW
// through the far2l stand-in host (its shared buffer for ASCII lines, its
// line ends and cells), over random documents of UTF-32 text, tab sizes,
// cursors, line ends, locks and settings. After each event the outcome is
// compared with the same small oracle of the outdent rule as fuzz-backspace
// checks the 1.70 module against, written here over UTF-32 lines from the
// editor model alone; the call log is checked for reads below the cursor,
// the undo pair and the line's own end.
//
// Input layout (all numbers little-endian; a short input reads as zeros):
//   0      set-up bits: 1 CopySpaces stored on, 2 then set through the
//          dialog, 4 the dialog closed with item 3, 8 the editor locked,
//          16..32 the command the host refuses (none, GETINFO, GETSTRING,
//          REALTOTAB), 64 every line ends in CR LF
//   1      calls of that command answered before the refusals begin
//   2      tab size + 2 (mod 20)
//   3-4    cursor line (mod the line count)
//   5      cursor position (mod the line's length + 9: beyond the end too)
//   6      number of events - 1 (mod 4)
//   7      the check box the dialog leaves (bit 0), 8 the item closing it
//          + 1 (mod 6; absent with set-up bit 4)
//   then   a byte n and n bytes for the events (see ReadEvent); events past
//          them are presses
//   then   the document: the rest, lines split at '\n'; a byte of 128 or
//          more stands for a unit beyond ASCII (kWideUnits)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "standin/far2l/host.h"
#include "standin/far2l/loaded_module.h"

namespace {

using fuzz::Check;
using namespace far2l;

constexpr int kMaxLines = 2000;

// Units beyond ASCII: a no-break space, an ideographic space, a full-width
// character, an emoji, a combining mark, Cyrillic, a byte order mark, the
// last code point.
constexpr wchar_t kWideUnits[] = {0xa0, 0x3000, 0x6f22, 0x1f600, 0x0301, 0x0442, 0xfeff,
                                  0x10ffff};

standin_far2l::LoadedModule* module = nullptr;
std::string settingsFile;

void Store(bool on) {
  FILE* file = std::fopen(settingsFile.c_str(), "w");
  if (file == nullptr) fuzz::Fail("the settings file opens");
  std::fputs(on ? "[Dentaro]\nCopySpaces=1\n" : "[Dentaro]\nCopySpaces=0\n", file);
  std::fclose(file);
}

// ---- The oracle -------------------------------------------------------------

bool IsBlank(wchar_t unit) { return unit == L'\t' || unit == L' '; }

int LeadIndexOf(const std::wstring& line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!IsBlank(line[i])) return static_cast<int>(i);
  return -1;
}

struct Expected {
  bool outdents = false;  // the line is replaced and the cursor moved
  bool sets = false;      // the line is set (an empty one that stays empty is not)
  std::wstring newLine;
  int column = 0;  // the cursor's cell afterwards
};

// The outcome of a BackSpace press on the editor as it is, from the rule.
Expected Outdent(const standin_far2l::Editor& editor, bool copySpaces) {
  Expected expected;
  const std::wstring& line = editor.lines[editor.cursorLine].text;
  if (editor.locked || editor.cursorPosition == 0) return expected;
  const int lead = LeadIndexOf(line);
  if (lead >= 0 && lead != editor.cursorPosition) return expected;

  const int cursorCell = editor.CursorCell();
  std::wstring indentation;
  int column = 0;
  for (int above = editor.cursorLine - 1; above >= 0; --above) {
    const int aboveLead = LeadIndexOf(editor.lines[above].text);
    if (aboveLead < 0) continue;
    const int aboveCell = editor.CellOf(above, aboveLead);
    if (aboveCell < cursorCell) {
      indentation = editor.lines[above].text.substr(0, aboveLead);
      column = aboveCell;
      break;
    }
  }
  expected.outdents = true;
  expected.column = column;
  expected.newLine = lead >= 0 ? indentation + line.substr(lead)
                               : (copySpaces ? indentation : std::wstring());
  expected.sets = lead >= 0 || copySpaces || !line.empty();
  return expected;
}

// ---- Events -----------------------------------------------------------------

bool IsBackSpacePress(const INPUT_RECORD& event) {
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  const DWORD ctrlOrAlt =
      LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED | LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
  return (event.EventType == KEY_EVENT || event.EventType == FARMACRO_KEY_EVENT) &&
         key.bKeyDown != 0 && key.wVirtualKeyCode == VK_BACK &&
         (key.dwControlKeyState & ctrlOrAlt) == 0;
}

// Kind byte: with bit 128, a raw record follows (bit 1 then makes it a key
// event, bit 2 its key 8); otherwise bits 0-2 pick a press as the terminal
// sends it, a release, a press as the graphical front end sends it, the
// idle record, a press with random control keys, or another key, and bit
// 64 first moves the cursor (two bytes: line, position).
INPUT_RECORD ReadEvent(fuzz::Input& in, standin_far2l::Editor& editor) {
  const std::uint8_t kind = in.Byte();
  if (kind & 0x80) {
    INPUT_RECORD event;
    std::memset(&event, 0, sizeof event);
    const std::string raw = in.Bytes(sizeof event);
    std::memcpy(&event, raw.data(), raw.size());
    if (kind & 1) event.EventType = KEY_EVENT;
    if (kind & 2) event.Event.KeyEvent.wVirtualKeyCode = VK_BACK;
    return event;
  }
  if (kind & 0x40) {
    const int line = in.Byte() % static_cast<int>(editor.lines.size());
    editor.cursorLine = line;
    editor.cursorPosition = in.Byte() % (static_cast<int>(editor.lines[line].text.size()) + 9);
  }
  switch (kind & 7) {
    case 0: return standin_far2l::KeyEvent(VK_BACK, true);
    case 1: return standin_far2l::KeyEvent(VK_BACK, false);
    case 2: return standin_far2l::KeyEvent(VK_BACK, true, 8);
    case 3: return standin_far2l::IdleEvent();
    case 4: {
      const DWORD controlKeys = in.Dword();
      return standin_far2l::KeyEvent(VK_BACK, true, 0, controlKeys, in.Word());
    }
    default: {
      const WORD virtualKey = in.Word();
      return standin_far2l::KeyEvent(virtualKey, in.Byte() & 1, in.Word(), in.Dword());
    }
  }
}

// The line number of a "GETSTRING n" or "REALTOTAB n m" entry, or no line.
bool LineOfRead(const std::string& call, int& line) {
  for (const char* prefix : {"GETSTRING ", "REALTOTAB "}) {
    const std::size_t length = std::strlen(prefix);
    if (call.compare(0, length, prefix) == 0) {
      line = std::atoi(call.c_str() + length);
      return true;
    }
  }
  return false;
}

const char* CommandName(int command) {
  switch (command) {
    case ECTL_GETINFO: return "GETINFO";
    case ECTL_GETSTRING: return "GETSTRING ";
    case ECTL_REALTOTAB: return "REALTOTAB ";
    default: return nullptr;
  }
}

int IndexOf(const std::vector<std::string>& calls, const std::string& prefix) {
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A profile of the process's own, in memory when /dev/shm is there: the
  // dialog's save syncs to the disk.
  static char folder[] = "/dev/shm/dentaro-fuzz-far2l-XXXXXX";
  static char fallback[] = "/tmp/dentaro-fuzz-far2l-XXXXXX";
  const char* made = mkdtemp(folder);
  if (made == nullptr) made = mkdtemp(fallback);
  if (made == nullptr) fuzz::Fail("no profile folder");
  static const std::string profile = made;
  mkdir((profile + "/.config").c_str(), 0700);
  mkdir((profile + "/.config/plugins").c_str(), 0700);
  settingsFile = profile + "/.config/plugins/dentaro.ini";
  setenv("FARSETTINGS", profile.c_str(), 1);
  std::atexit([] {
    std::remove(settingsFile.c_str());
    ::rmdir((profile + "/.config/plugins").c_str());
    ::rmdir((profile + "/.config").c_str());
    ::rmdir(profile.c_str());
  });
  module = new standin_far2l::LoadedModule();  // by its name, as far2l loads it
  if (!module->IsLoaded()) fuzz::Fail(module->Error().c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t setup = in.Byte();
  const int refusalAfter = in.Byte() % 8;
  const int tabSize = in.Byte() % 20 - 2;
  const int cursorLine = in.Word();
  const int cursorPosition = in.Byte();
  const int eventCount = in.Byte() % 4 + 1;
  const int dialogSelected = in.Byte() & 1;
  const int dialogResult = (setup & 4) ? 3 : in.Byte() % 6 - 1;
  static constexpr int kRefusable[] = {0, ECTL_GETINFO, ECTL_GETSTRING, ECTL_REALTOTAB};
  const int refused = kRefusable[(setup >> 4) & 3];

  const std::string eventPart = in.Bytes(in.Byte());
  const std::string document = in.Rest();

  std::vector<std::wstring> lines(1);
  for (const char byte : document) {
    if (byte == '\n') {
      if (lines.size() == kMaxLines) break;
      lines.emplace_back();
      continue;
    }
    const unsigned char value = static_cast<unsigned char>(byte);
    lines.back() += value < 0x80 ? static_cast<wchar_t>(value)
                                 : kWideUnits[value % (sizeof kWideUnits / sizeof *kWideUnits)];
  }
  // A tab size below 1 would make no sense to far2l; the stand-in keeps it
  // at 1 at least, as far2l's settings do.
  standin_far2l::Editor editor =
      standin_far2l::Editor::Of(std::move(lines), 0, 0, tabSize < 1 ? 1 : tabSize);
  if (setup & 64) {
    for (standin_far2l::Line& line : editor.lines)
      if (!line.end.empty()) line.end = L"\r\n";
    editor.fileEnd = L"\n";
  } else {
    editor.fileEnd = L"\r\n";
  }
  editor.cursorLine = cursorLine % static_cast<int>(editor.lines.size());
  editor.cursorPosition =
      cursorPosition % (static_cast<int>(editor.lines[editor.cursorLine].text.size()) + 9);
  editor.locked = setup & 8;

  // Start-up: CopySpaces as stored, then perhaps changed through the dialog.
  standin_far2l::Host host(editor);
  const bool storedOn = setup & 1;
  Store(storedOn);
  const PluginStartupInfo info = host.StartupInfo();
  module->SetStartupInfoW(&info);
  bool flag = storedOn;
  if (setup & 2) {
    host.SetDialogRunner([&](const standin_far2l::DialogCall&, std::map<int, int>& checks) {
      checks[1] = dialogSelected;
      return dialogResult;
    });
    const int accepted = module->ConfigureW(0);
    Check(accepted == (dialogResult == 3 ? 1 : 0), "the dialog is accepted only by OK");
    if (dialogResult == 3) flag = dialogSelected != 0;
  }
  if (refused != 0) host.RefuseCommand(refused, refusalAfter);
  int refusedCalls = 0;

  fuzz::Input events(reinterpret_cast<const std::uint8_t*>(eventPart.data()),
                     eventPart.size());
  for (int i = 0; i < eventCount; ++i) {
    const INPUT_RECORD event = ReadEvent(events, editor);
    const standin_far2l::Editor before = editor;
    const bool press = IsBackSpacePress(event);
    Expected expected;
    if (press) expected = Outdent(editor, flag);
    host.ClearCallLog();

    const int result = module->ProcessEditorInputW(&event);

    Check(result == 0 || result == 1, "the result is 0 or 1");
    Check(host.Problems().empty(), "the host saw no misuse");
    const std::vector<std::string>& calls = host.CallLog();
    if (!press) Check(calls.empty(), "only a BackSpace press asks the editor");

    int callsOfRefused = 0;
    int sets = 0;
    int writes = 0;
    for (const std::string& call : calls) {
      int read = 0;
      if (LineOfRead(call, read))
        Check(read >= -1 && read <= before.cursorLine, "no line below the cursor is read");
      if (refused != 0 && call.rfind(CommandName(refused), 0) == 0) ++callsOfRefused;
      if (call.rfind("SETSTRING ", 0) == 0) ++sets;
      if (call.rfind("SET", 0) == 0 || call == "REDRAW" || call.rfind("UNDO", 0) == 0) ++writes;
    }
    refusedCalls += callsOfRefused;
    const bool refusalMet = callsOfRefused > 0 && refusedCalls > refusalAfter;

    Check(editor.lines.size() == before.lines.size(), "no line is added or removed");
    for (std::size_t n = 0; n < editor.lines.size(); ++n) {
      Check(editor.lines[n].end == before.lines[n].end, "every line keeps its end");
      if (static_cast<int>(n) != before.cursorLine)
        Check(editor.lines[n].text == before.lines[n].text, "only the cursor's line changes");
    }
    Check(editor.cursorLine == before.cursorLine, "the cursor stays on its line");

    if (result == 0) {
      Check(writes == 0, "an unhandled event changes nothing");
      Check(editor.lines[before.cursorLine].text == before.lines[before.cursorLine].text,
            "an unhandled event leaves the line");
      Check(editor.cursorPosition == before.cursorPosition, "an unhandled event leaves the cursor");
    }
    if (refusalMet) {
      Check(result == 0, "a refused command leaves the key to the editor");
      continue;
    }
    Check(result == (expected.outdents ? 1 : 0), "the result follows the rule");
    if (!expected.outdents) continue;
    Check(editor.lines[before.cursorLine].text == expected.newLine,
          "the new line follows the rule");
    Check(sets == (expected.sets ? 1 : 0), "the line is set once, unless it stays empty");
    Check(editor.CursorCell() == expected.column,
          "the cursor stands at the reference's lead cell");
    if (expected.sets) {
      const int begin = IndexOf(calls, "UNDO BEGIN");
      const int set = IndexOf(calls, "SETSTRING ");
      const int move = IndexOf(calls, "SETPOSITION ");
      const int end = IndexOf(calls, "UNDO END");
      Check(begin >= 0 && begin < set && set < move && move < end,
            "the line set and the cursor move are one undo step");
    }
  }
  return 0;
}
