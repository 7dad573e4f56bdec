/*
 * Shows dialogs, help, menus and notices on a text terminal, each as a modal loop. Each registers
 * a drawing function through a Terminal::Scope, then repeats Redraw and ReadKey until a key ends
 * it, so a key only changes state and the next Redraw shows it. A dialog keeps its check boxes and
 * final focus in the caller's items and returns an item index, or -1 when cancelled. Help can open
 * on top of a dialog, whose loop goes on once the help returns.
 */
#include "try/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "standin/common/language_file.h"

namespace dentaro_try {
namespace {

struct Box {
  int x, y, width, height;
};

// A left or top of -1 centres the dialog; the right and bottom are then its
// width and height.
Box Place(const standin_far170::DialogCall& call, const Terminal& terminal) {
  // Both corners belong to the box, hence the + 1: columns 5 to 14 make a width of 10.
  Box box{call.x1, call.y1, call.x2 - call.x1 + 1, call.y2 - call.y1 + 1};
  // With x1 -1 and x2 60 on a screen 80 wide, the width becomes 60 and the left column (80 - 60) /
  // 2 = 10. The two axes are tested apart, so a dialog may be centred in one and fixed in the
  // other.
  if (call.x1 == -1) {
    box.width = call.x2;
    box.x = (terminal.Width() - box.width) / 2;
  }
  if (call.y1 == -1) {
    box.height = call.y2;
    box.y = (terminal.Height() - box.height) / 2;
  }
  return box;
}

bool Focusable(const FarDialogItem& item) {
  return item.Type == DI_CHECKBOX || item.Type == DI_BUTTON;
}

// The letter after the text's single '&', lower case; 0 when it has none.
char HotLetter(const char* text) {
  // The loop stops before the last character, so a '&' at the very end marks nothing. A doubled
  // '&' is stepped over whole: "A && &B" gives 'b'.
  for (const char* p = text; p[0] != '\0' && p[1] != '\0'; ++p) {
    if (p[0] != '&') continue;
    if (p[1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
    ++p;
  }
  return 0;
}

// The cells a text with a hot key marker takes.
int HotWidth(const std::string& text) {
  // A '&' and the character after it count as one cell, whether it marks a hot key or is doubled:
  // "&Yes" takes 3 cells and "a&&b" takes 3.
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++width)
    if (text[i] == '&' && i + 1 < text.size()) ++i;
  return width;
}

// Works directly on the caller's items, which must hold at least as many entries as call.items.
// The call, the items and the help file name are kept by reference or pointer, so they must
// outlive the dialog. focus_ is an index into the items, or -1 when none of them can take the
// focus.
class Dialog {
 public:
  Dialog(Terminal& terminal, const standin_far170::DialogCall& call,
         FarDialogItem* items, const std::string& helpFile)
      : terminal_(terminal), call_(call), items_(items),
        count_(static_cast<int>(call.items.size())), helpFile_(helpFile) {
    // The first focusable item that asks for the focus gets it. If none does, MoveFocus(1) starts
    // from -1 and so tries item 0 first.
    for (int i = 0; i < count_ && focus_ < 0; ++i)
      if (Focusable(items_[i]) && items_[i].Focus) focus_ = i;
    if (focus_ < 0) MoveFocus(1);
  }

  int Run() {
    const Terminal::Scope layer(terminal_, [this] { Draw(); });
    for (;;) {
      terminal_.Redraw();
      const Key key = terminal_.ReadKey();
      if (key.Is(KeyName::Closed)) return Close(-1);
      // Check boxes are toggled in the caller's items at once, so after a result of -1 they still
      // hold what was toggled.
      if (key.Is(KeyName::Escape) || key.IsFunction(10)) return Close(-1);
      if (key.IsFunction(1)) {
        if (call_.helpTopic != "<null>" && !call_.helpTopic.empty())
          ShowHelp(terminal_, helpFile_, call_.helpTopic);
        continue;
      }
      if (key.Is(KeyName::Tab) || key.Is(KeyName::Down) || key.Is(KeyName::Right)) {
        MoveFocus(1);
      } else if (key.Is(KeyName::ShiftTab) || key.Is(KeyName::Up) || key.Is(KeyName::Left)) {
        MoveFocus(-1);
      } else if (key.Is(KeyName::Enter)) {
        // Enter on a button presses that button, even if another is the default. Only from a check
        // box, or with no focus, does the default button decide.
        if (focus_ >= 0 && items_[focus_].Type == DI_BUTTON) return Close(focus_);
        // This must come before the general Byte branch, which would take the space for a hot
        // letter.
        return Close(DefaultButton());
      } else if (key.Is(KeyName::Byte) && key.byte == ' ') {
        if (focus_ >= 0 && Activate(focus_)) return Close(focus_);
      } else if (key.Is(KeyName::Byte)) {
        const char letter = static_cast<char>(std::tolower(key.byte));
        for (int i = 0; i < count_; ++i) {
          if (!Focusable(items_[i]) || HotLetter(items_[i].Data) != letter) continue;
          // The focus moves before the item acts, so Close records the pressed button as the
          // focused one. The break lets the first of several items with the same letter win.
          focus_ = i;
          if (Activate(i)) return Close(i);
          break;
        }
      }
    }
  }

 private:
  // Toggles a check box; true for a button, which closes the dialog.
  bool Activate(int index) {
    FarDialogItem& item = items_[index];
    if (item.Type == DI_CHECKBOX) item.Selected = item.Selected ? 0 : 1;
    return item.Type == DI_BUTTON;
  }

  // The default button, else the focused item.
  int DefaultButton() const {
    for (int i = 0; i < count_; ++i)
      if (items_[i].Type == DI_BUTTON && items_[i].DefaultButton) return i;
    // Without a default button the result can thus be the index of a check box, or -1 when nothing
    // has the focus.
    return focus_;
  }

  void MoveFocus(int step) {
    for (int tried = 0, i = focus_; tried < count_; ++tried) {
      // Adding count_ before the second remainder keeps the index from going negative: with 5
      // items, a step of -1 from 0 gives -1, then 4. At most count_ items are tried, so the loop
      // also ends when none is focusable, leaving focus_ as it was.
      i = ((i + step) % count_ + count_) % count_;
      if (Focusable(items_[i])) {
        focus_ = i;
        return;
      }
    }
  }

  // Leaves Focus set on the focused item alone, whichever one the caller had marked, so that the
  // same items shown again start where the user left off.
  int Close(int result) {
    for (int i = 0; i < count_; ++i)
      if (Focusable(items_[i])) items_[i].Focus = i == focus_ ? 1 : 0;
    return result;
  }

  // The double box around a row, as the frame a separator joins.
  const FarDialogItem* FrameAround(int row) const {
    // Both comparisons are strict, so a row on the box's own top or bottom edge does not count as
    // inside. With several boxes around the row, the first in item order is taken.
    for (int i = 0; i < count_; ++i)
      if (items_[i].Type == DI_DOUBLEBOX && items_[i].Y1 < row && row < items_[i].Y2)
        return &items_[i];
    return nullptr;
  }

  // Where the dialog goes: as placed, or, when the screen is too small for
  // it, moved so that its focused item still shows.
  Box Placed() const {
    Box box = Place(call_, terminal_);
    if (focus_ < 0) return box;
    const FarDialogItem& focused = items_[focus_];
    // Only the item's top left cell is sure to show. On 25 rows, an item that would land on row 30
    // moves the box up by 30 - 24 = 6, to put it on row 24. Draw asks for this each time, so the
    // dialog follows the focus and a changed screen size.
    const int y = box.y + focused.Y1, x = box.x + focused.X1;
    const int height = terminal_.Height(), width = terminal_.Width();
    if (y < 0) box.y -= y;
    if (y >= height) box.y -= y - (height - 1);
    if (x < 0) box.x -= x;
    if (x >= width) box.x -= x - (width - 1);
    return box;
  }

  void Draw() {
    const Box box = Placed();
    terminal_.Fill(box.y, box.x, box.width, box.height, Look::Dialog);
    for (int i = 0; i < count_; ++i) {
      const FarDialogItem& item = items_[i];
      // The length is bounded by the array, so a text that fills Data without a closing zero is
      // still copied within it.
      const std::string data(item.Data, ::strnlen(item.Data, sizeof item.Data));
      const int y = box.y + item.Y1;
      const bool focused = i == focus_;
      const Look look = focused ? Look::Focus : Look::Dialog;
      const Look hot = focused ? Look::FocusHot : Look::DialogHot;
      switch (item.Type) {
        case DI_DOUBLEBOX:
          terminal_.DoubleFrame(y, box.x + item.X1, item.X2 - item.X1 + 1,
                                item.Y2 - item.Y1 + 1, Look::Dialog, data);
          break;
        case DI_CHECKBOX: {
          const int x = box.x + item.X1;
          // The mark takes four cells, so the caption starts at x + 4 and the cursor sits on the x
          // or blank between the brackets.
          terminal_.Put(y, x, item.Selected ? "[x] " : "[ ] ", look);
          terminal_.PutHot(y, x + 4, data, look, hot);
          if (focused) terminal_.PlaceCursor(y, x + 1);
          break;
        }
        case DI_BUTTON: {
          const int x = box.x + item.X1;
          const bool isDefault = item.DefaultButton != 0;
          terminal_.Put(y, x, isDefault ? "{ " : "[ ", look);
          // The width returned by PutHot places the closing bracket straight after the caption, as
          // the '&' in data takes no cell of its own.
          const int width = terminal_.PutHot(y, x + 2, data, look, hot);
          terminal_.Put(y, x + 2 + width, isDefault ? " }" : " ]", look);
          if (focused) terminal_.PlaceCursor(y, x + 2);
          break;
        }
        default:
          if (item.Flags & DIF_SEPARATOR) {
            // The line spans the surrounding double box from edge to edge, or the whole dialog
            // when there is no such box.
            const FarDialogItem* frame = FrameAround(item.Y1);
            const int left = frame ? box.x + frame->X1 : box.x;
            const int width = frame ? frame->X2 - frame->X1 + 1 : box.width;
            terminal_.Separator(y, left, width, Look::Dialog);
            // The caption goes over the line already drawn, with a space on each side, which the -
            // 2 allows for: 6 cells of text in a width of 60 start at offset (60 - 6 - 2) / 2 =
            // 26.
            if (!data.empty())
              terminal_.PutHot(y, left + (width - HotWidth(data) - 2) / 2,
                               " " + data + " ", Look::Dialog, Look::DialogHot);
          } else {
            // An X1 of -1 centres the text in the dialog, by its visible cells rather than its
            // length with markers.
            const int x = item.X1 == -1 ? box.x + (box.width - HotWidth(data)) / 2
                                        : box.x + item.X1;
            terminal_.PutHot(y, x, data, Look::Dialog, Look::DialogHot);
          }
          break;
      }
    }
  }

  Terminal& terminal_;
  const standin_far170::DialogCall& call_;
  FarDialogItem* items_;
  int count_;
  const std::string& helpFile_;
  int focus_ = -1;
};

// ---- Help ------------------------------------------------------------------

enum class Mark { Plain, Strong, Link };

struct Span {
  std::string text;
  Mark mark;
  std::string target;  // a link's topic
};

using HelpLine = std::vector<Span>;

// One line of help text: "#text#" is emphasised, "~text~@Topic@" links to a
// topic; "##", "~~" and "@@" stand for the characters themselves.
HelpLine ParseHelpLine(const std::string& line) {
  // The result has at least one run, and a blank line is a single empty one, which Open relies on
  // to recognise it.
  HelpLine runs{{"", Mark::Plain, ""}};
  bool strong = false;
  auto start = [&](Mark mark) { runs.push_back({"", mark, ""}); };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Doubled characters are tested first; otherwise "##" would switch emphasis on and off again
    // and show nothing.
    const bool doubled = i + 1 < line.size() && line[i + 1] == c;
    if ((c == '#' || c == '~' || c == '@') && doubled) {
      runs.back().text += c;
      ++i;
    } else if (c == '#') {
      strong = !strong;
      start(strong ? Mark::Strong : Mark::Plain);
    } else if (c == '~') {
      // In "~Keys~@KeyList@" the three searches find 5, 6 and 14, giving the text "Keys" and the
      // topic "KeyList". If any part is missing, or the '@' does not directly follow the second
      // '~', the '~' is shown as plain text and parsing goes on after it.
      const std::size_t close = line.find('~', i + 1);
      const std::size_t at = close == std::string::npos ? close : line.find('@', close + 1);
      const std::size_t end = at == std::string::npos ? at : line.find('@', at + 1);
      if (close == std::string::npos || at != close + 1 || end == std::string::npos) {
        runs.back().text += c;
        continue;
      }
      runs.push_back({line.substr(i + 1, close - i - 1), Mark::Link,
                      line.substr(at + 1, end - at - 1)});
      // A fresh run keeps the text that follows out of the link, and takes up the emphasis in
      // force before it.
      start(strong ? Mark::Strong : Mark::Plain);
      i = end;
    } else {
      runs.back().text += c;
    }
  }
  return runs;
}

// Shows one topic at a time out of a help file that must outlive the window. Open fills lines_ and
// links_ for a topic; scrolling moves top_, the first line shown, and Tab moves chosen_, an index
// into links_ or -1 when there are none.
class HelpWindow {
 public:
  HelpWindow(Terminal& terminal, const standin::HelpFile& file)
      : terminal_(terminal), file_(file) {}

