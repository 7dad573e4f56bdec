// The outdent decision itself, outdent::PlanBackSpace, run on every row of
// the edge-case table with no host in between, for each code unit a host
// uses: 8-bit bytes, UTF-16 units and wchar_t (4 bytes on Linux), each byte
// of a row one unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

#include "core/outdent.h"
#include "standin/editor/editor.h"
#include "tests/editor_lines.h"
#include "tests/outdent_cases.h"

namespace {

using outdent_cases::EditorLinesOf;
using outdent_cases::OutdentCase;
using Log = std::vector<std::string>;

// What the decision asks for a row, in order (see outdent_cases.h).
Log AsksOf(const OutdentCase& c) {
  if (c.cursorLine < 0 || c.cursorPosition <= 0) return {};
  Log asks{"cursor line"};
  if (!c.handled) return asks;
  const Log search = outdent_cases::SearchLog(c, "text ", "column ");
  asks.insert(asks.end(), search.begin(), search.end());
  return asks;
}

standin::Editor EditorOf(const OutdentCase& c) {
  standin::Editor editor(c.lines, c.tabSize);
  if (c.cursorLine >= 0 && c.cursorPosition >= 0)
    editor.SetCursor(c.cursorLine, c.cursorPosition);
  return editor;
}

template <class Unit>
class CoreTable : public testing::Test {};

using CodeUnits = testing::Types<char, char16_t, wchar_t>;

struct UnitName {
  template <class Unit>
  static std::string GetName(int) {
    if (std::is_same_v<Unit, char>) return "char";
    if (std::is_same_v<Unit, char16_t>) return "char16_t";
    return "wchar_t";
  }
};

TYPED_TEST_SUITE(CoreTable, CodeUnits, UnitName);

TYPED_TEST(CoreTable, PlansEveryRow) {
  for (const OutdentCase& c : outdent_cases::kOutdentCases) {
    SCOPED_TRACE(testing::PrintToString(c));
    const standin::Editor editor = EditorOf(c);
    EditorLinesOf<TypeParam> lines(editor);

    const outdent::Plan<TypeParam> plan = outdent::PlanBackSpace<TypeParam>(
        lines, outdent_cases::CursorOf(editor, c.cursorLine, c.cursorPosition),
        c.copySpaces);

    EXPECT_EQ(lines.Log(), AsksOf(c));
    EXPECT_EQ(plan.outdent, c.handled);
    if (!plan.outdent || !c.handled) continue;
    EXPECT_EQ(plan.setLine, c.setsLine);
    if (plan.setLine) {
      EXPECT_EQ(standin::Escape(outdent_cases::NewLineOf(plan)), standin::Escape(c.newLine));
    }
    EXPECT_EQ(plan.targetColumn, c.column);
  }
}

// ---- Units beyond a byte ----------------------------------------------------

TEST(CoreInUtf16, OnlyTabAndSpaceAreBlanks) {
  using Wide = std::u16string;
  // An ideographic space, a no-break space and a lone surrogate, each one
  // column wide here, are text: they end a line's indentation.
  for (char16_t unit : {u'\u3000', u'\u00a0', u'\xd800', u'\u2009'}) {
    SCOPED_TRACE(static_cast<int>(unit));
    standin::Editor editor({"  ab", "    x"});
    editor.SetCursor(1, 4);
    EditorLinesOf<char16_t> lines(editor);
    lines.SetUnits(0, Wide(u"  ") + unit + u"b");
    const outdent::Plan<char16_t> plan =
        outdent::PlanBackSpace<char16_t>(lines, {1, 4, 4}, false);
    ASSERT_TRUE(plan.outdent);
    EXPECT_EQ(outdent_cases::NewLineOf(plan), "  x");
    EXPECT_EQ(plan.targetColumn, 2);

    // On the cursor's line such a unit is the lead: the cursor before it is
    // inside the indentation, so the editor's own BackSpace.
    lines.SetUnits(1, Wide(u"  ") + unit + u"x");
    EXPECT_FALSE(outdent::PlanBackSpace<char16_t>(lines, {1, 3, 3}, false).outdent);
  }
}

// ---- Lines a host may withhold or reuse -------------------------------------

// Lines served from one buffer that every read overwrites, as a host with one
// line buffer does; a line or a column may be withheld. The buffer holds the
// editor's longest line and never moves.
class OneBufferLines {
 public:
  using View = outdent::TextView<char>;

