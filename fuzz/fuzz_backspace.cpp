// fuzz-backspace: key events offered to the loaded modules of all three host
// interfaces, the 1.70 module's ProcessEditorInput, the interface-3 module's
// ProcessEditorInputW and the far2l module's ProcessEditorInputW, each
// through its stand-in host, over random documents, tab sizes, cursors and
// settings. Every input runs on each module in turn. After each event the
// outcome is compared with the one oracle of the outdent rule
// (fuzz/outdent_model.h), read from the subject's editor model alone, and
// the host's call log is checked for reads below the cursor. For the 8-bit
// editor the plan of core/outdent.h is checked against the oracle too, so
// that a fault of the core and a fault of a binding are told apart. The
// modules that group their change for undo (interface 3, far2l) are held to
// the undo pair, and their lines to their own ends.
//
// Input layout (all numbers little-endian; a short input reads as zeros):
//   0      set-up bits: 1 CopySpaces stored on, 2 then set through the
//          dialog, 4 the dialog closed with item 3, 8 old texts scrambled
//          (1.70, interface 3), 16..32 the command the host refuses (none,
//          GETINFO, GETSTRING, REALTOTAB), 64 every line ends in CR LF
//          (far2l), 128 the editor locked (far2l)
//   1      calls of that command answered before the refusals begin
//   2      tab size + 2 (mod 20; far2l keeps it at 1 at least)
//   3-4    cursor line (mod the line count)
//   5      cursor position (mod the line's length + 9: beyond the end too)
//   6      number of events - 1 (mod 4)
//   7-10   the check box the dialog leaves, 11-14 the item closing it
//          (absent with set-up bit 4)
//   then   a byte n and n bytes for the events, each a kind byte and the
//          bytes it takes (see ReadEvent); events past them are presses
//   then   the document: the rest, lines split at '\n'
// Each module's text unit holds one byte of the document: the interface-3
// module gets every byte as one UTF-16 unit; the far2l module gets a byte
// below 128 as that unit and one of 128 or more as a unit beyond ASCII
// (kWideUnits), as UTF-32.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz/backspace_input.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/outdent_model.h"
#include "fuzz/subject_far2l.h"
#include "abi/registry.h"
#include "standin/editor/editor.h"
#include "standin/far170/host.h"
#include "standin/far170/loaded_module.h"
#include "standin/far3/host.h"
#include "standin/far3/loaded_module.h"
#include "tests/editor_lines.h"

