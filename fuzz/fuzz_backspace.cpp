// fuzz-backspace: key events offered to the loaded modules of both host
// generations, the 1.70 module's ProcessEditorInput and the interface-3
// module's ProcessEditorInputW, each through its stand-in host, over random
// documents, tab sizes, cursors and settings. After each event the outcome
// is compared with a small oracle of the outdent rule written here from the
// editor model alone, the same for both, and the host's call log is checked
// for reads below the cursor. The oracle also checks the plan of
// core/outdent.h for the same editor, read directly, so that a fault of the
// core and a fault of a binding are told apart.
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
// Each module's text unit holds one byte of the document: the interface-3
// module gets every byte as one UTF-16 unit.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "abi/registry.h"
#include "standin/editor/editor.h"
#include "standin/far170/host.h"
#include "standin/far170/loaded_module.h"
#include "standin/far3/host.h"
#include "standin/far3/loaded_module.h"
#include "tests/editor_lines.h"

namespace {

using fuzz::Check;

constexpr char kRootKey[] = "Software\\Dentaro Fuzz";
constexpr char kSettingsKey[] = "Software\\Dentaro Fuzz\\Dentaro";
constexpr int kMaxLines = 2000;

standin::LoadedModule* module170 = nullptr;
standin3::LoadedModule3* module3 = nullptr;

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

// ---- The set-up an input asks for --------------------------------------------

struct Setup {
  bool storedOn;
  bool viaDialog;
  int dialogSelected, dialogResult;
  bool scramble;
  int refusalKind;  // 0 none, 1 GETINFO, 2 GETSTRING, 3 REALTOTAB
  int refusalAfter;
};

// ---- The two subjects ----------------------------------------------------------
// Each serves the same document to its module and offers the same events;
// Model() shows its editor as the oracle reads it.

class Subject170 {
 public:
  using Event = INPUT_RECORD;

  Subject170(std::vector<std::string> lines, int tabSize) : editor_(std::move(lines), tabSize) {}

  // Starts the module; the flag the set-up leaves: 0 off, else on.
  int Start(const Setup& setup) {
    Store(setup.storedOn);
    const PluginStartupInfo info = host_.StartupInfo(kRootKey, module170->Path());
    module170->SetStartupInfo(&info);
    int flag = setup.storedOn ? -1 : 0;
    if (setup.viaDialog) {
      host_.SetDialogRunner([&](const standin::DialogCall&, FarDialogItem* items) {
        items[1].Selected = setup.dialogSelected;
        return setup.dialogResult;
      });
      module170->Configure(0);
      if (setup.dialogResult == 3) {
        flag = setup.dialogSelected;
        stored = setup.dialogSelected != 0 ? 1 : 0;
      }
    }
    host_.ScrambleOldTexts(setup.scramble);
    static constexpr int kRefusable[] = {0, ECTL_GETINFO, ECTL_GETSTRING, ECTL_REALTOTAB};
    if (setup.refusalKind != 0) host_.RefuseCommand(kRefusable[setup.refusalKind], setup.refusalAfter);
    return flag;
  }

  const standin::Editor& Model() { return editor_; }
  void SetCursor(int line, int position) { editor_.SetCursor(line, position); }

  static Event EventOf(const INPUT_RECORD& record) { return record; }
  // The 1.70 host's BackSpace: its 8-bit character is 8.
  static bool IsBackSpace(const Event& event) {
    return event.EventType == KEY_EVENT && event.Event.KeyEvent.uChar.AsciiChar == 8;
  }
  static bool IsPress(const Event& event) { return event.Event.KeyEvent.bKeyDown != 0; }
  int Offer(const Event& event) { return module170->ProcessEditorInput(&event); }

  const std::vector<std::string>& CallLog() { return host_.CallLog(); }
  void ClearCallLog() { host_.ClearCallLog(); }
  bool SawNoMisuse() { return host_.Problems().empty(); }

 private:
  standin::Editor editor_;
  standin::Host host_{editor_};
};

class Subject3 {
 public:
  using Event = far3::ProcessEditorInputInfo;

  Subject3(const std::vector<std::string>& lines, int tabSize) : model_(lines, tabSize) {
    std::vector<standin3::Text> units;
    for (const std::string& line : lines) units.push_back(Widen(line));
    editor_ = standin3::Editor::Of(std::move(units), 0, 0, model_.TabSize());
  }

