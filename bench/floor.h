// The floor of one handled BackSpace, written once for every host: the host
// calls the module makes for an outdent, in the plainest loop there is, with
// fixed buffers and no checks beyond the search's own. Each benchmark hands
// it its host's calls, each in its host's records (RecordCalls below, for
// the hosts whose EditorControl takes a command and its record):
//
//   using Unit;                                the host's text unit
//   bench::Cursor Info();                      ECTL_GETINFO
//   bench::Line<Unit> Read(intptr_t n);        ECTL_GETSTRING, -1 the cursor's
//   intptr_t Column(intptr_t n, intptr_t position);  ECTL_REALTOTAB
//   void MarkUndo(bool begin);                 an undo group begins or ends,
//                                              where the host has them
//   void Set(const Unit* text, intptr_t length, const Unit* end);  ECTL_SETSTRING
//   void MoveTo(intptr_t column);              ECTL_SETPOSITION
//   void Redraw();                             ECTL_REDRAW
//
// The cursor's line, its end and the indentation found are copied before the
// next call, as a host that hands out one shared buffer (far2l) needs.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace bench {

struct Cursor {
  std::intptr_t line, column;
};

template <class Unit>
struct Line {
  const Unit* text;
  std::intptr_t length;
  const Unit* end;
};

// The command numbers of a host whose EditorControl takes a command and its
// record; 0 for a command the host lacks.
struct Commands {
  int getInfo, getString, realToTab, setString, setPosition, redraw, undoRedo;
};

// The calls of such a host, in records with the fields of interface 1.70's
// (1.70 itself and far2l's wide interface), through its EditorControl.
// `UndoRedo` is void for a host without undo groups; a host whose SetString
// end is `kNullEnd` passes none.
template <class UnitType, class Control, Commands kCommands, class InfoRecord, class GetString,
          class ConvertPos, class SetString, class SetPosition, class UndoRedo, bool kNullEnd>
struct RecordCalls {
  using Unit = UnitType;
  Control control;

  Cursor Info() {
    InfoRecord info{};
    control(kCommands.getInfo, &info);
    return {info.CurLine, info.CurTabPos};
  }
  Line<Unit> Read(std::intptr_t number) {
    GetString get{};
    get.StringNumber = static_cast<int>(number);
    control(kCommands.getString, &get);
    return {get.StringText, get.StringLength, get.StringEOL};
  }
  std::intptr_t Column(std::intptr_t line, std::intptr_t position) {
    ConvertPos convert{static_cast<int>(line), static_cast<int>(position), -1};
    control(kCommands.realToTab, &convert);
    return convert.DestPos;
  }
  void MarkUndo([[maybe_unused]] bool begin) {
    if constexpr (!std::is_void_v<UndoRedo>) {
      UndoRedo undo{};
      undo.Command = begin ? 0 : 1;  // EUR_BEGIN, EUR_END
      control(kCommands.undoRedo, &undo);
    }
  }
  void Set(const Unit* text, std::intptr_t length, const Unit* end) {
    SetString set{-1, text, kNullEnd ? nullptr : end, static_cast<int>(length)};
    control(kCommands.setString, &set);
  }
  void MoveTo(std::intptr_t column) {
    SetPosition position{-1, -1, static_cast<int>(column), -1, -1, -1};
    control(kCommands.setPosition, &position);
  }
  void Redraw() { control(kCommands.redraw, nullptr); }
};

template <class Unit>
bool IsBlank(Unit unit) {
  return unit == Unit(' ') || unit == Unit('\t');
}

template <class Unit>
std::intptr_t LeadOf(const Line<Unit>& line) {
  std::intptr_t lead = 0;
  while (lead < line.length && IsBlank(line.text[lead])) ++lead;
  return lead;
}

template <class Calls>
int FloorBackSpace(Calls& calls) {
  using Unit = typename Calls::Unit;
  const Cursor cursor = calls.Info();
  const Line<Unit> current = calls.Read(-1);
  const std::intptr_t lead = LeadOf(current);
  Unit text[64];
  const std::intptr_t textLength = current.length - lead;
  std::memcpy(text, current.text + lead, textLength * sizeof(Unit));
  Unit end[8] = {};
  for (int i = 0; i < 7 && current.end != nullptr && current.end[i] != Unit(0); ++i)
    end[i] = current.end[i];

  Unit indentation[64];
  std::intptr_t indentationLength = 0;
  std::intptr_t column = 0;
  for (std::intptr_t line = cursor.line - 1; line >= 0; --line) {
    const Line<Unit> above = calls.Read(line);
    const std::intptr_t aboveLead = LeadOf(above);
    if (aboveLead == above.length) continue;
    const std::intptr_t aboveColumn = calls.Column(line, aboveLead);
    if (aboveColumn < cursor.column) {
      std::memcpy(indentation, above.text, aboveLead * sizeof(Unit));
      indentationLength = aboveLead;
      column = aboveColumn;
      break;
    }
  }

  Unit newText[128];
  std::memcpy(newText, indentation, indentationLength * sizeof(Unit));
  std::memcpy(newText + indentationLength, text, textLength * sizeof(Unit));
  newText[indentationLength + textLength] = Unit(0);
  calls.MarkUndo(true);
  calls.Set(newText, indentationLength + textLength, end);
  calls.MoveTo(column);
  calls.MarkUndo(false);
  calls.Redraw();
  return 1;
}

}  // namespace bench
