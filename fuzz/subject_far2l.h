// The far2l module as a subject of fuzz-backspace. It lives in a file of
// its own because far2l's declarations and interface 3's name the same
// exports (GetPluginInfoW, ProcessEditorInputW, ...) with other types, so
// the two cannot meet in one file: this header names no far2l type.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fuzz/backspace_input.h"

namespace fuzz_backspace {

// Loads the far2l module by its name, as far2l loads it, and gives this
// process a far2l profile of its own (FARSETTINGS). Once, before any
// Subject2l.
void StartFar2l();

struct Far2lEditor;

// The far2l editor as the oracle reads it (outdent_model.h): UTF-32 lines,
// far2l's screen cells as columns.
class Far2lModel {
 public:
  struct Cursor {
    int line, position;
  };
  explicit Far2lModel(const Far2lEditor& editor) : editor_(editor) {}

  int LineCount() const;
  const std::wstring& Line(int line) const;
  std::vector<std::wstring> Lines() const;
  Cursor CursorAt() const;
  int ColumnOf(int line, int position) const;
  int CursorColumn() const;

 private:
  const Far2lEditor& editor_;
};

class Subject2l {
 public:
  // The record is made from the event as it is offered, by far2l's rules.
  using Event = EventSpec;
  // A combining mark shares its cell with the character before it: the
  // cursor, moved to a cell, may stand on either.
  static constexpr bool kOneUnitAColumn = false;

  // The document's bytes below 128 as those units, the others as units
  // beyond ASCII; far2l keeps a tab size of 1 at least.
  Subject2l(const std::vector<std::string>& lines, int tabSize, const Setup& setup);
  ~Subject2l();

  // Starts the module; the flag the set-up leaves: 0 off, else on.
  int Start(const Setup& setup);

  Far2lModel Model() const;
  void SetCursor(int line, int position);
  bool Locked() const;

  static Event EventOf(const EventSpec& spec) { return spec; }
  // far2l's BackSpace press: virtual key 8 without Ctrl or Alt, the
  // character 0 from the terminal front end and 8 from the graphical one.
  static bool IsPress(const Event& event);
  // Releases are far2l's own.
  static bool IsConsumedRelease(const Event&) { return false; }
  int Offer(const Event& event);

  const std::vector<std::string>& CallLog() const;
  void ClearCallLog();
  bool SawNoMisuse() const;
  // Every line keeps its own end.
  void CheckOwnEditorRules() const;
  // The line set and the cursor move are one undo step.
  void CheckOwnOutdentCalls(const std::vector<std::string>& calls) const { CheckUndoPair(calls); }

 private:

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fuzz_backspace
