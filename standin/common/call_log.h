// Entries of the stand-in hosts' call logs that both host generations write
// alike, whatever the width of their records' fields.
#pragma once

#include <string>

namespace standin {

// "SETPOSITION 4" for a move to a column that leaves the rest as it is,
// else every field: "SETPOSITION line=.. pos=.. col=.. top=.. left=.. over=..".
template <class EditorSetPosition>
std::string SetPositionEntry(const EditorSetPosition& to) {
  const bool columnOnly = to.CurLine == -1 && to.CurPos == -1 && to.TopScreenLine == -1 &&
                          to.LeftPos == -1 && to.Overtype == -1;
  if (columnOnly) return "SETPOSITION " + std::to_string(to.CurTabPos);
  return "SETPOSITION line=" + std::to_string(to.CurLine) +
         " pos=" + std::to_string(to.CurPos) + " col=" + std::to_string(to.CurTabPos) +
         " top=" + std::to_string(to.TopScreenLine) + " left=" + std::to_string(to.LeftPos) +
         " over=" + std::to_string(to.Overtype);
}

// "REALTOTAB 3 4" (position 4 of line 3 to a column) or "TABTOREAL 3 4".
template <class EditorConvertPos>
std::string ConvertEntry(bool toColumn, const EditorConvertPos& convert) {
  return std::string(toColumn ? "REALTOTAB " : "TABTOREAL ") +
         std::to_string(convert.StringNumber) + " " + std::to_string(convert.SrcPos);
}

// "UNDO BEGIN", "UNDO END", "UNDO UNDO", "UNDO REDO", or "UNDO 7" for a
// command of no such name.
inline std::string UndoEntry(int command) {
  static const char* const kNames[] = {"BEGIN", "END", "UNDO", "REDO"};
  return std::string("UNDO ") +
         (command >= 0 && command < 4 ? kNames[command] : std::to_string(command).c_str());
}

}  // namespace standin
