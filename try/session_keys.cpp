// What each key does in the session: the loop that reads the keys, offers
// each to the module first, then gives it the editor's own meaning.
#include <algorithm>
#include <exception>
#include <string_view>

#include "standin/common/language_file.h"
#include "try/dialog.h"
#include "try/session.h"

namespace dentaro_try {
namespace {

// The byte a terminal sends for Ctrl with a letter.
constexpr unsigned char Ctrl(char letter) { return letter - 'A' + 1; }

// F1's topic: the editor's keys, in the help files' own markup, linked to
// the plugin's topics, which are added after it.
const char kEditorHelp[] = R"(.Language=English,English
@Editor
$ #dentaro-try#
 Every key goes to the plugin first, as in FAR's editor; the editor acts
on the keys it leaves. #BackSpace# on the first non-blank character of an
indented line (or on a line of blanks) is the plugin's outdent:
~how it works~@Contents@, ~its setting~@Settings@.

 #Trying the plugin#
   Ctrl+Z, Alt+BkSp   undo: one BackSpace outdent is one step
   Ctrl+R             redo (Ctrl+Shift+Z where the terminal sends it)
   Ctrl+W             show tabs as arrows and spaces as dots
   Ctrl+T             change the tab size (the status line shows it)
   Home, Ctrl+Right   to the line's first non-blank character

 #Moving#
   Arrows, Home, End, PgUp, PgDn, Ctrl+Home, Ctrl+End
   Ctrl+Left, Ctrl+Right   by words
   Alt+F8 or Ctrl+G        go to a line

 #Editing#
   Enter keeps the indentation; Tab, Del, BackSpace; Ctrl+Y deletes the
line. A paste from the terminal goes in as it stands, one undo step,
without auto indent and without the plugin.

 #Searching#
   F7 searches for a text, Shift+F7 finds it again.

 #Files and settings#
   F2 saves, Shift+F2 saves under another name, Shift+F10 saves and quits,
F10 or Esc quits (asking first when there are unsaved changes).
   F9 opens the plugin's settings.

 Bytes 128 to 255 show in the code page named by --codepage (the status
line shows it; cp1252 by default), one byte a cell, and are saved as they
are.

 Columns: the status line counts them from 1, as FAR's does (Col 1 is the
first column).
)";

}  // namespace

// Runs the loop: draw, read a key, offer it to the module, then let Act do the editor's part. The
// terminal is a local here and terminal_ points to it, so the pointer is good only until Run
// returns. The layer's scope is declared after the terminal and so ends before it. Leaving the
// loop gives the terminal back, after which Farewell can be printed.
int Session::Run() {
  Terminal terminal(codePage_);
  terminal_ = &terminal;
  module_.Attach(terminal);
  const Terminal::Scope layer(terminal, [this] { Draw(); });
  // Asked only now, since the question needs the terminal, and the layer to draw the text with it.
  if (!leftovers_.empty()) OfferToRemoveLeftovers();
  for (int failures = 0;;) {
    try {
      // Keys already waiting (a burst of typing) are taken before drawing.
      if (!terminal.InputPending()) terminal.Redraw();
      const Key key = terminal.ReadKey();
      if (key.Is(KeyName::Closed)) return Rescue();
      // Neither is a key press: the status message stays, no undo step begins and the count of
      // failures stands. After a resize the next turn draws again.
      if (key.Is(KeyName::Resize) || key.Is(KeyName::Ignored)) continue;
      status_.Clear();
      // All that one key does, the module's changes included, is one step.
      const bool typing = (key.Is(KeyName::Byte) && key.byte >= 32 && key.byte != 127) ||
                          key.Is(KeyName::Tab);
      // Must come before Offer, so that changes the module makes belong to this key's step.
      // Printable bytes and Tab are marked as typing, other keys as Other.
      editor_.BeginStep(typing ? standin::StepKind::Typing : standin::StepKind::Other);
      // Act runs only for a key the module leaves to the editor; its false ends the session with
      // status 0.
      if (module_.Offer(key) && !Act(key)) return 0;
      // The terminal may also close while a question on the status line waits for its answer,
      // where ReadKey above does not see it.
      if (status_.TerminalClosed()) return Rescue();
      failures = 0;
    } catch (const std::exception& error) {
      // The text is kept as it is; at most this key is lost. Should the
      // editor fail over and over, it stops, keeping the text.
      status_.Tell(std::string("Something went wrong: ") + error.what());
      // Only failures in a row count, as a key handled without an exception sets the count back to
      // 0. The third one ends the loop through Rescue.
      if (++failures == 3) return Rescue();
    }
  }
}