  int Start(const Setup& setup) {
    host_.Settings()[u"CopySpaces"] = {far3::FST_QWORD, setup.storedOn ? 1u : 0u};
    const far3::PluginStartupInfo info = host_.StartupInfo(module3->Path());
    module3->SetStartupInfoW(&info);
    int flag = setup.storedOn ? -1 : 0;
    if (setup.viaDialog) {
      host_.SetDialogRunner([&](const standin3::DialogCall&, auto& checks) -> std::intptr_t {
        checks[1] = setup.dialogSelected;
        return setup.dialogResult;
      });
      module3->ConfigureW(nullptr);
      if (setup.dialogResult == 3) flag = setup.dialogSelected;
    }
    host_.ScrambleOldTexts(setup.scramble);
    static constexpr far3::EDITOR_CONTROL_COMMANDS kRefusable[] = {
        far3::ECTL_GETINFO, far3::ECTL_GETINFO, far3::ECTL_GETSTRING, far3::ECTL_REALTOTAB};
    if (setup.refusalKind != 0) host_.RefuseCommand(kRefusable[setup.refusalKind], setup.refusalAfter);
    return flag;
  }

  // The editor narrowed unit for unit: every unit came from one byte.
  const standin::Editor& Model() {
    std::vector<std::string> lines;
    for (const standin3::Line& line : editor_.lines) {
      std::string bytes;
      for (char16_t unit : line.text) {
        Check(unit < 256, "every unit is one the document had");
        bytes += static_cast<char>(unit);
      }
      lines.push_back(std::move(bytes));
    }
    model_ = standin::Editor(std::move(lines), editor_.tabSize);
    model_.SetCursor(static_cast<int>(editor_.cursorLine), static_cast<int>(editor_.cursorPosition));
    return model_;
  }
  void SetCursor(int line, int position) {
    editor_.cursorLine = line;
    editor_.cursorPosition = position;
  }

  // The same record with a 16-bit character: the interface-3 host's event.
  static Event EventOf(const INPUT_RECORD& record) {
    Event event;
    std::memset(&event, 0, sizeof event);
    event.StructSize = sizeof event;
    static_assert(sizeof record == sizeof event.Rec);
    std::memcpy(&event.Rec, &record, sizeof record);
    return event;
  }
  // The interface-3 host's BackSpace: its 16-bit character is 8, typed or
  // played back by a macro.
  static bool IsBackSpace(const Event& event) {
    return (event.Rec.EventType == far3::KEY_EVENT ||
            event.Rec.EventType == far3::FARMACRO_KEY_EVENT) &&
           event.Rec.Event.KeyEvent.uChar.UnicodeChar == 8;
  }
  static bool IsPress(const Event& event) { return event.Rec.Event.KeyEvent.bKeyDown != 0; }
  int Offer(const Event& event) { return static_cast<int>(module3->ProcessEditorInputW(&event)); }

  const std::vector<std::string>& CallLog() { return host_.CallLog(); }
  void ClearCallLog() { host_.ClearCallLog(); }
  bool SawNoMisuse() { return host_.Problems().empty(); }

 private:
  static standin3::Text Widen(const std::string& bytes) {
    standin3::Text units;
    for (unsigned char byte : bytes) units += static_cast<char16_t>(byte);
    return units;
  }

  standin::Editor model_;
  standin3::Editor editor_;
  standin3::Host3 host_{editor_, GlobalGuid()};

