/*
 * Runs the terminal through ncurses: it turns input into Key values and draws the screen from a
 * stack of layers. Codes pass from NextCode through GetInput, which folds the bytes of a typed
 * character into one code page byte, to ReadKey, which hands an Esc to AfterEscape and a paste to
 * ReadPaste. Codes read too far go back into pending_, which is emptied before the terminal is
 * read again. For output, Redraw calls the layers in order, and they draw with the Put methods and
 * may place the cursor. The constructor sets the terminal up and the destructor restores it, so
 * the rest works between the two.
 */
#include "try/screen.h"

// Has to stand before curses.h, which declares cchar_t, setcchar and mvadd_wch, used in PutCell,
// under this macro.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>
#include <term.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "try/typed.h"

namespace dentaro_try {
namespace {

// Set by SIGHUP and SIGTERM: the terminal is gone, or the program is to stop.
volatile std::sig_atomic_t stopRequested = 0;

// A signal handler may do very little; it just sets the flag, and ReadKey turns that into
// KeyName::Closed.
extern "C" void RequestStop(int) { stopRequested = 1; }

// Without SA_RESTART, so that a waiting read returns at once.
void CatchStopSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGHUP, SIGTERM}) sigaction(signal, &action, nullptr);
}

// Numbering starts at 1 because curses keeps pair 0 for the default colours. kHelpLinkChosenPair
// must stay the last, as Attribute takes it for the highest number in use.
enum Pair : short {
  kStatusPair = 1,
  kMessagePair,
  kDialogPair,
  kDialogHotPair,
  kFocusPair,
  kFocusHotPair,
  kHelpPair,
  kHelpStrongPair,
  kHelpLinkPair,
  kHelpLinkChosenPair,
};

// Returning early leaves the pairs undefined. use_default_colors keeps the terminal's own colours
// for plain text.
void DefineColours() {
  if (!has_colors() || start_color() == ERR) return;
  use_default_colors();
  init_pair(kStatusPair, COLOR_BLACK, COLOR_CYAN);
  init_pair(kMessagePair, COLOR_BLACK, COLOR_YELLOW);
  init_pair(kDialogPair, COLOR_BLACK, COLOR_WHITE);
  init_pair(kDialogHotPair, COLOR_BLUE, COLOR_WHITE);
  init_pair(kFocusPair, COLOR_BLACK, COLOR_CYAN);
  init_pair(kFocusHotPair, COLOR_BLUE, COLOR_CYAN);
  init_pair(kHelpPair, COLOR_BLACK, COLOR_CYAN);
  init_pair(kHelpStrongPair, COLOR_WHITE, COLOR_CYAN);
  init_pair(kHelpLinkPair, COLOR_YELLOW, COLOR_CYAN);
  init_pair(kHelpLinkChosenPair, COLOR_BLACK, COLOR_WHITE);
}

attr_t Attribute(Look look) {
  // Pair numbers run to COLOR_PAIRS - 1 and the highest used is 10, so a terminal with 8 pairs
  // gets the plain attributes throughout, not a mixture.
  const bool colour = has_colors() && COLOR_PAIRS > kHelpLinkChosenPair;
  auto pick = [colour](Pair pair, attr_t extra, attr_t plain) -> attr_t {
    return colour ? COLOR_PAIR(pair) | extra : plain;
  };
  switch (look) {
    case Look::Text: return A_NORMAL;
    case Look::Odd: return A_REVERSE;
    case Look::Blank: return A_DIM;
    case Look::Status: return pick(kStatusPair, 0, A_REVERSE);
    case Look::Message: return pick(kMessagePair, 0, A_REVERSE | A_BOLD);
    case Look::Dialog: return pick(kDialogPair, 0, A_REVERSE);
    case Look::DialogHot: return pick(kDialogHotPair, 0, A_REVERSE | A_UNDERLINE);
    // Without colours a dialog is reversed, so plain text is what makes the focus stand out in it.
    case Look::Focus: return pick(kFocusPair, 0, A_NORMAL);
    case Look::FocusHot: return pick(kFocusHotPair, 0, A_UNDERLINE);
    case Look::Help: return pick(kHelpPair, 0, A_REVERSE);
    case Look::HelpStrong: return pick(kHelpStrongPair, A_BOLD, A_REVERSE | A_BOLD);
    case Look::HelpLink: return pick(kHelpLinkPair, A_BOLD, A_REVERSE | A_UNDERLINE);
    case Look::HelpLinkChosen: return pick(kHelpLinkChosenPair, 0, A_NORMAL);
  }
  return A_NORMAL;
}

