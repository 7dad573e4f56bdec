// BackSpace through the wide hosts' modules (interface 3 and far2l), written
// once for both: the fixture of the tests every generation runs
// (tests/outdent_hosts.h), and the tests of text beyond ASCII and of records
// the host did not fill, as a typed suite each wide host's program
// instantiates with its own traits:
//
//   INSTANTIATE_WIDE_OUTDENT_TESTS(Far3, Far3Outdent);
//
// A host's traits hold what differs between the two, each a line:
//   using Text, Position;          its text and its editor records' numbers
//   static Text Encode(const std::u32string&);  code points in its units
//   static std::string Escape(const Text&);     as its call log shows text
//   static int CursorColumn(const Editor&);
//   static void ScrambleOldTexts(Host&);
//   static void EndsAsRead(Editor&);  the end a line set with a null end gets
//   static constexpr auto kGetInfo, kGetString, kRealToTab;  its commands
// and its fixture has NewHost(Editor&): another host serving that editor.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/outdent_hosts.h"
#include "tests/wide_text.h"

namespace wide_outdent {

using Calls = std::vector<std::string>;

// A wide host's module as outdent_hosts' fixture, on the host's own fixture
// `Base` (Far3Test, Far2lTest), each byte of the shared texts one unit.
template <class HostFixture, class HostTraits>
class WideOutdent : public HostFixture {
 public:
  using Base = HostFixture;
  using Traits = HostTraits;
  using Units = typename Traits::Text;

  static Units Widen(const std::string& bytes) { return wide_text::Widen<Units>(bytes); }

  void Start(bool copySpaces) {
    this->host_.ClearInfoOverride();
    this->StartWithCopySpaces(copySpaces);
  }
  void StartReportingCursor(bool copySpaces, int line, int position) {
    this->StartWithCopySpaces(copySpaces);
    this->host_.OverrideInfo(line, position, 0);
  }
  void Edit(const std::vector<std::string>& lines, int line, int position, int tabSize = 8) {
    Base::Edit(wide_text::Widen<Units>(lines), line, position, tabSize);
  }
  // Lines split after each "\n", each keeping its end ("\r\n" or "\n");
  // the last line has none.
  void EditText(const std::string& text, int line, int position) {
    this->editor_.lines.clear();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const bool crLf = end > start && text[end - 1] == '\r';
      this->editor_.lines.push_back(
          {Widen(text.substr(start, end - start - crLf)), Widen(crLf ? "\r\n" : "\n")});
    }
    this->editor_.lines.push_back({Widen(text.substr(start)), Units()});
    Traits::EndsAsRead(this->editor_);
    this->editor_.cursorLine = line;
    this->editor_.cursorPosition = position;
    this->host_.ClearCallLog();
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const auto& line : this->editor_.lines) lines.push_back(wide_text::Narrow(line.text));
    return lines;
  }
  std::string Text() {
    std::string text;
    for (const auto& line : this->editor_.lines) text += wide_text::Narrow(line.text + line.end);
    return text;
  }
  int CursorLine() { return static_cast<int>(this->editor_.cursorLine); }
  int CursorPosition() { return static_cast<int>(this->editor_.cursorPosition); }
  int CursorColumn() { return Traits::CursorColumn(this->editor_); }
  const Calls& CallLog() { return this->host_.CallLog(); }
  const Calls& Problems() { return this->host_.Problems(); }

  void Refuse(outdent_hosts::Command command, int after) {
    static constexpr decltype(Traits::kGetInfo) kCommands[] = {Traits::kGetInfo, Traits::kGetString,
                                                              Traits::kRealToTab};
    this->host_.ClearRefusals();
    this->host_.RefuseCommand(kCommands[static_cast<int>(command)], after);
  }
  void ScrambleOldTexts() { Traits::ScrambleOldTexts(this->host_); }
  void Lock() { this->editor_.locked = true; }
  void SelectBlock(int blockType, bool delRemovesBlocks = true) {
    this->editor_.blockType = blockType;
    this->editor_.delRemovesBlocks = delRemovesBlocks;
  }
  void KeepCursorInText() { this->editor_.cursorBeyondEnd = false; }
  static constexpr bool kBlocksAreEditors = true;
  void DropCursorLineEnd() {
    const Units& text = this->editor_.lines[this->editor_.cursorLine].text;
    this->host_.OverrideString(this->editor_.cursorLine, static_cast<int>(text.size()),
                               text.c_str(), nullptr);
  }
  static constexpr bool kOutdentsWithoutLineEnd = false;

  // The calls of a handled BackSpace around the search's (outdent_cases.h):
  // the line keeps its own end ("\n", none for the last line).
  static Calls CallsOf(const outdent_cases::OutdentCase& c) {
    if (!c.handled) return outdent_hosts::CallsBeforeTheSearch(c);
    const bool last = c.cursorLine + 1 == static_cast<int>(c.lines.size());
    return Handled(outdent_cases::SearchLog(c, "GETSTRING ", "REALTOTAB "), c.setsLine,
                   Widen(c.newLine), last ? Units() : Widen("\n"), c.column);
  }

  static Calls Handled(Calls search, bool setsLine, const Units& newLine, const Units& end,
                       int column) {
    return wide_text::Handled(std::move(search), setsLine, newLine, end, column,
                              [](const Units& units) { return Traits::Escape(units); });
  }
};