  void Run(const std::string& first) {
    // The last entry is the topic on show. BackSpace never removes the first one, so there is
    // always a topic to return to.
    std::vector<std::string> history{first};
    Open(first);
    const Terminal::Scope layer(terminal_, [this] { Draw(); });
    for (;;) {
      terminal_.Redraw();
      const Key key = terminal_.ReadKey();
      // One line less than the window shows, so that a line of the old page stays in view. It is
      // worked out after each key, as the screen height may have changed.
      const int page = std::max(1, TextHeight() - 1);
      switch (key.name) {
        case KeyName::Closed:
        case KeyName::Escape:
          return;
        case KeyName::Up: Scroll(-1); break;
        case KeyName::Down: Scroll(1); break;
        case KeyName::PageUp: Scroll(-page); break;
        case KeyName::PageDown: Scroll(page); break;
        case KeyName::Home: top_ = 0; break;
        case KeyName::End: Scroll(static_cast<int>(lines_.size())); break;
        case KeyName::Tab: ChooseLink(1); break;
        case KeyName::ShiftTab: ChooseLink(-1); break;
        case KeyName::Enter:
          if (chosen_ >= 0) {
            // The topic's name is copied into the history before Open runs, because Open clears
            // links_ and a reference to the link's own target would be left dangling.
            history.push_back(links_[chosen_].target);
            Open(history.back());
          }
          break;
        case KeyName::BackSpace:
          if (history.size() > 1) {
            history.pop_back();
            Open(history.back());
          }
          break;
        case KeyName::Function:
          if (key.number == 10) return;
          if (key.number == 1) {
            history.push_back("Contents");
            Open(history.back());
          }
          break;
        default:
          break;
      }
    }
  }

