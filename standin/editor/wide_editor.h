// The editor model the wide stand-in hosts (interface 3 and far2l) serve:
// lines of text units, each with its line end, a cursor and the editor's
// options, as their EditorControl reads and changes them
// (standin/editor/wide_commands.h). Each host's editor derives from it and
// adds only its own: how it counts columns, and the end it gives a line set
// without one.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace standin {

template <class TextType, class Index>
struct WideEditor {
  using Text = TextType;
  struct Line {
    Text text;
    Text end = Text(1, '\n');  // its line end; "" for none (a last line)
  };

  std::vector<Line> lines{Line{}};
  int tabSize = 8;
  Index cursorLine = 0;
  Index cursorPosition = 0;  // may lie beyond the end of the line
  bool locked = false;       // Ctrl+L: the editor refuses changes
  // The selected block, as EditorInfo.BlockType tells it: 0 none, 1 a
  // stream, 2 a column block.
  int blockType = 0;
  // The option "Cursor beyond end of line", on by default. Off, a cursor
  // set past the end stands at the end, where the next redraw puts it.
  bool cursorBeyondEnd = true;
  // The option "Del removes blocks", on by default.
  bool delRemovesBlocks = true;

  std::vector<Text> Texts() const {
    std::vector<Text> texts;
    for (const Line& line : lines) texts.push_back(line.text);
    return texts;
  }

  void KeepCursorInText() {
    if (cursorBeyondEnd || cursorLine < 0 || cursorLine >= static_cast<Index>(lines.size())) return;
    const auto length = static_cast<Index>(lines[cursorLine].text.size());
    if (cursorPosition > length) cursorPosition = length;
  }

 protected:
  // Holds `texts`, each line ending in "\n" but the last.
  void Hold(std::vector<Text> texts, Index line, Index position, int tabs) {
    lines.clear();
    for (Text& text : texts) lines.push_back({std::move(text), Text(1, '\n')});
    if (lines.empty()) lines.emplace_back();
    lines.back().end.clear();
    tabSize = tabs;
    cursorLine = line;
    cursorPosition = position;
  }
};

}  // namespace standin