namespace {

using fuzz::Check;
using namespace fuzz_backspace;

static_assert(sizeof(INPUT_RECORD) <= kRawBytes);

constexpr char kRootKey[] = "Software\\Dentaro Fuzz";
constexpr char kSettingsKey[] = "Software\\Dentaro Fuzz\\Dentaro";
constexpr int kMaxLines = 2000;

standin_far170::LoadedModule* module170 = nullptr;
standin_far3::LoadedModule* module3 = nullptr;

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

// The record a 1.70 host hands over for an event; the interface-3 record
// holds the same.
INPUT_RECORD Record170Of(const EventSpec& spec) {
  INPUT_RECORD event;
  std::memset(&event, 0, sizeof event);
  switch (spec.kind) {
    case EventSpec::kPress:
    case EventSpec::kPressBoth: return standin_far170::KeyEvent(8, true, 0x08);
    case EventSpec::kRelease: return standin_far170::KeyEvent(8, false, 0x08);
    case EventSpec::kPressWithFields:
      return standin_far170::KeyEvent(8, true, spec.otherField, spec.controlKeys, spec.repeatCount);
    case EventSpec::kAnother:
      return standin_far170::KeyEvent(static_cast<char>(spec.character), spec.keyDown,
                                      spec.virtualKey, spec.controlKeys);
    case EventSpec::kIdle:
      event.EventType = KEY_EVENT;
      return event;
    case EventSpec::kRaw:
      std::memcpy(&event, spec.raw.data(), std::min(spec.raw.size(), sizeof event));
      if (spec.rawKeyEvent) event.EventType = KEY_EVENT;
      if (spec.rawBackSpace) event.Event.KeyEvent.uChar.AsciiChar = 8;
      return event;
  }
  return event;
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

// ---- The subjects ---------------------------------------------------------------
// Each serves the same document to its module and offers the same events;
// Model() shows its editor as the oracle reads it (outdent_model.h). The
// third, far2l's, is in subject_far2l.h.

class Subject170 {
 public:
  using Event = INPUT_RECORD;
  // Each unit shows in columns of its own, so a column names one position.
  static constexpr bool kOneUnitAColumn = true;

  Subject170(std::vector<std::string> lines, int tabSize, const Setup&)
      : editor_(std::move(lines), tabSize) {}

  // Starts the module; the flag the set-up leaves: 0 off, else on.
  int Start(const Setup& setup) {
    Store(setup.storedOn);
    const PluginStartupInfo info = host_.StartupInfo(kRootKey, module170->Path());
    module170->SetStartupInfo(&info);
    int flag = setup.storedOn ? -1 : 0;
    if (setup.viaDialog) {
      host_.SetDialogRunner([&](const standin_far170::DialogCall&, FarDialogItem* items) {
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
  bool Locked() const { return false; }

  static Event EventOf(const EventSpec& spec) { return Record170Of(spec); }
  // The 1.70 host's BackSpace: its 8-bit character is 8.
  static bool IsBackSpace(const Event& event) {
    return event.EventType == KEY_EVENT && event.Event.KeyEvent.uChar.AsciiChar == 8;
  }
  static bool IsPress(const Event& event) {
    return IsBackSpace(event) && event.Event.KeyEvent.bKeyDown != 0;
  }
  // Every release of the BackSpace character is consumed.
  static bool IsConsumedRelease(const Event& event) {
    return IsBackSpace(event) && event.Event.KeyEvent.bKeyDown == 0;
  }
  int Offer(const Event& event) { return module170->ProcessEditorInput(&event); }

  const std::vector<std::string>& CallLog() { return host_.CallLog(); }
  void ClearCallLog() { host_.ClearCallLog(); }
  bool SawNoMisuse() { return host_.Problems().empty(); }
  void CheckOwnEditorRules() const {}
  // A 1.70 module cannot group its change for undo.
  void CheckOwnOutdentCalls(const std::vector<std::string>&) const {}

 private:
  standin::Editor editor_;
  standin_far170::Host host_{editor_};
};

class Subject3 {
 public:
  using Event = far3::ProcessEditorInputInfo;
  static constexpr bool kOneUnitAColumn = true;

  Subject3(const std::vector<std::string>& lines, int tabSize, const Setup&)
      : model_(lines, tabSize) {
    std::vector<standin_far3::Text> units;
    for (const std::string& line : lines) units.push_back(Widen(line));
    editor_ = standin_far3::Editor::Of(std::move(units), 0, 0, model_.TabSize());
    for (const standin_far3::Line& line : editor_.lines) ends_.push_back(line.end);
  }

  int Start(const Setup& setup) {
    host_.Settings()[u"CopySpaces"] = {far3::FST_QWORD, setup.storedOn ? 1u : 0u};
    const far3::PluginStartupInfo info = host_.StartupInfo(module3->Path());
    module3->SetStartupInfoW(&info);
    int flag = setup.storedOn ? -1 : 0;
    if (setup.viaDialog) {
      host_.SetDialogRunner([&](const standin_far3::DialogCall&, auto& checks) -> std::intptr_t {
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
    for (const standin_far3::Line& line : editor_.lines) {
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
  bool Locked() const { return false; }

  // The same record with a 16-bit character: the interface-3 host's event.
  static Event EventOf(const EventSpec& spec) {
    const INPUT_RECORD record = Record170Of(spec);
    Event event;
    std::memset(&event, 0, sizeof event);
    event.StructSize = sizeof event;
    static_assert(sizeof record == sizeof event.Rec);
    std::memcpy(&event.Rec, &record, sizeof record);
    return event;
  }
  // The interface-3 host's BackSpace: its 16-bit character is 8, typed or
  // played back by a macro, without Ctrl or Alt (with them the key is the
  // editor's).
  static bool IsBackSpace(const Event& event) {
    constexpr far3::DWORD kCtrlOrAlt = far3::LEFT_CTRL_PRESSED | far3::RIGHT_CTRL_PRESSED |
                                       far3::LEFT_ALT_PRESSED | far3::RIGHT_ALT_PRESSED;
    return (event.Rec.EventType == far3::KEY_EVENT ||
            event.Rec.EventType == far3::FARMACRO_KEY_EVENT) &&
           event.Rec.Event.KeyEvent.uChar.UnicodeChar == 8 &&
           (event.Rec.Event.KeyEvent.dwControlKeyState & kCtrlOrAlt) == 0;
  }
  static bool IsPress(const Event& event) {
    return IsBackSpace(event) && event.Rec.Event.KeyEvent.bKeyDown != 0;
  }
  // Every release of the BackSpace character is consumed.
  static bool IsConsumedRelease(const Event& event) {
    return IsBackSpace(event) && event.Rec.Event.KeyEvent.bKeyDown == 0;
  }
  int Offer(const Event& event) { return static_cast<int>(module3->ProcessEditorInputW(&event)); }

  const std::vector<std::string>& CallLog() { return host_.CallLog(); }
  void ClearCallLog() { host_.ClearCallLog(); }
  bool SawNoMisuse() { return host_.Problems().empty(); }
  // Every line keeps its own end (the last its lack of one).
  void CheckOwnEditorRules() const {
    for (std::size_t n = 0; n < editor_.lines.size(); ++n)
      Check(editor_.lines[n].end == ends_[n], "every line keeps its end");
  }
  // The line set and the cursor move are one undo step.
  void CheckOwnOutdentCalls(const std::vector<std::string>& calls) const { CheckUndoPair(calls); }

 private:
  static standin_far3::Text Widen(const std::string& bytes) {
    standin_far3::Text units;
    for (unsigned char byte : bytes) units += static_cast<char16_t>(byte);
    return units;
  }

  standin::Editor model_;
  standin_far3::Editor editor_;
  std::vector<standin_far3::Text> ends_;  // each line's end as the document had it
  standin_far3::Host host_{editor_, GlobalGuid()};

  static far3::GUID GlobalGuid() {
    far3::GlobalInfo global{sizeof global, {}, {}, {}, nullptr, nullptr, nullptr, nullptr};
    module3->GetGlobalInfoW(&global);
    return global.Guid;
  }
};

// ---- Running one subject ------------------------------------------------------

// The core's plan for the editor as it is agrees with the oracle.
void CheckPlan(const standin::Editor& editor, bool copySpaces,
               const outdent_model::Expected<char>& expected) {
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
    const auto& model = subject.Model();
    const auto before = model.Lines();
    const auto cursorBefore = model.CursorAt();
    const bool press = Subject::IsPress(event);
    decltype(outdent_model::Outdent(model, false)) expected;
    if (press) {
      expected = outdent_model::Outdent(model, flag != 0, subject.Locked());
      if constexpr (std::is_same_v<std::decay_t<decltype(model)>, standin::Editor>)
        CheckPlan(model, flag != 0, expected);
    } else {
      expected.result = Subject::IsConsumedRelease(event) ? 1 : 0;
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

    const auto& outcome = subject.Model();
    const auto after = outcome.Lines();
    Check(after.size() == before.size(), "no line is added or removed");
    for (std::size_t n = 0; n < after.size(); ++n)
      if (static_cast<int>(n) != cursorBefore.line)
        Check(after[n] == before[n], "only the cursor's line changes");
    Check(outcome.CursorAt().line == cursorBefore.line, "the cursor stays on its line");
    subject.CheckOwnEditorRules();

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
      if (Subject::kOneUnitAColumn)
        Check(outcome.CursorAt().position == expected.indentationLength,
              "the cursor stands on the new line's lead");
      Check(outcome.ColumnOf(cursorBefore.line, expected.indentationLength) == expected.column,
            "the new line's lead column is the reference's");
    }
    if (expected.sets) subject.CheckOwnOutdentCalls(calls);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseOwnRegistryFile();
  // By their names, as the hosts load them.
  module170 = new standin_far170::LoadedModule();
  if (!module170->IsLoaded()) fuzz::Fail(module170->Error().c_str());
  module3 = new standin_far3::LoadedModule();
  if (!module3->IsLoaded()) fuzz::Fail(module3->Error().c_str());
  StartFar2l();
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
  setup.crLf = setupBits & 64;
  setup.locked = setupBits & 128;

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

  Subject170 subject170(lines, tabSize, setup);
  subject170.SetCursor(line, position);
  Run(subject170, setup, eventCount, eventPart);

  Subject3 subject3(lines, tabSize, setup);
  subject3.SetCursor(line, position);
  Run(subject3, setup, eventCount, eventPart);

  Subject2l subject2l(lines, tabSize, setup);
  subject2l.SetCursor(line, position);
  Run(subject2l, setup, eventCount, eventPart);
  return 0;
}