bool Session::Act(const Key& key) {
  // A page is one line less than the text's height, so that a line of the old view stays visible:
  // 23 rows move by 22. It is at least 1 even on a tiny screen.
  const int page = std::max(1, TextHeight() - 1);
  switch (key.name) {
    case KeyName::Byte: ActOnByte(key.byte); break;
    case KeyName::Enter: editor_.SplitLine(); break;
    case KeyName::Tab: editor_.InsertByte('\t'); break;
    case KeyName::BackSpace: editor_.DeleteBackward(); break;
    case KeyName::Delete: editor_.DeleteForward(); break;
    case KeyName::Left: editor_.MoveLeft(); break;
    case KeyName::Right: editor_.MoveRight(); break;
    case KeyName::Up: editor_.MoveUp(); break;
    case KeyName::Down: editor_.MoveDown(); break;
    case KeyName::Home: editor_.MoveToLineStart(); break;
    case KeyName::End: editor_.MoveToLineEnd(); break;
    case KeyName::PageUp: MovePage(-page); break;
    case KeyName::PageDown: MovePage(page); break;
    case KeyName::CtrlHome: editor_.MoveToTextStart(); break;
    case KeyName::CtrlEnd: editor_.MoveToTextEnd(); break;
    case KeyName::CtrlLeft: editor_.MoveWordLeft(); break;
    case KeyName::CtrlRight: editor_.MoveWordRight(); break;
    case KeyName::Redo: Redo(); break;
    case KeyName::AltBackSpace: Undo(); break;
    case KeyName::Paste:
      editor_.Paste(key.text);
      if (key.unmapped > 0) {
        status_.Tell((key.unmapped == 1 ? std::string("A pasted character")
                                        : std::to_string(key.unmapped) + " pasted characters") +
                     " not in " + codePage_.Name() + " went in as ?.");
      }
      break;
    // Here the module gets the pending release before the action, not after it as with the other
    // keys, because Esc and the F keys can open questions, menus and help. MayQuit says true for
    // quitting while Act says false, hence the negation.
    case KeyName::Escape: module_.ReleasePending(); return !MayQuit();
    case KeyName::Function: module_.ReleasePending(); return ActOnFunction(key);
    default:
      Unknown(key);
      break;
  }
  module_.ReleasePending();
  return true;
}

void Session::ActOnByte(unsigned char byte) {
  // Bytes from 128 up are typed too; only 0 to 31 and 127 go on to the commands below.
  if (byte >= 32 && byte != 127) {
    editor_.InsertByte(static_cast<char>(byte));
    return;
  }
  // Ctrl gives the letter's place in the alphabet: Ctrl('Z') is 'Z' - 'A' + 1 = 26.
  switch (byte) {
    case Ctrl('Z'): Undo(); break;
    case Ctrl('R'): Redo(); break;
    case Ctrl('Y'): editor_.DeleteLine(); break;
    case Ctrl('W'):
      showBlanks_ = !showBlanks_;
      status_.Tell(showBlanks_ ? "Tabs show as arrows to the tab stop, spaces as dots; Ctrl+W hides them."
                               : "Tabs and spaces show blank again.");
      break;
    case Ctrl('T'): AskTabSize(); break;
    case Ctrl('G'): GoToLine(); break;
    default: Unknown(Key(KeyName::Byte, byte)); break;
  }
}