// ---- Text beyond ASCII, in code points: each host holds them in its units --------

struct UnicodeCase {
  const char* name;
  std::vector<std::u32string> lines;
  int line, position;  // the cursor, a unit position before any character of two units
  bool handled;
  std::u32string newLine = {};  // the cursor's line afterwards, when handled
  int column = 0;
  Calls search = {};
};

inline const UnicodeCase kUnicodeCases[] = {
    {"Cyrillic text keeps its units",
     {U"    \x0435\x0441\x043b\x0438", U"\t\t\x0442\x043e"}, 1, 2, true,
     U"    \x0442\x043e", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"full-width text keeps its units",
     {U"\t\x6f22\x5b57", U"\t\t\x30c6\x30b9\x30c8 x"}, 1, 2, true, U"\t\x30c6\x30b9\x30c8 x", 8,
     {"GETSTRING 0", "REALTOTAB 0 1"}},
    {"an emoji leading the line is text, and all of it is kept",
     {U"x", U"  \U0001f600 smile"}, 1, 2, true, U"\U0001f600 smile", 0,
     {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"an emoji leading a line above makes it the reference",
     {U"  \U0001f600", U"        y"}, 1, 8, true, U"  y", 2, {"GETSTRING 0", "REALTOTAB 0 2"}},
    {"an ASCII line below a full-width one is copied before the search",
     {U"  \x6f22", U"    int x;"}, 1, 4, true, U"  int x;", 2, {"GETSTRING 0", "REALTOTAB 0 2"}},
    {"a lone low surrogate is text",
     {U"a", U" \xde00"}, 1, 1, true, U"\xde00", 0, {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"a no-break space is text on a line above",
     {U"    \x00a0", U"        w"}, 1, 8, true, U"    w", 4, {"GETSTRING 0", "REALTOTAB 0 4"}},
    {"a no-break space leads the cursor's line",
     {U"a", U"  \x00a0" U"b"}, 1, 2, true, U"\x00a0" U"b", 0, {"GETSTRING 0", "REALTOTAB 0 0"}},
    {"a line of no-break spaces is not blank", {U"a", U"\x00a0\x00a0"}, 1, 2, false},
    {"an ideographic space is not blank", {U"a", U"\x3000x"}, 1, 1, false},
};

template <class Fixture>
class WideHostOutdent : public Fixture {};

TYPED_TEST_SUITE_P(WideHostOutdent);

TYPED_TEST_P(WideHostOutdent, TextBeyondAscii) {
  using Traits = typename TypeParam::Traits;
  using Text = typename Traits::Text;
  const auto escape = [](const Text& units) { return Traits::Escape(units); };
  this->Start(false);
  for (const UnicodeCase& c : kUnicodeCases) {
    SCOPED_TRACE(c.name);
    std::vector<Text> lines;
    for (const std::u32string& line : c.lines) lines.push_back(Traits::Encode(line));
    this->TypeParam::Base::Edit(lines, c.line, c.position);
    const Text end = this->editor_.lines[c.line].end;

    EXPECT_EQ(this->PressBackSpace(), c.handled ? 1 : 0);

    std::vector<Text> expected = lines;
    if (c.handled) expected[c.line] = Traits::Encode(c.newLine);
    EXPECT_EQ(this->editor_.Texts(), expected)
        << "before:\n" << wide_text::Show(lines, escape)
        << "after:\n" << wide_text::Show(this->editor_.Texts(), escape);
    if (c.handled) {
      EXPECT_EQ(this->CursorColumn(), c.column);
      EXPECT_EQ(this->CallLog(),
                TypeParam::Handled(c.search, true, Traits::Encode(c.newLine), end, c.column));
    } else {
      EXPECT_EQ(this->CursorPosition(), c.position);
      EXPECT_EQ(this->CallLog(), (Calls{"GETINFO", "GETSTRING -1"}));
    }
  }
}

// Beyond the ends every host's test keeps: a lone CR, and each end passed
// back whole, copied before other lines are read.
TYPED_TEST_P(WideHostOutdent, TheLineEndIsPassedBack) {
  using Traits = typename TypeParam::Traits;
  using Text = typename Traits::Text;
  this->Start(false);
  Traits::ScrambleOldTexts(this->host_);
  for (const std::string end : {"\r\n", "\n", "", "\r"}) {
    SCOPED_TRACE(outdent_cases::Quoted(end));
    this->Edit({"x", "    y", "z"}, 1, 4);
    this->editor_.lines[1].end = TypeParam::Widen(end);
    EXPECT_EQ(this->PressBackSpace(), 1);
    EXPECT_EQ(this->editor_.lines[1].text, TypeParam::Widen("y"));
    EXPECT_EQ(this->editor_.lines[1].end, TypeParam::Widen(end));
    EXPECT_EQ(this->CallLog().at(5),
              "SETSTRING -1 \"y\" end \"" + Traits::Escape(TypeParam::Widen(end)) + "\"");
  }
  Text deep = Traits::Encode(U"\t\tdeep \x0442\x0435\x043a\x0441\x0442");
  this->TypeParam::Base::Edit({TypeParam::Widen("  top"), Text(), deep}, 2, 2);
  this->editor_.lines[2].end = TypeParam::Widen("\r\n");
  EXPECT_EQ(this->PressBackSpace(), 1);
  EXPECT_EQ(this->editor_.lines[2].text, Traits::Encode(U"  deep \x0442\x0435\x043a\x0441\x0442"));
  EXPECT_EQ(this->editor_.lines[2].end, TypeParam::Widen("\r\n"));
}

// A cursor the host cannot mean, beyond the shared table's negative rows:
// the extremes of its records' numbers, and a negative column.
TYPED_TEST_P(WideHostOutdent, ACursorTheHostCannotMeanIsLeftToTheEditor) {
  using Position = typename TypeParam::Traits::Position;
  const Position lowest = std::numeric_limits<Position>::min();
  const struct {
    const char* name;
    Position curLine, curPos, curTabPos;
  } cases[] = {
      {"the lowest line number", lowest, 4, 4},
      {"the lowest position", 1, lowest, 4},
      {"a negative column", 1, 4, -1},
      {"the lowest column", 1, 4, lowest},
  };
  this->Start(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    this->Edit({"x", "    y"}, 1, 4);
    this->host_.OverrideInfo(c.curLine, c.curPos, c.curTabPos);
    EXPECT_EQ(this->PressBackSpace(), 0);
    EXPECT_EQ(this->Lines().at(1), "    y");
    EXPECT_EQ(this->CallLog(), Calls{"GETINFO"});
  }
}

TYPED_TEST_P(WideHostOutdent, ALineTheHostCannotMeanIsLeftToTheEditor) {
  using Traits = typename TypeParam::Traits;
  using Unit = typename Traits::Text::value_type;
  using Position = typename Traits::Position;
  static const typename Traits::Text kText = TypeParam::Widen("    y");
  static const typename Traits::Text kEnd = TypeParam::Widen("\n");
  static const typename Traits::Text kLongEnd = TypeParam::Widen("\r\r\r\r\r\r\r\n");
  const struct {
    const char* name;
    Position line, length;
    const Unit *text, *end;
  } cases[] = {
      {"cursor's line with a negative length", -1, -1, kText.c_str(), kEnd.c_str()},
      {"cursor's line without a text", -1, 5, nullptr, kEnd.c_str()},
      {"cursor's line without a line end", -1, 5, kText.c_str(), nullptr},
      {"cursor's line with a line end of eight units", -1, 5, kText.c_str(), kLongEnd.c_str()},
      {"line above with a negative length", 0, std::numeric_limits<Position>::min(),
       kText.c_str(), kEnd.c_str()},
      {"line above without a text", 0, 1, nullptr, kEnd.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = decltype(this->editor_)::Of({TypeParam::Widen("x"), kText}, 1, 4);
    const std::unique_ptr<typename Traits::Host> host = this->NewHost(fresh);
    host->OverrideString(c.line == -1 ? 1 : c.line, c.length, c.text, c.end);
    const auto info = host->StartupInfo();
    this->module_.SetStartupInfoW(&info);
    host->ClearCallLog();
    EXPECT_EQ(this->PressBackSpace(), 0);
    EXPECT_EQ(fresh.lines[1].text, kText);
    for (const std::string& call : host->CallLog())
      EXPECT_EQ(call.find("GET"), 0u) << "only reads, no change: " << call;
  }
}

REGISTER_TYPED_TEST_SUITE_P(WideHostOutdent, TextBeyondAscii, TheLineEndIsPassedBack,
                            ACursorTheHostCannotMeanIsLeftToTheEditor,
                            ALineTheHostCannotMeanIsLeftToTheEditor);

}  // namespace wide_outdent

// Both suites, the one every generation runs and the wide hosts' own, for a
// wide host's fixture; at namespace scope of its program.
#define INSTANTIATE_WIDE_OUTDENT_TESTS(Name, Fixture)                                  \
  namespace outdent_hosts {                                                            \
  INSTANTIATE_TYPED_TEST_SUITE_P(Name, OutdentThroughTheHost, Fixture);                \
  }                                                                                    \
  namespace wide_outdent {                                                             \
  INSTANTIATE_TYPED_TEST_SUITE_P(Name, WideHostOutdent, Fixture);                      \
  }
