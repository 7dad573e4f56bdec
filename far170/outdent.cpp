// The rule itself is in core/outdent.h; this file only turns editor commands
// into it and carries out its plan.
#include "far170/outdent.h"

#include "core/line_end.h"
#include "core/outdent.h"
#include "core/text_buffer.h"

namespace dentaro_far170 {

using namespace dentaro;  // the core's shared pieces

namespace {

constexpr char kBackSpace = 8;

// The editor's lines as the outdent decision reads them, through
// EditorControl.
class EditorLines {
 public:
  explicit EditorLines(FARAPIEDITORCONTROL control) : control_(control) {}

  // The cursor's line; its end is copied too, to be passed back when the
  // line is set: a line set without an end gets the editor's default one
  // where it had none (a last line without a line break). An end the host
  // did not give stays unknown, and the line is set without one.
  outdent::TextView<char> CursorText() {
    EditorGetString line{};
    line.StringNumber = -1;
    control_(ECTL_GETSTRING, &line);
    end_.Assign(line.StringEOL);
    return {line.StringText, line.StringLength};
  }

  outdent::TextView<char> Text(std::intptr_t lineNumber) {
    EditorGetString line{};
    line.StringNumber = static_cast<int>(lineNumber);
    control_(ECTL_GETSTRING, &line);
    return {line.StringText, line.StringLength};
  }

  // The cursor line's end as CursorText copied it; null when unknown.
  const char* End() const { return end_.Text(); }

  // The screen column of a byte; -1 when the host did not answer.
  std::intptr_t Column(std::intptr_t lineNumber, std::intptr_t byteIndex) {
    EditorConvertPos convert{static_cast<int>(lineNumber),
                             static_cast<int>(byteIndex), -1};
    control_(ECTL_REALTOTAB, &convert);
    return convert.DestPos;
  }

  outdent::TextView<char> Keep(outdent::TextView<char> piece) {
    if (!kept_.Assign(piece)) return {nullptr, 0};
    return kept_.AsView();
  }

 private:
  FARAPIEDITORCONTROL control_;
  ByteBuffer kept_;
  LineEnd<char> end_;
};

// Outdents the cursor's line if BackSpace has that meaning there. False when
// the editor was left untouched and is to handle the key itself: the cursor
// is elsewhere, the host left a record unfilled, or memory ran out.
bool OutdentCursorLine(FARAPIEDITORCONTROL control, bool copySpaces) {
  EditorInfo info{};
  control(ECTL_GETINFO, &info);
  // A locked editor would refuse the line but still take the cursor move.
  if ((info.CurState & ECSTATE_LOCKED) != 0) return false;
  EditorLines lines(control);
  const outdent::Plan<char> plan = outdent::PlanBackSpace<char>(
      lines, {info.CurLine, info.CurPos, info.CurTabPos}, copySpaces);
  if (!plan.outdent) return false;

  ByteBuffer newText;
  if (plan.setLine) {
    if (!newText.Assign(plan.indentation, plan.rest)) return false;
    EditorSetString set{};
    set.StringNumber = -1;
    set.StringText = newText.Text();
    set.StringEOL = lines.End();
    set.StringLength = static_cast<int>(newText.Length());
    control(ECTL_SETSTRING, &set);
  }

  EditorSetPosition position{-1, -1, static_cast<int>(plan.targetColumn),
                             -1, -1, -1};
  control(ECTL_SETPOSITION, &position);
  control(ECTL_REDRAW, nullptr);
  return true;
}

}  // namespace

int OutdentOnBackSpace(const INPUT_RECORD& event, FARAPIEDITORCONTROL control,
                       bool copySpaces) {
  if (event.EventType != KEY_EVENT) return 0;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  if (key.uChar.AsciiChar != kBackSpace) return 0;
  // Every release of such a key is consumed and nothing else is done, also
  // one whose press the editor handled itself: nothing is kept between
  // events, so a release cannot be told by what its press did.
  if (!key.bKeyDown) return 1;
  if (control == nullptr) return 0;
  return OutdentCursorLine(control, copySpaces) ? 1 : 0;
}

}  // namespace dentaro_far170