// False means quit. F2 ignores Save's result, as editing goes on either way. Shift+F10 quits at
// once when nothing is modified, writing no file; otherwise it quits only if Save succeeded, so a
// failed save keeps the editor open with the reason on the status line.
bool Session::ActOnFunction(const Key& key) {
  if (key.IsFunction(1)) ShowEditorHelp();
  else if (key.IsFunction(2)) Save();
  else if (key.number == 2 && key.shift) SaveAs();
  else if (key.IsFunction(7)) Search(true);
  else if (key.number == 7 && key.shift) Search(false);
  else if (key.number == 8 && key.alt) GoToLine();
  else if (key.IsFunction(9)) module_.ConfigMenu();
  else if (key.IsFunction(10)) return !MayQuit();
  else if (key.number == 10 && key.shift) return Modified() && !Save();  // saved: quit
  else Unknown(key);
  return true;
}

void Session::Undo() {
  if (!editor_.Undo()) status_.Tell("Nothing to undo.");
}

void Session::Redo() {
  if (!editor_.Redo()) status_.Tell("Nothing to redo.");
}

void Session::Unknown(const Key& key) {
  status_.Tell(KeyLabel(key) + " does nothing here; F1 lists the keys.");
}

void Session::MovePage(int lines) {
  const int before = editor_.CursorAt().line;
  lines < 0 ? editor_.MoveUp(-lines) : editor_.MoveDown(lines);
  // The view moves by as many lines as the cursor really did, which keeps the cursor on its row.
  // With top_ 40, a cursor going from 50 to 72 gives 62; if LastTop is 55, the view stops there
  // and the cursor moves down the screen instead.
  top_ = std::clamp(top_ + editor_.CursorAt().line - before, 0, LastTop());
}

void Session::AskTabSize() {
  // The lower limit matters: DrawLine takes a remainder by the tab size, which must not be 0.
  if (const std::optional<int> size = status_.AskNumber(*terminal_, "Tab size (1-64):", 1, 64)) {
    editor_.SetTabSize(*size);
    status_.Tell("Tab size " + std::to_string(*size) + ": columns, and the plugin, follow it.");
  }
}

void Session::GoToLine() {
  const int count = editor_.LineCount();
  const std::string question = "Go to line (1-" + std::to_string(count) + "):";
  if (const std::optional<int> line = status_.AskNumber(*terminal_, question, 1, count)) {
    editor_.SetCursor(*line - 1, 0);
    top_ = std::clamp(*line - 1 - TextHeight() / 2, 0, LastTop());
  }
}

// Finds exact bytes within one line, so a match never spans two lines. Shift+F7 asks as well while
// no text has been searched for yet. A cancelled or empty answer leaves the former text in
// searched_.
void Session::Search(bool ask) {
  if (ask || searched_.empty()) {
    const std::optional<std::string> text = status_.Ask(*terminal_, "Search for:", searched_);
    if (!text || text->empty()) return;
    searched_ = *text;
  }
  const standin::Cursor cursor = editor_.CursorAt();
  const int count = editor_.LineCount();
  for (int step = 0; step <= count; ++step) {
    const int line = (cursor.line + step) % count;
    // Starting one past the cursor steps over the match it stands on, so that a repeated search
    // moves on.
    const std::size_t from = step == 0 ? cursor.position + 1 : 0;
    const std::string_view text = editor_.Line(line);
    const std::size_t found = from > text.size() ? std::string_view::npos : text.find(searched_, from);
    if (found == std::string_view::npos) continue;
    editor_.SetCursor(line, static_cast<int>(found));
    // A smaller line number, or the cursor's own line on the last step, means that the search went
    // past the end. A sole match under the cursor is found again this way.
    if (line < cursor.line || (line == cursor.line && step > 0)) status_.Tell("Found from the top.");
    return;
  }
  status_.Tell("\"" + searched_ + "\" is not in the text.");
}

// The plugin's topics are appended to the editor's own, so that the links to Contents and Settings
// can lead to them. If its help file cannot be read, the editor's topic is shown alone.
void Session::ShowEditorHelp() {
  std::optional<standin::HelpFile> help = standin::ParseHelpFile(kEditorHelp);
  if (const std::optional<standin::HelpFile> plugin = standin::ReadHelpFile(module_.HelpFile()))
    help->topics.insert(help->topics.end(), plugin->topics.begin(), plugin->topics.end());
  ShowHelp(*terminal_, *help, "Editor");
}

}  // namespace dentaro_try
