#include "far3/outdent.h"

#include "core/line_end.h"
#include "core/outdent.h"
#include "core/text_buffer.h"

namespace dentaro_far3 {
namespace {

using namespace far3;
using View = outdent::TextView<Char>;

constexpr View kUnreadable{nullptr, 0};

// The key's character for BackSpace. Only this 16-bit value counts: a
// character such as U+0108, whose low byte is 8, is text.
constexpr Char kBackSpace = 8;

// The editor's lines as the outdent decision reads them, through
// EditorControl on the current editor. A record whose call failed, or that
// came back with a null text or a negative length, is unreadable.
class EditorLines {
 public:
  explicit EditorLines(FARAPIEDITORCONTROL control) : control_(control) {}

  // The cursor's line; its line end is copied too, to be passed back when
  // the line is set: the host may reuse what it handed out for this line
  // once other lines are read.
  View CursorText() {
    const Char* end = nullptr;
    const View text = Fetch(-1, &end);
    if (text.data == nullptr || !end_.Assign(end)) return kUnreadable;
    return text;
  }

  View Text(std::intptr_t lineNumber) { return Fetch(lineNumber, nullptr); }

  // The screen column of a unit; -1 when the host did not answer.
  std::intptr_t Column(std::intptr_t lineNumber, std::intptr_t index) {
    EditorConvertPos convert{sizeof convert, lineNumber, index, -1};
    if (control_(CURRENT_EDITOR, ECTL_REALTOTAB, 0, &convert) == 0) return -1;
    return convert.DestPos;
  }

  View Keep(View piece) {
    if (!kept_.Assign(piece)) return kUnreadable;
    return kept_.AsView();
  }

  // The cursor line's end as CursorText copied it, NUL-terminated.
  const Char* End() const { return end_.Text(); }

 private:
  // One record serves every line; what a call must fill is reset before it.
  View Fetch(std::intptr_t lineNumber, const Char** end) {
    line_.StringNumber = lineNumber;
    line_.StringText = nullptr;
    line_.StringEOL = nullptr;
    line_.StringLength = -1;
    if (control_(CURRENT_EDITOR, ECTL_GETSTRING, 0, &line_) == 0 ||
        line_.StringText == nullptr || line_.StringLength < 0 ||
        line_.StringLength > dentaro::TextBuffer<Char>::kMaxLength)
      return kUnreadable;
    if (end != nullptr) *end = line_.StringEOL;
    return {line_.StringText, line_.StringLength};
  }

  FARAPIEDITORCONTROL control_;
  EditorGetString line_{sizeof line_, 0, 0, nullptr, nullptr, 0, 0};
  dentaro::TextBuffer<Char> kept_;
  dentaro::LineEnd<Char> end_;
};

void UndoStep(FARAPIEDITORCONTROL control, EDITOR_UNDOREDO_COMMANDS command) {
  EditorUndoRedo undo{sizeof undo, command};
  control(CURRENT_EDITOR, ECTL_UNDOREDO, 0, &undo);
}

// Outdents the cursor's line of the current editor if BackSpace has that
// meaning there. False when the editor was left untouched and is to handle
// the key itself.
bool OutdentCursorLine(FARAPIEDITORCONTROL control, bool copySpaces) {
  EditorInfo info{};
  info.StructSize = sizeof info;
  info.CurLine = info.CurPos = info.CurTabPos = -1;
  if (control(CURRENT_EDITOR, ECTL_GETINFO, 0, &info) == 0) return false;
  // A negative cursor is one the host did not fill; a locked editor would
  // refuse the line but still take the cursor move.
  if (info.CurLine < 0 || info.CurPos < 0 || info.CurTabPos < 0) return false;
  if ((info.CurState & ECSTATE_LOCKED) != 0) return false;

  EditorLines lines(control);
  const outdent::Plan<Char> plan = outdent::PlanBackSpace<Char>(
      lines, {info.CurLine, info.CurPos, info.CurTabPos}, copySpaces);
  if (!plan.outdent) return false;

  // The new line is built before anything is changed, so that running out
  // of memory leaves the editor as it was.
  dentaro::TextBuffer<Char> newText;
  if (plan.setLine && !newText.Assign(plan.indentation, plan.rest)) return false;

  // The line set and the cursor move are one step for the editor's undo.
  if (plan.setLine) {
    UndoStep(control, EUR_BEGIN);
    EditorSetString set{sizeof set, -1, newText.Length(), newText.Text(),
                        lines.End()};
    control(CURRENT_EDITOR, ECTL_SETSTRING, 0, &set);
  }
  EditorSetPosition position{sizeof position, -1, -1, plan.targetColumn, -1, -1, -1};
  control(CURRENT_EDITOR, ECTL_SETPOSITION, 0, &position);
  if (plan.setLine) UndoStep(control, EUR_END);
  control(CURRENT_EDITOR, ECTL_REDRAW, 0, nullptr);
  return true;
}

}  // namespace

std::intptr_t OutdentOnBackSpace(const INPUT_RECORD& event, FARAPIEDITORCONTROL control,
                                 bool copySpaces) {
  // A module the host gave no editor service is idle: every key is the
  // editor's, releases included.
  if (control == nullptr) return 0;
  // A BackSpace a macro plays back is handled as a typed one.
  if (event.EventType != KEY_EVENT && event.EventType != FARMACRO_KEY_EVENT) return 0;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  if (key.uChar.UnicodeChar != kBackSpace) return 0;
  // Every release of the BackSpace character is consumed, whoever handled
  // its press: the module never acts on a release.
  if (!key.bKeyDown) return 1;
  return OutdentCursorLine(control, copySpaces) ? 1 : 0;
}

}  // namespace dentaro_far3
