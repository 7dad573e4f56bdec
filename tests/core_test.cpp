// The outdent decision itself, outdent::PlanBackSpace, run on every row of
// the edge-case table with no host in between: over 8-bit lines, and over the
// same lines widened to UTF-16 code units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/outdent.h"
#include "standin/editor/editor.h"
#include "tests/editor_lines.h"
#include "tests/outdent_cases.h"

namespace {

using outdent_cases::EditorLines;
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

class CoreTable : public testing::TestWithParam<OutdentCase> {};

TEST_P(CoreTable, PlansTheRow) {
  const OutdentCase& c = GetParam();
  const standin::Editor editor = EditorOf(c);
  EditorLines lines(editor);

  const outdent::Plan<char> plan = outdent::PlanBackSpace<char>(
      lines, outdent_cases::CursorOf(editor, c.cursorLine, c.cursorPosition),
      c.copySpaces);

  EXPECT_EQ(lines.Log(), AsksOf(c));
  ASSERT_EQ(plan.outdent, c.handled);
  if (!c.handled) return;
  EXPECT_EQ(plan.setLine, c.setsLine);
  if (plan.setLine) {
    EXPECT_EQ(standin::Escape(outdent_cases::NewLineOf(plan)), standin::Escape(c.newLine));
  }
  EXPECT_EQ(plan.targetColumn, c.column);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreTable, testing::ValuesIn(outdent_cases::kOutdentCases),
                         [](const testing::TestParamInfo<OutdentCase>& info) {
                           return outdent_cases::TestNameOf(info.param);
                         });

// ---- The same rows in UTF-16 code units ------------------------------------

using Wide = std::u16string;

Wide Widen(const std::string& bytes) {
  Wide units;
  for (unsigned char byte : bytes) units += static_cast<char16_t>(byte);
  return units;
}

// The editor's lines widened unit for unit; the columns are the editor's,
// which a widened line shares with its 8-bit form.
class WideLines {
 public:
  using View = outdent::TextView<char16_t>;

  explicit WideLines(const standin::Editor& editor) : editor_(editor) {
    for (const std::string& line : editor.Lines()) lines_.push_back(Widen(line));
  }
  // Replaces line n's units, keeping its columns: for units above 255.
  void SetUnits(int n, Wide units) { lines_[n] = std::move(units); }

  View CursorText() { return Text(editor_.CursorAt().line); }
  View Text(std::intptr_t n) {
    return {lines_[n].data(), static_cast<std::intptr_t>(lines_[n].size())};
  }
  std::intptr_t Column(std::intptr_t n, std::intptr_t index) {
    return editor_.ColumnOf(static_cast<int>(n), static_cast<int>(index));
  }
  View Keep(View piece) {
    kept_.assign(piece.data, piece.length);
    return {kept_.data(), static_cast<std::intptr_t>(kept_.size())};
  }

 private:
  const standin::Editor& editor_;
  std::vector<Wide> lines_;
  Wide kept_;
};

Wide NewLineOf(const outdent::Plan<char16_t>& plan) {
  return Wide(plan.indentation.data, plan.indentation.length) +
         Wide(plan.rest.data, plan.rest.length);
}

TEST(CoreInUtf16, PlansEveryRowAsIn8Bit) {
  for (const OutdentCase& c : outdent_cases::kOutdentCases) {
    SCOPED_TRACE(c.name);
    const standin::Editor editor = EditorOf(c);
    WideLines lines(editor);
    const outdent::Plan<char16_t> plan = outdent::PlanBackSpace<char16_t>(
        lines, outdent_cases::CursorOf(editor, c.cursorLine, c.cursorPosition),
        c.copySpaces);
    ASSERT_EQ(plan.outdent, c.handled);
    if (!c.handled) continue;
    EXPECT_EQ(plan.setLine, c.setsLine);
    if (plan.setLine) {
      EXPECT_TRUE(NewLineOf(plan) == Widen(c.newLine));
    }
    EXPECT_EQ(plan.targetColumn, c.column);
  }
}

TEST(CoreInUtf16, OnlyTabAndSpaceAreBlanks) {
  // An ideographic space, a no-break space and a lone surrogate, each one
  // column wide here, are text: they end a line's indentation.
  for (char16_t unit : {u'\u3000', u'\u00a0', u'\xd800', u'\u2009'}) {
    SCOPED_TRACE(static_cast<int>(unit));
    standin::Editor editor({"  ab", "    x"});
    editor.SetCursor(1, 4);
    WideLines lines(editor);
    lines.SetUnits(0, Wide(u"  ") + unit + u"b");
    const outdent::Plan<char16_t> plan =
        outdent::PlanBackSpace<char16_t>(lines, {1, 4, 4}, false);
    ASSERT_TRUE(plan.outdent);
    EXPECT_TRUE(NewLineOf(plan) == u"  x");
    EXPECT_EQ(plan.targetColumn, 2);

    // On the cursor's line such a unit is the lead: the cursor before it is
    // inside the indentation, so the editor's own BackSpace.
    lines.SetUnits(1, Wide(u"  ") + unit + u"x");
    EXPECT_FALSE(outdent::PlanBackSpace<char16_t>(lines, {1, 3, 3}, false).outdent);
  }
}

// ---- Lines a host may withhold or reuse -------------------------------------

// Lines served from one buffer that every read overwrites, as a host with one
// line buffer does; a line or a column may be withheld.
class OneBufferLines {
 public:
  using View = outdent::TextView<char>;

  explicit OneBufferLines(const standin::Editor& editor) : editor_(editor) {}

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
    std::memset(buffer_, '#', sizeof buffer_);  // the previous line is gone
    std::memcpy(buffer_, line.data(), line.size());
    return {buffer_, static_cast<std::intptr_t>(line.size())};
  }

  const standin::Editor& editor_;
  char buffer_[64];  // holds the few short lines of these tests
  std::string kept_;
};

TEST(CoreWithAHostsLines, TheCursorsLineIsKeptBeforeOtherLinesAreRead) {
  standin::Editor editor({"  top", "", "\t\tdeep text"});
  editor.SetCursor(2, 2);
  OneBufferLines lines(editor);
  const outdent::Plan<char> plan = outdent::PlanBackSpace<char>(lines, {2, 2, 16}, false);
  ASSERT_TRUE(plan.outdent);
  EXPECT_EQ(outdent_cases::NewLineOf(plan), "  deep text");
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