  static far3::GUID GlobalGuid() {
    far3::GlobalInfo global{};
    module3->GetGlobalInfoW(&global);
    return global.Guid;
  }
};

// ---- Events -----------------------------------------------------------------

// Kind byte: with bit 128, a raw 20-byte record follows (bit 1 then makes it
// a key event, bit 2 its character 8); otherwise bits 0-1 pick a BackSpace
// press, a release, a press with random fields or another key, and bit 64
// first moves the cursor (two bytes: line, position).
template <class Subject>
INPUT_RECORD ReadEvent(fuzz::Input& in, Subject& subject) {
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
    const standin::Editor& editor = subject.Model();
    const int line = in.Byte() % editor.LineCount();
    subject.SetCursor(line, in.Byte() % (editor.Line(line).size() + 9));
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

// The call log's name of each refusable command, by refusal kind.
constexpr const char* kRefusedNames[] = {nullptr, "GETINFO", "GETSTRING ", "REALTOTAB "};

// Runs the events on one subject, checking each outcome against the oracle.
template <class Subject>
void Run(Subject& subject, const Setup& setup, int eventCount, const std::string& eventPart) {
  const int flag = subject.Start(setup);
  int refusedCalls = 0;  // calls of the refused command so far
  const char* refusedName = kRefusedNames[setup.refusalKind];

  fuzz::Input events(reinterpret_cast<const std::uint8_t*>(eventPart.data()),
                     eventPart.size());
  for (int i = 0; i < eventCount; ++i) {
    const typename Subject::Event event = Subject::EventOf(ReadEvent(events, subject));
    const standin::Editor& model = subject.Model();
    const std::vector<std::string> before = model.Lines();
    const standin::Cursor cursorBefore = model.CursorAt();
    const bool backSpace = Subject::IsBackSpace(event);
    const bool press = backSpace && Subject::IsPress(event);
    Expected expected;
    if (press) {
      expected = Outdent(model, flag != 0);
      CheckPlan(model, flag != 0, expected);
    } else {
      expected.result = backSpace ? 1 : 0;  // a release is consumed
    }
    subject.ClearCallLog();

    const int result = subject.Offer(event);

    Check(result == 0 || result == 1, "the result is 0 or 1");
    Check(subject.SawNoMisuse(), "the host saw no misuse");
    const std::vector<std::string>& calls = subject.CallLog();
    if (!press) Check(calls.empty(), "only a BackSpace press asks the editor");

    int callsOfRefused = 0;
    int sets = 0;    // SETSTRING calls
    int writes = 0;  // calls that change the editor or its undo history
    for (const std::string& call : calls) {
      int read = 0;
      if (LineOfRead(call, read))
        Check(read >= -1 && read <= cursorBefore.line, "no line below the cursor is read");
      if (refusedName != nullptr && call.rfind(refusedName, 0) == 0) ++callsOfRefused;
      if (call.rfind("SETSTRING ", 0) == 0) ++sets;
      if (call.rfind("SET", 0) == 0 || call.rfind("UNDO", 0) == 0 || call == "REDRAW")
        ++writes;
    }
    refusedCalls += callsOfRefused;
    const bool refusalMet = callsOfRefused > 0 && refusedCalls > setup.refusalAfter;

    const standin::Editor& outcome = subject.Model();
    const std::vector<std::string> after = outcome.Lines();
    Check(after.size() == before.size(), "no line is added or removed");
    for (std::size_t n = 0; n < after.size(); ++n)
      if (static_cast<int>(n) != cursorBefore.line)
        Check(after[n] == before[n], "only the cursor's line changes");
    Check(outcome.CursorAt().line == cursorBefore.line, "the cursor stays on its line");

    if (result == 0 || !expected.outdents) {
      Check(writes == 0, "an unhandled event sets nothing");
      Check(after == before, "an unhandled event changes no line");
      Check(outcome.CursorAt().position == cursorBefore.position,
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
    Check(outcome.CursorColumn() == expected.column,
          "the cursor stands at the reference's lead column");
    if (expected.leadCase) {
      Check(outcome.CursorAt().position == expected.indentationLength,
            "the cursor stands on the new line's lead");
      Check(outcome.ColumnOf(cursorBefore.line, expected.indentationLength) == expected.column,
            "the new line's lead column is the reference's");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseOwnRegistryFile();
  // By their names, as the hosts load them.
  module170 = new standin::LoadedModule();
  if (!module170->IsLoaded()) fuzz::Fail(module170->Error().c_str());
  module3 = new standin3::LoadedModule3();
  if (!module3->IsLoaded()) fuzz::Fail(module3->Error().c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t setupBits = in.Byte();
  Setup setup;
  setup.refusalAfter = in.Byte() % 8;
  const int tabSize = in.Byte() % 20 - 2;
  const int cursorLine = in.Word();
  const int cursorPosition = in.Byte();
  const int eventCount = in.Byte() % 4 + 1;
  setup.dialogSelected = in.Int();
  setup.dialogResult = (setupBits & 4) ? 3 : in.Int();
  setup.storedOn = setupBits & 1;
  setup.viaDialog = setupBits & 2;
  setup.scramble = setupBits & 8;
  setup.refusalKind = (setupBits >> 4) & 3;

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
  const int line = cursorLine % static_cast<int>(lines.size());
  const int position = cursorPosition % (lines[line].size() + 9);

  Subject170 far170(lines, tabSize);
  far170.SetCursor(line, position);
  Run(far170, setup, eventCount, eventPart);

  Subject3 far3(lines, tabSize);
  far3.SetCursor(line, position);
  Run(far3, setup, eventCount, eventPart);
  return 0;
}