 private:
  // Indexes into lines_ and into that line's runs, which lets Draw tell apart two links on one
  // line, even to the same topic.
  struct LinkPlace {
    int line, run;
    std::string target;
  };

  void Open(const std::string& name) {
    lines_.clear();
    links_.clear();
    top_ = 0;
    chosen_ = -1;
    // An unknown topic becomes a page with a message, so BackSpace still leads back. With no
    // links, chosen_ stays -1 and Enter does nothing.
    const standin::HelpTopic* topic = file_.Find(name);
    if (topic == nullptr) {
      title_ = "Help";
      lines_.push_back({{" There is no help topic \"" + name + "\".", Mark::Plain, ""}});
      return;
    }
    title_ = topic->title;
    for (const std::string& line : topic->lines) {
      lines_.push_back(ParseHelpLine(line));
      for (int r = 0; r < static_cast<int>(lines_.back().size()); ++r)
        if (lines_.back()[r].mark == Mark::Link)
          links_.push_back({static_cast<int>(lines_.size()) - 1, r, lines_.back()[r].target});
    }
    // Removing these lines cannot upset links_, since a line with a link has more than one run and
    // stops the loop.
    while (!lines_.empty() && lines_.back().size() == 1 && lines_.back()[0].text.empty())
      lines_.pop_back();  // blank lines at the end of a topic
    if (!links_.empty()) chosen_ = 0;
  }

