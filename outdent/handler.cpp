// ProcessEditorInput: BackSpace as outdent in the host's editor. The rule
// itself is in outdent/core.h; this file only turns editor commands into it.
#include "host/byte_buffer.h"
#include "host/far.h"
#include "host/module.h"
#include "outdent/core.h"

namespace dentaro {
namespace {

constexpr char kBackSpace = 8;

// The editor's lines as the search reads them, through EditorControl.
class EditorLines {
 public:
  explicit EditorLines(FARAPIEDITORCONTROL control) : control_(control) {}

  outdent::ByteView Text(int lineNumber) {
    EditorGetString line{};
    line.StringNumber = lineNumber;
    control_(ECTL_GETSTRING, &line);
    return {line.StringText, line.StringLength};
  }

  // The screen column of a byte; -1 when the host did not answer.
  int Column(int lineNumber, int byteIndex) {
    EditorConvertPos convert{lineNumber, byteIndex, -1};
    control_(ECTL_REALTOTAB, &convert);
    return convert.DestPos;
  }

 private:
  FARAPIEDITORCONTROL control_;
};

// Outdents the cursor's line if BackSpace has that meaning there. False when
// the editor was left untouched and is to handle the key itself: the cursor
// is elsewhere, the host left a record unfilled, or memory ran out.
bool OutdentCursorLine(FARAPIEDITORCONTROL control) {
  EditorInfo info{};
  control(ECTL_GETINFO, &info);
  if (info.CurPos == 0) return false;

  EditorGetString cursorLine{};
  cursorLine.StringNumber = -1;
  control(ECTL_GETSTRING, &cursorLine);
  if (cursorLine.StringText == nullptr) return false;
  const outdent::ByteView line{cursorLine.StringText, cursorLine.StringLength};
  const outdent::Classification found = outdent::Classify(line, info.CurPos);
  if (found.lineCase == outdent::LineCase::Ordinary) return false;

  // The line's text from its lead on, copied before the search reads other
  // lines: a host may reuse the buffer it handed out for this one.
  ByteBuffer text;
  const bool onLead = found.lineCase == outdent::LineCase::CursorOnLead;
  if (onLead && !text.Append(line.data + found.leadIndex,
                             line.length - found.leadIndex))
    return false;

  EditorLines lines(control);
  const outdent::Reference reference =
      outdent::FindReference(lines, info.CurLine, info.CurTabPos);
  if (reference.status == outdent::SearchStatus::Unreadable) return false;

  // A line of blanks takes the reference's indentation only with CopySpaces
  // on; an already empty line that is to stay empty is not set at all.
  ByteBuffer newText;
  const bool keepIndentation = onLead || CopySpaces != 0;
  if (keepIndentation && !newText.Append(reference.indentation.data,
                                         reference.indentation.length))
    return false;
  if (!newText.Append(text.Text(), text.Length())) return false;

  if (keepIndentation || line.length > 0) {
    EditorSetString set{};
    set.StringNumber = -1;
    set.StringText = newText.Text();
    set.StringEOL = nullptr;
    set.StringLength = newText.Length();
    control(ECTL_SETSTRING, &set);
  }

  EditorSetPosition position{-1, -1, reference.column, -1, -1, -1};
  control(ECTL_SETPOSITION, &position);
  control(ECTL_REDRAW, nullptr);
  return true;
}

}  // namespace
}  // namespace dentaro

using namespace dentaro;

int FARAPI ProcessEditorInput(const INPUT_RECORD* Rec) noexcept {
  if (Rec->EventType != KEY_EVENT) return 0;
  const KEY_EVENT_RECORD& key = Rec->Event.KeyEvent;
  if (key.uChar.AsciiChar != kBackSpace) return 0;
  // The release of a BackSpace the module may have acted on is consumed, so
  // the editor never sees half of a key stroke.
  if (!key.bKeyDown) return 1;
  if (HostInfo.EditorControl == nullptr) return 0;
  return OutdentCursorLine(HostInfo.EditorControl) ? 1 : 0;
}