// Frame pieces, in the order of the tables below.
enum Piece { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kAcross, kDown,
             kJoinLeft, kJoinRight, kThinAcross };
// Indexed by Piece: a piece added to the enum needs its string at the same place here.
const char* const kBoxPieces[] = {"╔", "╗", "╚", "╝", "═", "║", "╟", "╢", "─"};

// The line drawing set has single lines alone, so kAcross and kThinAcross both end as ACS_HLINE.
// The ACS_ values are filled in when the terminal is set up, so they cannot go into a constant
// table.
chtype LinePiece(int piece) {
  switch (piece) {
    case kTopLeft: return ACS_ULCORNER;
    case kTopRight: return ACS_URCORNER;
    case kBottomLeft: return ACS_LLCORNER;
    case kBottomRight: return ACS_LRCORNER;
    case kDown: return ACS_VLINE;
    case kJoinLeft: return ACS_LTEE;
    case kJoinRight: return ACS_RTEE;
    default: return ACS_HLINE;
  }
}

// Keys that terminals send as xterm does, whatever their description says.
struct LearntKey {
  std::string sequence;
  int code;  // ncurses' own code, or 0 for `key`
  Key key;
};

// An entry with a code of ncurses is handled by the switch in ReadKey and its Key is not used. One
// with code 0 gets its code from Learn and its Key from keys_.
std::vector<LearntKey> LearntKeys() {
  std::vector<LearntKey> keys = {
      {"\033[A", KEY_UP, {}}, {"\033[B", KEY_DOWN, {}}, {"\033[C", KEY_RIGHT, {}},
      {"\033[D", KEY_LEFT, {}}, {"\033OA", KEY_UP, {}}, {"\033OB", KEY_DOWN, {}},
      {"\033OC", KEY_RIGHT, {}}, {"\033OD", KEY_LEFT, {}}, {"\033[H", KEY_HOME, {}},
      {"\033[F", KEY_END, {}}, {"\033OH", KEY_HOME, {}}, {"\033OF", KEY_END, {}},
      {"\033[1~", KEY_HOME, {}}, {"\033[4~", KEY_END, {}}, {"\033[3~", KEY_DC, {}},
      {"\033[5~", KEY_PPAGE, {}}, {"\033[6~", KEY_NPAGE, {}},
      {"\033[1;5H", 0, {KeyName::CtrlHome}}, {"\033[1;5F", 0, {KeyName::CtrlEnd}},
      {"\033[1;5D", 0, {KeyName::CtrlLeft}}, {"\033[1;5C", 0, {KeyName::CtrlRight}},
      {"\033Od", 0, {KeyName::CtrlLeft}}, {"\033Oc", 0, {KeyName::CtrlRight}},
      {"\033[27;6;90~", 0, {KeyName::Redo}}, {"\033[90;6u", 0, {KeyName::Redo}},
  };
  // F1 to F12, alone, with Shift (2) and with Alt (3).
  static const char* const kFirstFour = "PQRS";
  // F5 to F12, at index n - 5: Shift+F6 takes 17 and becomes "Esc [ 17 ; 2 ~".
  static const int kNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
  for (int n = 1; n <= 12; ++n) {
    for (int modifier : {1, 2, 3}) {
      char text[16];
      if (n <= 4 && modifier == 1) std::snprintf(text, 16, "\033O%c", kFirstFour[n - 1]);
      else if (n <= 4) std::snprintf(text, 16, "\033[1;%d%c", modifier, kFirstFour[n - 1]);
      else if (modifier == 1) std::snprintf(text, 16, "\033[%d~", kNumbers[n - 5]);
      else std::snprintf(text, 16, "\033[%d;%d~", kNumbers[n - 5], modifier);
      Key key{KeyName::Function, 0, n};
      key.shift = modifier == 2;
      key.alt = modifier == 3;
      keys.push_back({text, modifier == 1 ? KEY_F(n) : 0, key});
    }
  }
  return keys;
}