  Box Frame() const {
    const int width = std::min(terminal_.Width(), 80);
    // Leaves the top and bottom rows of the screen free: 25 rows give a height of 23 and 21 lines
    // of text. The minimum of 3 keeps at least one line of text.
    const int height = std::max(3, terminal_.Height() - 2);
    return {(terminal_.Width() - width) / 2, 1, width, height};
  }
  int TextHeight() const { return Frame().height - 2; }

  void Scroll(int by) {
    // The last page ends with the last line: 50 lines in a window of 21 stop at 29. A topic that
    // fits gives 0 and does not scroll. End relies on this clamp, as it scrolls by the full line
    // count.
    const int last = std::max(0, static_cast<int>(lines_.size()) - TextHeight());
    top_ = std::clamp(top_ + by, 0, last);
  }

  void ChooseLink(int step) {
    if (links_.empty()) return;
    const int count = static_cast<int>(links_.size());
    chosen_ = ((chosen_ + step) % count + count) % count;
    const int line = links_[chosen_].line;
    if (line < top_) top_ = line;
    if (line >= top_ + TextHeight()) top_ = line - TextHeight() + 1;
  }

  void Draw() {
    const Box box = Frame();
    terminal_.Fill(box.y, box.x, box.width, box.height, Look::Help);
    terminal_.DoubleFrame(box.y, box.x, box.width, box.height, Look::Help, title_);
    for (int row = 0; row < TextHeight(); ++row) {
      const int index = top_ + row;
      if (index >= static_cast<int>(lines_.size())) break;
      int x = box.x + 2;
      const int right = box.x + box.width - 2;
      for (int r = 0; r < static_cast<int>(lines_[index].size()); ++r) {
        const Span& run = lines_[index][r];
        Look look = run.mark == Mark::Strong ? Look::HelpStrong : Look::Help;
        if (run.mark == Mark::Link) {
          const bool chosen = chosen_ >= 0 && links_[chosen_].line == index &&
                              links_[chosen_].run == r;
          look = chosen ? Look::HelpLinkChosen : Look::HelpLink;
          if (chosen) terminal_.PlaceCursor(box.y + 1 + row, x);
        }
        // Each run is cut to the cells left in the line. The max matters in a very narrow window,
        // where a negative difference would turn into a huge length.
        const std::string shown = run.text.substr(0, std::max(0, right - x));
        terminal_.Put(box.y + 1 + row, x, shown, look);
        x += static_cast<int>(shown.size());
      }
    }
    const std::string keys = " Esc close  Tab link  Enter follow  BackSpace back ";
    if (static_cast<int>(keys.size()) + 4 <= box.width)
      terminal_.Put(box.y + box.height - 1, box.x + (box.width - static_cast<int>(keys.size())) / 2,
                    keys, Look::Help);
  }

