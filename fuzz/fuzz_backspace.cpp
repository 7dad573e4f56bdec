// fuzz-backspace: key events offered to the loaded module's
// ProcessEditorInput through the stand-in host, over random documents, tab
// sizes, cursors and settings. After each event the outcome is compared with
// a small oracle of the outdent rule written here from the editor model
// alone, and the host's call log is checked for reads below the cursor. The
// oracle also checks the plan of core/outdent.h for the same editor, read
// directly, so that a fault of the core and a fault of the binding are told
// apart.
//
// Input layout (all numbers little-endian; a short input reads as zeros):
//   0      set-up bits: 1 CopySpaces stored on, 2 then set through the
//          dialog, 4 the dialog closed with item 3, 8 old texts scrambled,
//          16..32 the command the host refuses (none, GETINFO, GETSTRING,
//          REALTOTAB)
//   1      calls of that command answered before the refusals begin
//   2      tab size + 2 (mod 20)
//   3-4    cursor line (mod the line count)
//   5      cursor position (mod the line's length + 9: beyond the end too)
//   6      number of events - 1 (mod 4)
//   7-10   the check box the dialog leaves, 11-14 the item closing it
//          (absent with set-up bit 4)
//   then   a byte n and n bytes for the events, each a kind byte and the
//          bytes it takes (see ReadEvent); events past them are presses
//   then   the document: the rest, lines split at '\n'
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "abi/registry.h"
#include "standin/editor/editor.h"
#include "standin/far170/host.h"
#include "standin/far170/loaded_module.h"
#include "tests/editor_lines.h"

namespace {

using fuzz::Check;

constexpr char kRootKey[] = "Software\\Dentaro Fuzz";
constexpr char kSettingsKey[] = "Software\\Dentaro Fuzz\\Dentaro";
constexpr int kMaxLines = 2000;

standin::LoadedModule* module = nullptr;

// What the registry holds now: -1 not known yet, else 0 or 1.
int stored = -1;

void Store(bool on) {
  if (stored == (on ? 1 : 0)) return;
  HKEY key = nullptr;
  Check(RegCreateKeyA(HKEY_CURRENT_USER, kSettingsKey, &key) == ERROR_SUCCESS,
        "the settings key opens");
  const BYTE byte = on ? '1' : '0';
  Check(RegSetValueExA(key, "CopySpaces", 0, REG_SZ, &byte, 1) == ERROR_SUCCESS,
        "the setting is stored");
  RegCloseKey(key);
  stored = on ? 1 : 0;
}

// ---- The oracle -------------------------------------------------------------

bool IsBlank(char byte) { return byte == '\t' || byte == ' '; }

int LeadIndexOf(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!IsBlank(line[i])) return static_cast<int>(i);
  return -1;
}

struct Expected {
  int result = 0;
  bool outdents = false;       // the line is replaced and the cursor moved
  bool leadCase = false;
  bool sets = false;           // the line is set (an empty one that stays
                               // empty is not)
  std::string newLine;
  int column = 0;              // the cursor's column afterwards
  int indentationLength = 0;   // the reference's leading bytes
};

// The outcome of a BackSpace press on the editor as it is, from the rule.
Expected Outdent(const standin::Editor& editor, bool copySpaces) {
  Expected expected;
  const standin::Cursor cursor = editor.CursorAt();
  const std::string line(editor.Line(cursor.line));
  if (cursor.position == 0) return expected;
  const int lead = LeadIndexOf(line);
  if (lead >= 0 && lead != cursor.position) return expected;

  const int cursorColumn = editor.ColumnOf(cursor.line, cursor.position);
  std::string indentation;
  int column = 0;
  for (int above = cursor.line - 1; above >= 0; --above) {
    const int aboveLead = LeadIndexOf(editor.Line(above));
    if (aboveLead < 0) continue;
    const int aboveColumn = editor.ColumnOf(above, aboveLead);
    if (aboveColumn < cursorColumn) {
      indentation = editor.Line(above).substr(0, aboveLead);
      column = aboveColumn;
      break;
    }
  }
  expected.result = 1;
  expected.outdents = true;
  expected.leadCase = lead >= 0;
  expected.column = column;
  expected.indentationLength = static_cast<int>(indentation.size());
  if (lead >= 0)
    expected.newLine = indentation + line.substr(lead);
  else
    expected.newLine = copySpaces ? indentation : std::string();
  expected.sets = lead >= 0 || copySpaces || !line.empty();
  return expected;
}