// A key code's name, from the sequence the terminal sends for it (KEY_IC
// is Ins, kDC5 Ctrl+Del).
std::string NameOfCode(int code) {
  // keybound allocates the string, so it is freed here, after SequenceName has read it. It is null
  // for a code without a sequence, which std::free accepts.
  char* const bound = keybound(code, 0);
  const std::string name = bound != nullptr ? SequenceName(bound) : "";
  std::free(bound);
  return name.empty() ? "This key" : name;
}

}  // namespace

int Terminal::Learn(const char* sequence, int code) {
  // Returns the code that getch will give for the sequence, which may be one ncurses already had:
  // where Shift+F1 is described as F13, the result is KEY_F(13). Zero means the sequence cannot be
  // used, so callers test for more than 0.
  const int known = key_defined(sequence);
  if (known > 0) return known;
  if (known < 0) return 0;  // it would hide a longer key's sequence
  if (code == 0) code = spareCode_++;
  return define_key(sequence, code) == OK ? code : 0;
}

// Spare codes begin well above KEY_MAX, to keep clear of the codes ncurses itself gives out.
Terminal::Terminal(const CodePage& page) : page_(page), spareCode_(KEY_MAX + 0x1001) {
  // The locale must be set before nl_langinfo is asked for the character set and before newterm,
  // since ncurses handles characters by the locale.
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  unicode_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  CatchStopSignals();
  // Unlike initscr, newterm lets an unusable terminal be reported.
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    const char* name = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot work with the terminal type \"") +
                             (name != nullptr ? name : "") + "\"");
  }
  // A terminal that cannot place the cursor (TERM=dumb) cannot show the text.
  const char* placing = tigetstr("cup");
  // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
  // capability.
  if (placing == nullptr || placing == reinterpret_cast<char*>(-1)) {
    // The destructor does not run when a constructor throws, so the screen is given back by hand.
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    const char* name = std::getenv("TERM");
    throw std::runtime_error(std::string("the terminal type \"") + (name != nullptr ? name : "") +
                             "\" cannot place the cursor; run dentaro-try in a terminal "
                             "such as xterm (TERM=xterm-256color)");
  }
  // In raw mode Ctrl+C, Ctrl+Z and Ctrl+S arrive as bytes and do not interrupt, suspend or hold
  // the output.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  // Milliseconds ncurses waits after an Esc for the rest of a sequence before it returns the Esc
  // as 27.
  set_escdelay(25);
  DefineColours();
  for (const LearntKey& learnt : LearntKeys()) {
    const int code = Learn(learnt.sequence.c_str(), learnt.code);
    // Filed under the code Learn returned, which need not be a spare one. If two sequences share a
    // code, emplace keeps the first Key.
    if (code > 0 && learnt.code == 0) keys_.emplace(code, learnt.key);
  }
  pasteStart_ = Learn("\033[200~", 0);
  pasteEnd_ = Learn("\033[201~", 0);
  // Pastes come bracketed, so that they are told from typing.
  std::fputs("\033[?2004h", stdout);
  std::fflush(stdout);
}

Terminal::~Terminal() {
  // Paste brackets are switched off again, or the next program in the terminal would receive the
  // markers. endwin comes before delscreen, which frees the screen it works on.
  std::fputs("\033[?2004l", stdout);
  std::fflush(stdout);
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
}

int Terminal::Width() const { return COLS; }
int Terminal::Height() const { return LINES; }