  Terminal& terminal_;
  const standin::HelpFile& file_;
  std::string title_;
  std::vector<HelpLine> lines_;
  std::vector<LinkPlace> links_;
  int top_ = 0;
  int chosen_ = -1;
};

}  // namespace

// Without items it returns -1 at once and reads no key.
int RunDialog(Terminal& terminal, const standin_far170::DialogCall& call,
              FarDialogItem* items, const std::string& helpFile) {
  if (call.items.empty()) return -1;
  return Dialog(terminal, call, items, helpFile).Run();
}

void ShowHelp(Terminal& terminal, const std::string& helpFile,
              const std::string& topic) {
  // The file is read anew at each call and lives here until the window closes, as HelpWindow only
  // refers to it.
  const std::optional<standin::HelpFile> file = standin::ReadHelpFile(helpFile);
  if (!file) {
    ShowNotice(terminal, "Help", {"The help file cannot be read:", helpFile});
    return;
  }
  ShowHelp(terminal, *file, topic);
}

void ShowHelp(Terminal& terminal, const standin::HelpFile& help, const std::string& topic) {
  HelpWindow(terminal, help).Run(topic);
}

// Enter calls `choose` while the menu's layer still stands, and the menu goes on with the same
// entry chosen when it returns. The last index is worked out once, so the number of entries must
// not change meanwhile.
void RunMenu(Terminal& terminal, const std::string& title,
             const std::vector<std::string>& entries,
             const std::function<void(int)>& choose) {
  if (entries.empty()) return;
  int chosen = 0;
  const std::string keys = " Enter choose  Esc close ";
  const Terminal::Scope layer(terminal, [&] {
    int width = std::max(static_cast<int>(title.size()), static_cast<int>(keys.size())) + 4;
    // Entry text starts at x + 3, so the 6 leaves three cells on each side of the widest entry,
    // frame included. Size and place are worked out at each drawing, which keeps the menu centred
    // when the screen changes.
    for (const std::string& entry : entries) width = std::max(width, HotWidth(entry) + 6);
    const int height = static_cast<int>(entries.size()) + 2;
    const int x = (terminal.Width() - width) / 2;
    const int y = (terminal.Height() - height) / 2;
    terminal.Fill(y, x, width, height, Look::Dialog);
    terminal.DoubleFrame(y, x, width, height, Look::Dialog, title);
    terminal.Put(y + height - 1, x + (width - static_cast<int>(keys.size())) / 2, keys,
                 Look::Dialog);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      const bool focused = i == chosen;
      const Look look = focused ? Look::Focus : Look::Dialog;
      // The whole row inside the frame takes the look first, so the chosen entry shows as a bar of
      // full width, however short its text.
      terminal.Fill(y + 1 + i, x + 1, width - 2, 1, look);
      terminal.PutHot(y + 1 + i, x + 3, entries[i], look, focused ? Look::FocusHot : Look::DialogHot);
      if (focused) terminal.PlaceCursor(y + 1 + i, x + 2);
    }
  });
  const int last = static_cast<int>(entries.size()) - 1;
  for (;;) {
    terminal.Redraw();
    const Key key = terminal.ReadKey();
    switch (key.name) {
      case KeyName::Closed:
      case KeyName::Escape:
        return;
      case KeyName::Up: chosen = chosen > 0 ? chosen - 1 : last; break;
      case KeyName::Down: chosen = chosen < last ? chosen + 1 : 0; break;
      case KeyName::Home: case KeyName::PageUp: chosen = 0; break;
      case KeyName::End: case KeyName::PageDown: chosen = last; break;
      case KeyName::Enter: choose(chosen); break;
      case KeyName::Function:
        if (key.number == 9 || key.number == 10) return;
        break;
      default:
        break;
    }
  }
}

void ShowNotice(Terminal& terminal, const std::string& title,
                const std::vector<std::string>& lines) {
  const Terminal::Scope layer(terminal, [&] {
    int width = static_cast<int>(title.size()) + 6;
    for (const std::string& line : lines) width = std::max(width, static_cast<int>(line.size()) + 6);
    // On a narrow screen the box shrinks to fit and the lines are cut to width - 6, which keeps
    // the three cells on each side.
    width = std::min(width, terminal.Width());
    const int height = static_cast<int>(lines.size()) + 2;
    const int x = (terminal.Width() - width) / 2;
    const int y = (terminal.Height() - height) / 2;
    terminal.Fill(y, x, width, height, Look::Dialog);
    terminal.DoubleFrame(y, x, width, height, Look::Dialog, title);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
      terminal.Put(y + 1 + i, x + 3, lines[i].substr(0, std::max(0, width - 6)), Look::Dialog);
  });
  for (;;) {
    terminal.Redraw();
    const Key key = terminal.ReadKey();
    // Resize and Ignored only lead to another drawing. Any other key, Closed included, ends the
    // notice.
    if (!key.Is(KeyName::Resize) && !key.Is(KeyName::Ignored)) return;
  }
}

}  // namespace dentaro_try