  explicit OneBufferLines(const standin::Editor& editor) : editor_(editor) {
    std::size_t longest = 0;
    for (int n = 0; n < editor.LineCount(); ++n) longest = std::max(longest, editor.Line(n).size());
    buffer_.assign(longest, '#');
  }

  int withheldLine = -2;    // Text of this line gives null (-1: the cursor's)
  int withheldColumn = -2;  // Column of this line gives -1
  bool keepFails = false;

  View CursorText() { return Serve(-1); }
  View Text(std::intptr_t n) { return Serve(static_cast<int>(n)); }
  std::intptr_t Column(std::intptr_t n, std::intptr_t index) {
    if (n == withheldColumn) return -1;
    return editor_.ColumnOf(static_cast<int>(n), static_cast<int>(index));
  }
  View Keep(View piece) {
    if (keepFails) return {nullptr, 0};
    kept_.assign(piece.data, piece.length);
    return {kept_.data(), static_cast<std::intptr_t>(kept_.size())};
  }

 private:
  View Serve(int n) {
    if (n == withheldLine) return {nullptr, 0};
    const std::string_view line = editor_.Line(n == -1 ? editor_.CursorAt().line : n);
    buffer_.replace(0, buffer_.size(), buffer_.size(), '#');  // the previous line is gone
    buffer_.replace(0, line.size(), line);
    return {buffer_.data(), static_cast<std::intptr_t>(line.size())};
  }

  const standin::Editor& editor_;
  std::string buffer_;  // its size stays that of the longest line
  std::string kept_;
};

TEST(CoreWithAHostsLines, TheCursorsLineIsKeptBeforeOtherLinesAreRead) {
  // Short lines, and lines longer than any fixed buffer a test might pick.
  const std::string longText(300, 'w');
  const std::string longIndent(100, ' ');
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string newLine;
  } const cases[] = {
      {"short lines", {"  top", "", "\t\tdeep text"}, "  deep text"},
      {"long lines", {longIndent + longText, "", std::string(200, '\t') + longText},
       longIndent + longText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Editor editor(c.lines);
    editor.SetCursor(2, static_cast<int>(c.lines[2].find_first_not_of('\t')));
    OneBufferLines lines(editor);
    const outdent::Plan<char> plan =
        outdent::PlanBackSpace<char>(lines, outdent_cases::CursorOf(editor, 2, editor.CursorAt().position), false);
    ASSERT_TRUE(plan.outdent);
    EXPECT_EQ(outdent_cases::NewLineOf(plan), c.newLine);
  }
}

TEST(CoreWithAHostsLines, AnythingWithheldLeavesTheKeyToTheEditor) {
  struct Case {
    const char* name;
    int withheldLine, withheldColumn;
    bool keepFails;
  };
  const Case cases[] = {
      {"the cursor's line", -1, -2, false},
      {"a line above", 1, -2, false},
      {"the last line above", 0, -2, false},
      {"a column", -2, 0, false},
      {"no memory to keep the line", -2, -2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Editor editor({"a", "   ", "    b"});
    editor.SetCursor(2, 4);
    OneBufferLines lines(editor);
    lines.withheldLine = c.withheldLine;
    lines.withheldColumn = c.withheldColumn;
    lines.keepFails = c.keepFails;
    EXPECT_FALSE(outdent::PlanBackSpace<char>(lines, {2, 4, 4}, true).outdent);
  }
}

}  // namespace