// ---- Events -----------------------------------------------------------------

// Kind byte: with bit 128, a raw 20-byte record follows (bit 1 then makes it
// a key event, bit 2 its character 8); otherwise bits 0-1 pick a BackSpace
// press, a release, a press with random fields or another key, and bit 64
// first moves the cursor (two bytes: line, position).
INPUT_RECORD ReadEvent(fuzz::Input& in, standin::Editor& editor) {
  const std::uint8_t kind = in.Byte();
  INPUT_RECORD event;
  std::memset(&event, 0, sizeof event);
  if (kind & 0x80) {
    const std::string raw = in.Bytes(sizeof event);
    std::memcpy(&event, raw.data(), raw.size());
    if (kind & 1) event.EventType = KEY_EVENT;
    if (kind & 2) event.Event.KeyEvent.uChar.AsciiChar = 8;
    return event;
  }
  if (kind & 0x40) {
    const int line = in.Byte() % editor.LineCount();
    editor.SetCursor(line, in.Byte() % (editor.Line(line).size() + 9));
  }
  switch (kind & 3) {
    case 0:
      return standin::KeyEvent(8, true, 0x08);
    case 1:
      return standin::KeyEvent(8, false, 0x08);
    case 2: {
      const WORD virtualKey = in.Word();
      const DWORD controlKeys = in.Dword();
      return standin::KeyEvent(8, true, virtualKey, controlKeys, in.Word());
    }
    default: {
      const char character = static_cast<char>(in.Byte());
      return standin::KeyEvent(character, in.Byte() & 1, in.Word(), in.Dword());
    }
  }
}

// ---- Checks on the call log -------------------------------------------------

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

// The core's plan for the editor as it is agrees with the oracle.
void CheckPlan(const standin::Editor& editor, bool copySpaces, const Expected& expected) {
  outdent_cases::EditorLines lines(editor);
  const standin::Cursor cursor = editor.CursorAt();
  const outdent::Plan<char> plan = outdent::PlanBackSpace<char>(
      lines, outdent_cases::CursorOf(editor, cursor.line, cursor.position), copySpaces);
  Check(plan.outdent == expected.outdents, "the core outdents as the rule says");
  if (!plan.outdent) return;
  Check(plan.setLine == expected.sets, "the core sets the line as the rule says");
  if (plan.setLine)
    Check(outdent_cases::NewLineOf(plan) == expected.newLine, "the core's new line");
  Check(plan.targetColumn == expected.column, "the core's target column");
}