Key Terminal::ReadKey() {
  for (;;) {
    // Looked at before each read, as a signal that came between two reads would otherwise wait for
    // the next key.
    if (stopRequested) return {KeyName::Closed};
    const int code = GetInput();
    if (code == kNotInPage) return NotInPage();
    if (code == ERR) {
      // A read that fails over and over has no terminal behind it.
      if (stopRequested || ++failedReads_ >= 100) return {KeyName::Closed};
      continue;
    }
    failedReads_ = 0;
    // A marker that could not be learnt is 0, which is also the code of Ctrl+Space; hence the test
    // for more than 0.
    if (pasteStart_ > 0 && code == pasteStart_) return ReadPaste();
    if (pasteEnd_ > 0 && code == pasteEnd_) return {KeyName::Ignored};
    // Comes before the switch and the range tests, so that a code such as KEY_F(13) is found as
    // Shift+F1 and does not end as Unknown.
    if (const auto learnt = keys_.find(code); learnt != keys_.end()) return learnt->second;
    switch (code) {
      case KEY_RESIZE: return {KeyName::Resize};
      case '\r': case '\n': case KEY_ENTER: return {KeyName::Enter};
      case '\t': return {KeyName::Tab};
      case KEY_BTAB: return {KeyName::ShiftTab};
      case KEY_BACKSPACE: case 127: case 8: return {KeyName::BackSpace};
      case KEY_DC: return {KeyName::Delete};
      case KEY_LEFT: return {KeyName::Left};
      case KEY_RIGHT: return {KeyName::Right};
      case KEY_UP: return {KeyName::Up};
      case KEY_DOWN: return {KeyName::Down};
      case KEY_HOME: case KEY_FIND: case KEY_A1: return {KeyName::Home};
      case KEY_END: case KEY_SELECT: case KEY_C1: return {KeyName::End};
      case KEY_PPAGE: case KEY_A3: return {KeyName::PageUp};
      case KEY_NPAGE: case KEY_C3: return {KeyName::PageDown};
      case 27: return AfterEscape();
      default: break;
    }
    if (code >= KEY_F(1) && code <= KEY_F(12)) return {KeyName::Function, 0, code - KEY_F0};
    // Codes of ncurses keys lie above 255, so they cannot be mixed up with bytes.
    if (code >= 0 && code <= 255) return {KeyName::Byte, static_cast<unsigned char>(code)};
    return {KeyName::Unknown, NameOfCode(code)};
  }
}

bool Terminal::InputPending() const {
  // Codes put back have already left the terminal, so poll would not report them. Its timeout of 0
  // makes it return at once.
  if (!pending_.empty()) return true;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0;
}

int Terminal::NextCode() {
  if (pending_.empty()) return getch();
  const int code = pending_.front();
  pending_.pop_front();
  return code;
}

int Terminal::GetInput() {
  const int first = NextCode();
  if (first < 128 || first > 255) return first;  // ERR, ASCII or a key code
  // A character beyond ASCII comes as several bytes, sent together; a byte
  // that begins none is taken alone, and what came after it is read next.
  std::string bytes(1, static_cast<char>(first));
  Typed typed = DecodeTyped(bytes);
  int after = ERR;  // a key code read while looking for the rest
  if (typed.kind == Typed::Kind::Incomplete) {
    // The caller's delay is kept and put back: AfterEscape reads without waiting, ReadPaste waits
    // 500 ms and ReadKey waits for ever.
    const int delay = wgetdelay(stdscr);
    timeout(kRestOfCharacterMs);
    while (typed.kind == Typed::Kind::Incomplete) {
      const int next = NextCode();
      // A failed read or a key code ends the character. The key code is kept in `after`; ERR
      // leaves nothing to put back.
      if (next < 0 || next > 255) {
        after = next;
        break;
      }
      bytes += static_cast<char>(next);
      typed = DecodeTyped(bytes);
    }
    timeout(delay);
  }
  // A character still incomplete, or none at all, falls back to its first byte.
  if (typed.kind != Typed::Kind::Character) typed = Typed{Typed::Kind::Byte};
  // Pushed to the front first, so it ends up behind the bytes. Those go in from the last to the
  // first: with three bytes and a length of 1, bytes[2] then bytes[1], and bytes[1] is read next.
  if (after != ERR) pending_.push_front(after);
  for (std::size_t i = bytes.size(); i-- > typed.length;)
    pending_.push_front(static_cast<unsigned char>(bytes[i]));
  if (typed.kind == Typed::Kind::Byte) return first;  // the code page's character
  const int byte = page_.ByteOf(typed.character);
  if (byte >= 0) return byte;
  // NotInPage reads missing_, so it has to be called before another GetInput can change it.
  missing_ = typed.character;
  return kNotInPage;
}

Key Terminal::NotInPage() const {
  char code[16];
  // At least four digits: 0x416 gives "U+0416". KeyLabel passes the finished text on unchanged,
  // its closing comma included.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing_));
  return {KeyName::Unknown, std::string("The character ") + code + ", not in " + page_.Name() + ","};
}

