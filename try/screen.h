// The terminal under ncurses: reading keys, and drawing in layers (the editor
// at the bottom, a menu, a dialog, a help window above it), so that any of
// them can redraw the whole screen, e.g. when the terminal is resized.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "try/codepage.h"
#include "try/keys.h"

namespace dentaro_try {

// How a cell is shown.
enum class Look {
  Text,           // the document
  Odd,            // a byte shown as a stand-in character
  Blank,          // a tab or space shown as a mark
  Status,         // the status line
  Message,        // a message or question on the status line
  Dialog,         // a dialog's or menu's face
  DialogHot,      // a hot key letter
  Focus,          // the focused item or the chosen menu entry
  FocusHot,
  Help,
  HelpStrong,     // #emphasised# help text
  HelpLink,
  HelpLinkChosen,
};

class Terminal {
 public:
  // Takes over the terminal, or throws std::runtime_error when it cannot;
  // the destructor gives it back as it was. Bytes show, and typed characters
  // come, through `page`.
  explicit Terminal(const CodePage& page);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int Width() const;
  int Height() const;

  // Whether more input waits to be read, so that a redraw may wait for it.
  bool InputPending() const;

  // Waits for the next key. Escape sequences are told apart by ncurses' key
  // definitions, taught the xterm ones the terminal description may lack; an
  // Esc that comes with a whole key sequence is Esc and then that key; a
  // sequence still unknown is read whole and comes as Unknown.
  Key ReadKey();

  // ---- Layers --------------------------------------------------------------
  using Layer = std::function<void()>;
  // A layer on top of the others as long as the scope lives.
  class Scope {
   public:
    Scope(Terminal& terminal, Layer layer);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Terminal& terminal_;
  };
  // Draws every layer from the bottom up and shows the result. The cursor is
  // hidden unless a layer places it; the topmost placement counts.
  void Redraw();

  // ---- Drawing, clipped to the screen ----------------------------------------
  // Bytes one cell each: printable ASCII as it is, bytes 128 to 255 as the
  // code page's characters, every other byte as a stand-in character in the
  // Odd look (control bytes as their letter, the rest as '?'), so that
  // columns stay those of the bytes.
  void Put(int y, int x, const std::string& bytes, Look look);
  // Text with '&' before its hot key letter ("&&" for an '&' itself); gives
  // the number of cells written.
  int PutHot(int y, int x, const std::string& text, Look look, Look hot);
  void Fill(int y, int x, int width, int height, Look look);
  // A double frame, with a title centred in its top line.
  void DoubleFrame(int y, int x, int width, int height, Look look,
                   const std::string& title = "");
  // A single line across, joined to the double frame at its two ends.
  void Separator(int y, int x, int width, Look look);
  void PlaceCursor(int y, int x);
  // One cell showing `symbol` (UTF-8) where the terminal shows Unicode,
  // else `fallback`.
  void PutSymbol(int y, int x, const char* symbol, char fallback, Look look);

 private:
  // The next input: a key code of ncurses, a byte (a character typed, as
  // the code page has it, or a byte that is no character of the locale's
  // encoding, as it came), kNotInPage, or ERR.
  int GetInput();
  // The next code of ncurses, those put back first.
  int NextCode();
  // How long the rest of a character's bytes may take after its first.
  static constexpr int kRestOfCharacterMs = 50;
  static constexpr int kNotInPage = -2;
  Key NotInPage() const;
  Key AfterEscape();
  Key ReadPaste();
  // Makes ncurses give `code` for `sequence` unless it gives one already;
  // the code it gives.
  int Learn(const char* sequence, int code);

  void PutCell(int y, int x, unsigned char byte, Look look);
  // One frame piece: a box drawing character, a line drawing one of the
  // terminal where those are missing.
  void PutPiece(int y, int x, int piece, Look look);

  CodePage page_;
  wchar_t missing_ = 0;     // the last character typed that the page lacks
  void* screen_ = nullptr;  // ncurses' SCREEN
  std::vector<Layer> layers_;
  int cursorY_ = -1, cursorX_ = -1;
  bool unicode_ = false;
  std::map<int, Key> keys_;  // keys ncurses has no name of its own for
  int spareCode_;            // the next key code of our own
  int pasteStart_ = 0, pasteEnd_ = 0;
  int failedReads_ = 0;
  std::deque<int> pending_;  // codes read ahead and put back, in order
};

}  // namespace dentaro_try