const char* CommandName(int command) {
  switch (command) {
    case ECTL_GETINFO: return "GETINFO";
    case ECTL_GETSTRING: return "GETSTRING ";
    case ECTL_REALTOTAB: return "REALTOTAB ";
    default: return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseOwnRegistryFile();
  module = new standin::LoadedModule();  // by its name, as the host loads it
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
  const int dialogSelected = in.Int();
  const int dialogResult = (setup & 4) ? 3 : in.Int();
  const bool viaDialog = setup & 2;
  static constexpr int kRefusable[] = {0, ECTL_GETINFO, ECTL_GETSTRING, ECTL_REALTOTAB};
  const int refusalKind = (setup >> 4) & 3;
  const int refused = kRefusable[refusalKind];

  // The events' bytes, then the document.
  const std::string eventPart = in.Bytes(in.Byte());
  const std::string document = in.Rest();

  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = document.find('\n', start);
    lines.push_back(document.substr(start, end - start));
    if (end == std::string::npos || lines.size() == kMaxLines) break;
    start = end + 1;
  }
  standin::Editor editor(std::move(lines), tabSize);
  const int line = cursorLine % editor.LineCount();
  editor.SetCursor(line, cursorPosition % (editor.Line(line).size() + 9));

  // Start-up: CopySpaces as stored, then perhaps changed through the dialog.
  standin::Host host(editor);
  const bool storedOn = setup & 1;
  Store(storedOn);
  const PluginStartupInfo info = host.StartupInfo(kRootKey, module->Path());
  module->SetStartupInfo(&info);
  int flag = storedOn ? -1 : 0;
  if (viaDialog) {
    host.SetDialogRunner([&](const standin::DialogCall&, FarDialogItem* items) {
      items[1].Selected = dialogSelected;
      return dialogResult;
    });
    module->Configure(0);
    if (dialogResult == 3) {
      flag = dialogSelected;
      stored = dialogSelected != 0 ? 1 : 0;
    }
  }
  host.ScrambleOldTexts(setup & 8);
  if (refused != 0) host.RefuseCommand(refused, refusalAfter);
  int refusedCalls = 0;  // calls of the refused command so far

  fuzz::Input events(reinterpret_cast<const std::uint8_t*>(eventPart.data()),
                     eventPart.size());
  for (int i = 0; i < eventCount; ++i) {
    const INPUT_RECORD event = ReadEvent(events, editor);
    const std::vector<std::string> before = editor.Lines();
    const standin::Cursor cursorBefore = editor.CursorAt();
    const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
    const bool backSpace = event.EventType == KEY_EVENT && key.uChar.AsciiChar == 8;
    const bool press = backSpace && key.bKeyDown != 0;
    Expected expected;
    if (press) {
      expected = Outdent(editor, flag != 0);
      CheckPlan(editor, flag != 0, expected);
    }
    else
      expected.result = backSpace ? 1 : 0;  // a release is consumed
    host.ClearCallLog();

    const int result = module->ProcessEditorInput(&event);

    Check(result == 0 || result == 1, "the result is 0 or 1");
    Check(host.Problems().empty(), "the host saw no misuse");
    const std::vector<std::string>& calls = host.CallLog();
    if (!press) Check(calls.empty(), "only a BackSpace press asks the editor");

    int callsOfRefused = 0;
    int sets = 0;  // SETSTRING calls
    int writes = 0;  // calls that change the editor
    for (const std::string& call : calls) {
      int read = 0;
      if (LineOfRead(call, read))
        Check(read >= -1 && read <= cursorBefore.line, "no line below the cursor is read");
      if (refused != 0 && call.rfind(CommandName(refused), 0) == 0) ++callsOfRefused;
      if (call.rfind("SETSTRING ", 0) == 0) ++sets;
      if (call.rfind("SET", 0) == 0 || call == "REDRAW") ++writes;
    }
    refusedCalls += callsOfRefused;
    const bool refusalMet = callsOfRefused > 0 && refusedCalls > refusalAfter;

    const std::vector<std::string>& after = editor.Lines();
    Check(after.size() == before.size(), "no line is added or removed");
    for (std::size_t n = 0; n < after.size(); ++n)
      if (static_cast<int>(n) != cursorBefore.line)
        Check(after[n] == before[n], "only the cursor's line changes");
    Check(editor.CursorAt().line == cursorBefore.line, "the cursor stays on its line");

    if (result == 0 || !expected.outdents) {
      Check(writes == 0, "an unhandled event sets nothing");
      Check(after == before, "an unhandled event changes no line");
      Check(editor.CursorAt().position == cursorBefore.position,
            "an unhandled event leaves the cursor");
    }
    if (refusalMet) {
      // An unfilled record is never acted on.
      Check(result == 0, "a refused command leaves the key to the editor");
      continue;
    }
    Check(result == expected.result, "the result follows the rule");
    if (!expected.outdents) continue;
    Check(after[cursorBefore.line] == expected.newLine, "the new line follows the rule");
    Check(sets == (expected.sets ? 1 : 0), "the line is set once, unless it stays empty");
    Check(editor.CursorColumn() == expected.column,
          "the cursor stands at the reference's lead column");
    if (expected.leadCase) {
      Check(editor.CursorAt().position == expected.indentationLength,
            "the cursor stands on the new line's lead");
      Check(editor.ColumnOf(cursorBefore.line, expected.indentationLength) ==
                expected.column,
            "the new line's lead column is the reference's");
    }
  }
  return 0;
}