// After an Esc: Esc alone, Esc before a whole key, or a sequence ncurses did
// not know (read to its final byte), or Alt with a byte.
Key Terminal::AfterEscape() {
  // ncurses has already waited its escape delay, so what belongs to the Esc is there by now, and a
  // lone Esc is reported without a further wait.
  nodelay(stdscr, TRUE);
  const int next = GetInput();
  std::string sequence = "\033";
  if (next == '[' || next == 'O') {
    sequence += static_cast<char>(next);
    // The limit of 32 keeps a stream without a final byte from being swallowed endlessly.
    for (int count = 0; count < 32; ++count) {
      const int byte = GetInput();
      if (byte == ERR) break;
      if (byte >= 0 && byte <= 255) sequence += static_cast<char>(byte);
      // Final bytes lie from 0x40 to 0x7E. '[' and 'O' are in that range too, which is why the
      // introducer is taken before the loop.
      if (byte >= 0x40 && byte <= 0x7E) break;
    }
  }
  // Waiting is switched on again before the first return; otherwise ReadKey would spin through its
  // failed reads and report Closed.
  nodelay(stdscr, FALSE);
  if (next == ERR || next == kNotInPage) return {KeyName::Escape};
  // Alt+BackSpace, the host's undo key, as terminals send it.
  if (next == 127 || next == 8 || next == KEY_BACKSPACE) return {KeyName::AltBackSpace};
  if (next == 27 || next > 255) {
    // A second Esc or a whole key is put back, so this Esc is returned alone and the next ReadKey
    // gets the other.
    pending_.push_front(next);
    return {KeyName::Escape};
  }
  if (next == '[' || next == 'O') {
    // "Esc [ 3 ; 5 ~" gives "Ctrl+Del"; a bare "Esc [" has no name and is shown as "The key Esc[".
    const std::string name = SequenceName(sequence);
    return {KeyName::Unknown, name.empty() ? "The key Esc" + sequence.substr(1) : name};
  }
  const Key with{KeyName::Byte, static_cast<unsigned char>(next)};
  return {KeyName::Unknown, "Alt+" + KeyLabel(with)};
}

// The bytes up to the end of a bracketed paste. Should the end never come,
// what came within half a second of the last byte is the paste.
Key Terminal::ReadPaste() {
  Key paste{KeyName::Paste};
  timeout(500);
  for (;;) {
    // Read through GetInput, so the text is in code page bytes, one for each character. Key codes
    // other than KEY_ENTER are dropped.
    const int code = GetInput();
    if (code == ERR || code == pasteEnd_) break;
    if (code == kNotInPage) {
      paste.text += '?';  // the code page has no byte for it
      ++paste.unmapped;
    }
    else if (code >= 0 && code <= 255) paste.text += static_cast<char>(code);
    else if (code == KEY_ENTER) paste.text += '\r';
  }
  // Back to waiting without limit. With 500 ms left in force, ReadKey would count 100 failed reads
  // in 50 idle seconds and report Closed.
  timeout(-1);
  return paste;
}

Terminal::Scope::Scope(Terminal& terminal, Layer layer) : terminal_(terminal) {
  // Redraw calls the layer for as long as the Scope lives, so whatever it refers to must live that
  // long too.
  terminal_.layers_.push_back(std::move(layer));
}

// Removes the topmost layer, whichever it is, so scopes have to end in the reverse order of their
// making.
Terminal::Scope::~Scope() { terminal_.layers_.pop_back(); }

void Terminal::Redraw() {
  erase();
  // The cursor stays hidden unless a layer calls PlaceCursor; if several do, the last one wins.
  cursorY_ = cursorX_ = -1;
  for (const Layer& layer : layers_) layer();
  if (cursorY_ >= 0) {
    curs_set(1);
    // Drawing moves the curses cursor, so it is placed after all layers are done.
    move(cursorY_, cursorX_);
  } else {
    curs_set(0);
  }
  refresh();
}

void Terminal::PutCell(int y, int x, unsigned char byte, Look look) {
  // Cells off the screen are dropped here, so callers may draw past the edges.
  if (y < 0 || x < 0 || y >= LINES || x >= COLS) return;
  chtype shown = byte;
  attr_t attribute = Attribute(look);
  if (byte >= 128 && page_.CharacterOf(byte) != 0) {
    const wchar_t character[2] = {page_.CharacterOf(byte), 0};
    cchar_t cell;
    // setcchar takes the colour pair as an argument of its own, so it is split off from the
    // attributes.
    setcchar(&cell, character, attribute & ~A_COLOR, static_cast<short>(PAIR_NUMBER(attribute)), nullptr);
    mvadd_wch(y, x, &cell);
    return;
  }
  if (byte < 32 || byte >= 127) {
    // A control byte shows as its Ctrl letter, so 1 is 'A' in the Odd look; 127 and bytes the page
    // has no character for show as '?'.
    shown = byte < 32 ? '@' + byte : '?';
    attribute = Attribute(Look::Odd);
  }
  mvaddch(y, x, shown | attribute);
}

