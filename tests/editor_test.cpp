// The stand-in editor's column rules, which the module's results depend on.
#include <gtest/gtest.h>

#include "standin/editor/editor.h"

namespace {

// Each row is checked in both directions, so its position and column must determine each other; a
// column inside a tab does not belong here.
struct ColumnCase {
  const char* line;
  int tabSize;
  int position;
  int column;
};

// A tab runs to the next multiple of the tab size. In the last row, with size 4, the blank ends at
// 1, the tab at 4, the next blank at 5 and the last tab at 8.
const ColumnCase kColumns[] = {
    {"abc", 8, 0, 0},       {"abc", 8, 2, 2},         {"abc", 8, 3, 3},
    {"abc", 8, 7, 7},       // beyond the end: one column per position
    {"\tx", 8, 1, 8},       {"\tx", 4, 1, 4},         {"ab\tx", 8, 3, 8},
    {"       \tx", 8, 8, 8},  // a tab at column 7 takes one column
    {"\t\t", 8, 2, 16},     {"\t\t", 8, 4, 18},       {" \t \t", 4, 4, 8},
};

TEST(EditorTest, ColumnsExpandTabsAndCountPastTheEnd) {
  for (const ColumnCase& c : kColumns) {
    SCOPED_TRACE(std::string("\"") + c.line + "\" position " + std::to_string(c.position));
    standin::Editor editor({c.line}, c.tabSize);
    EXPECT_EQ(editor.ColumnOf(0, c.position), c.column);
    EXPECT_EQ(editor.PositionOf(0, c.column), c.position);
  }
}

TEST(EditorTest, AColumnInsideATabLandsOnTheTab) {
  standin::Editor editor({"a\tb"}, 8);
  // The tab covers columns 1 to 7, so each of them maps back to its position, 1.
  for (int column = 1; column < 8; ++column) EXPECT_EQ(editor.PositionOf(0, column), 1);
  EXPECT_EQ(editor.PositionOf(0, 8), 2);
  editor.SetCursorColumn(5);
  EXPECT_EQ(editor.CursorAt().position, 1);
  EXPECT_EQ(editor.CursorColumn(), 1);
}

TEST(EditorTest, TheCursorStaysInTheDocument) {
  standin::Editor editor({"one", "two"});
  editor.SetCursor(5, -3);
  EXPECT_EQ(editor.CursorAt().line, 1);
  EXPECT_EQ(editor.CursorAt().position, 0);
  EXPECT_EQ(standin::Editor().LineCount(), 1);
}

}  // namespace
