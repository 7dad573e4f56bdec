#include "far2l/outdent.h"

#include "core/line_end.h"
#include "core/outdent.h"
#include "core/text_buffer.h"

namespace dentaro_far2l {
namespace {

using namespace far2l;
using View = outdent::TextView<wchar_t>;

constexpr View kUnreadable{nullptr, 0};

// Held down with BackSpace, these give it the editor's own meanings
// (Ctrl+BackSpace deletes a word, Alt+BackSpace undoes).
constexpr DWORD kCtrlOrAlt =
    LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED | LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

// The editor's lines as the outdent decision reads them, through
// EditorControl. A record whose call failed, or that came back with a null
// text or a negative length, is unreadable.
class EditorLines {
 public:
  explicit EditorLines(FARAPIEDITORCONTROL control) : control_(control) {}

  // The cursor's line; its line end is copied too, to be passed back when
  // the line is set. far2l hands out one shared buffer for every line of
  // ASCII text, so what it gave for this line changes once another is read.
  View CursorText() {
    const wchar_t* end = nullptr;
    const View text = Fetch(-1, &end);
    if (text.data == nullptr || !end_.Assign(end)) return kUnreadable;
    return text;
  }

  View Text(std::intptr_t lineNumber) { return Fetch(lineNumber, nullptr); }

  // The screen cell of a unit (tabs to their stop, wide characters two
  // cells); -1 when the host did not answer.
  std::intptr_t Column(std::intptr_t lineNumber, std::intptr_t index) {
    EditorConvertPos convert{static_cast<int>(lineNumber), static_cast<int>(index), -1};
    if (control_(ECTL_REALTOTAB, &convert) == 0) return -1;
    return convert.DestPos;
  }

  View Keep(View piece) {
    if (!kept_.Assign(piece)) return kUnreadable;
    return kept_.AsView();
  }

  // The cursor line's end as CursorText copied it, NUL-terminated.
  const wchar_t* End() const { return end_.Text(); }

 private:
  // One record serves every line; what a call must fill is reset before it.
  View Fetch(std::intptr_t lineNumber, const wchar_t** end) {
    line_.StringNumber = static_cast<int>(lineNumber);
    line_.StringText = nullptr;
    line_.StringEOL = nullptr;
    line_.StringLength = -1;
    if (control_(ECTL_GETSTRING, &line_) == 0 || line_.StringText == nullptr ||
        line_.StringLength < 0)
      return kUnreadable;
    if (end != nullptr) *end = line_.StringEOL;
    return {line_.StringText, line_.StringLength};
  }

  FARAPIEDITORCONTROL control_;
  EditorGetString line_{};
  dentaro::TextBuffer<wchar_t> kept_;
  dentaro::LineEnd<wchar_t> end_;
};

void UndoStep(FARAPIEDITORCONTROL control, int command) {
  EditorUndoRedo undo{command, {0, 0, 0}};
  control(ECTL_UNDOREDO, &undo);
}

// Outdents the cursor's line of the current editor if BackSpace has that
// meaning there. False when the editor was left untouched and is to handle
// the key itself.
bool OutdentCursorLine(FARAPIEDITORCONTROL control, bool copySpaces) {
  EditorInfo info{};
  info.CurLine = info.CurPos = info.CurTabPos = -1;
  if (control(ECTL_GETINFO, &info) == 0) return false;
  // A negative cursor is one the host did not fill. A locked editor refuses
  // the line but still takes the cursor move, so it is left alone at once.
  if (info.CurLine < 0 || info.CurPos < 0 || info.CurTabPos < 0) return false;
  if ((info.CurState & ECSTATE_LOCKED) != 0) return false;

  EditorLines lines(control);
  const outdent::Plan<wchar_t> plan = outdent::PlanBackSpace<wchar_t>(
      lines, {info.CurLine, info.CurPos, info.CurTabPos}, copySpaces);
  if (!plan.outdent) return false;

  // The new line is built before anything is changed, so that running out
  // of memory leaves the editor as it was.
  dentaro::TextBuffer<wchar_t> newText;
  if (plan.setLine && !newText.Assign(plan.indentation, plan.rest)) return false;

  // The line set and the cursor move are one step for the editor's undo;
  // without the pair far2l merges two outdents of one unit into one step.
  if (plan.setLine) {
    UndoStep(control, EUR_BEGIN);
    // The line's own end: a null one would take the file's last line's.
    EditorSetString set{-1, newText.Text(), lines.End(),
                        static_cast<int>(newText.Length())};
    control(ECTL_SETSTRING, &set);
  }
  EditorSetPosition position{-1, -1, static_cast<int>(plan.targetColumn), -1, -1, -1};
  control(ECTL_SETPOSITION, &position);
  if (plan.setLine) UndoStep(control, EUR_END);
  control(ECTL_REDRAW, nullptr);
  return true;
}

}  // namespace

// far2l's terminal front end sends virtual key 8 with no character, its
// graphical one with character 8, so only the key counts. A BackSpace a
// macro plays back is handled as a typed one.
bool IsBackSpacePress(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT && event.EventType != FARMACRO_KEY_EVENT) return false;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  return key.bKeyDown != 0 && key.wVirtualKeyCode == VK_BACK &&
         (key.dwControlKeyState & kCtrlOrAlt) == 0;
}

int OutdentOnBackSpace(const INPUT_RECORD& event, FARAPIEDITORCONTROL control,
                       bool copySpaces) {
  if (control == nullptr || !IsBackSpacePress(event)) return 0;
  return OutdentCursorLine(control, copySpaces) ? 1 : 0;
}

}  // namespace dentaro_far2l
