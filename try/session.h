// One editing session of dentaro-try: the file it edits, the keys it acts
// on, what it draws, with the module hosted beside the editor. Its work is
// in three files: session_file.cpp (opening, saving, quitting, rescuing),
// session_keys.cpp (what each key does), session_draw.cpp (the screen).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/editor/editor.h"
#include "standin/far170/loaded_module.h"
#include "try/codepage.h"
#include "try/document.h"
#include "try/hosted_module.h"
#include "try/keys.h"
#include "try/screen.h"
#include "try/status_line.h"

namespace dentaro_try {

struct Options {
  int tabSize = 8;
  // Null until --codepage names one; then the default is looked up.
  std::optional<CodePage> codePage;
  std::string file;
};

class Session {
 public:
  // `options` has its code page; `module` is loaded and outlives the session.
  Session(const Options& options, standin_far170::LoadedModule& module);

  // Reads the file and brings the module into service; false after telling
  // why the editor cannot start.
  bool Open();
  // Edits until the user quits; the exit status. Called once, after Open.
  int Run();
  // What to tell once the terminal is given back.
  const std::string& Farewell() const { return farewell_; }

 private:
  // ---- The file (session_file.cpp) -------------------------------------------
  // What to tell when the file is UTF-8 text, which one byte a cell shows
  // garbled: how else to see it.
  std::string Utf8Notice() const;
  bool Modified() const { return editor_.State() != savedState_; }
  // The text as it is written to a file, read from the editor piece by
  // piece: a save never holds a second copy of a large document.
  TextPieces EditorText() const;
  // F2; false when nothing was saved (the status line says why).
  bool Save();
  // Shift+F2: saves under the name asked for, which the document then has.
  void SaveAs();
  // Temporary files of saves that were stopped midway: the user decides.
  void OfferToRemoveLeftovers();
  // True when the editor may quit: nothing unsaved, or the user said so.
  bool MayQuit();
  // The editor cannot go on (the terminal went away): unsaved text goes to
  // a new rescue file (see WriteRescue) rather than being lost. The exit
  // status.
  int Rescue();

  // ---- The keys (session_keys.cpp) -------------------------------------------
  // The editor's own meaning of a key, after the press was offered to the
  // module and before the release is; false to quit.
  bool Act(const Key& key);
  // Printable bytes are typed; control bytes are Ctrl with a letter.
  void ActOnByte(unsigned char byte);
  // F keys; false to quit.
  bool ActOnFunction(const Key& key);
  void Undo();
  void Redo();
  void Unknown(const Key& key);
  // Page moves scroll the view along with the cursor, and stop with the
  // last line at the bottom of the screen.
  void MovePage(int lines);
  void AskTabSize();
  void GoToLine();
  // F7 asks for a text and finds it after the cursor; Shift+F7 finds the
  // same text again. The search goes on from the top after the last line.
  void Search(bool ask);
  // F1: the editor's keys, linked to the plugin's own help topics.
  void ShowEditorHelp();

  // ---- The screen (session_draw.cpp) -----------------------------------------
  // The rows the text has: the terminal's, less the status line's.
  int TextHeight() const;
  // The first line the view may start at: the last line at the bottom.
  int LastTop() const;
  void Draw();
  // A line with its tabs expanded, from the view's left column on, read up
  // to the view's right edge only; with the blanks shown, a tab is an arrow
  // padded to the tab stop, a space a dot.
  void DrawLine(int row, const standin::Editor::LineSides& line);
  // The file's name and its modified mark on the left, the cursor and the
  // settings on the right.
  void DrawStatus(int row);

  std::string path_;
  standin::Editor editor_;
  CodePage codePage_;
  StatusLine status_;
  HostedModule module_;
  Terminal* terminal_ = nullptr;
  std::uint64_t savedState_ = 0;  // the text's state when it was read or saved
  FileStamp stamp_;               // the file as last read or saved
  std::vector<std::string> leftovers_;
  bool showBlanks_ = false;
  std::string searched_;
  std::string farewell_;
  int top_ = 0, left_ = 0;
};

}  // namespace dentaro_try