void Terminal::Put(int y, int x, const std::string& bytes, Look look) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    PutCell(y, x + static_cast<int>(i), static_cast<unsigned char>(bytes[i]), look);
}

int Terminal::PutHot(int y, int x, const std::string& text, Look look, Look hot) {
  int cells = 0;
  bool hotDone = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "&&" draws a single '&', and the first '&' before another character makes that one hot:
    // "&Save && quit" takes 11 cells with a hot 'S'. A '&' at the very end is drawn as it is.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      const bool isHot = text[i] != '&' && !hotDone;
      hotDone = hotDone || isHot;
      PutCell(y, x + cells++, static_cast<unsigned char>(text[i]), isHot ? hot : look);
      continue;
    }
    PutCell(y, x + cells++, static_cast<unsigned char>(text[i]), look);
  }
  return cells;
}

void Terminal::Fill(int y, int x, int width, int height, Look look) {
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) PutCell(row, column, ' ', look);
}

void Terminal::PutPiece(int y, int x, int piece, Look look) {
  if (y < 0 || x < 0 || y >= LINES || x >= COLS) return;
  const attr_t attribute = Attribute(look);
  if (unicode_) {
    // The piece is a string of several bytes, so the attribute is set on the window around the
    // call and cannot be or-ed into a chtype.
    attron(attribute);
    mvaddstr(y, x, kBoxPieces[piece]);
    attroff(attribute);
  } else {
    mvaddch(y, x, LinePiece(piece) | attribute);
  }
}

void Terminal::PutSymbol(int y, int x, const char* symbol, char fallback, Look look) {
  if (y < 0 || x < 0 || y >= LINES || x >= COLS) return;
  const attr_t attribute = Attribute(look);
  if (unicode_) {
    attron(attribute);
    mvaddstr(y, x, symbol);
    attroff(attribute);
  } else {
    mvaddch(y, x, static_cast<unsigned char>(fallback) | attribute);
  }
}

void Terminal::DoubleFrame(int y, int x, int width, int height, Look look,
                           const std::string& title) {
  // Below two cells either way the corners would fall on one another.
  if (width < 2 || height < 2) return;
  const int right = x + width - 1, bottom = y + height - 1;
  for (int column = x + 1; column < right; ++column) {
    PutPiece(y, column, kAcross, look);
    PutPiece(bottom, column, kAcross, look);
  }
  for (int row = y + 1; row < bottom; ++row) {
    PutPiece(row, x, kDown, look);
    PutPiece(row, right, kDown, look);
  }
  PutPiece(y, x, kTopLeft, look);
  PutPiece(y, right, kTopRight, look);
  PutPiece(bottom, x, kBottomLeft, look);
  PutPiece(bottom, right, kBottomRight, look);
  if (!title.empty()) {
    // The title and its two blanks take at most width - 2 cells: at width 20 a title of 30 bytes
    // is cut to 16 and fills the 18 between the corners. std::max stops a negative length from
    // turning into a huge one.
    const std::string shown = " " + title.substr(0, std::max(0, width - 4)) + " ";
    Put(y, x + (width - static_cast<int>(shown.size())) / 2, shown, look);
  }
}

void Terminal::Separator(int y, int x, int width, Look look) {
  if (width < 2) return;
  for (int column = x + 1; column < x + width - 1; ++column)
    PutPiece(y, column, kThinAcross, look);
  // The joins replace two cells of the frame's sides, so the separator is drawn after DoubleFrame,
  // with the same x and width.
  PutPiece(y, x, kJoinLeft, look);
  PutPiece(y, x + width - 1, kJoinRight, look);
}

void Terminal::PlaceCursor(int y, int x) {
  // Just remembered here; Redraw forgets it before the layers run, so a call from outside a layer
  // has no effect.
  cursorY_ = y;
  cursorX_ = x;
}

}  // namespace dentaro_try
