// BackSpace through a built module, the same tests for every host
// generation: a typed test suite whose type is one generation's fixture.
// Each test body is written once; a generation is one fixture, instantiated
// in that generation's test program (tests/far170/outdent_test.cpp for 1.70,
// tests/far3/outdent_test.cpp for interface 3, tests/far2l/outdent_test.cpp
// for far2l's wide interface):
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Far3, OutdentThroughTheHost, Far3Outdent);
//
// A fixture is a testing::Test that loads the generation's module and
// serves it from its stand-in host. Texts are the shared table's 8-bit
// ones; a host of wider units holds each byte as one unit. It has:
//   using Event = ...;  the record the host offers the module
//   static std::vector<outdent_hosts::EventCase<Event>> Events();
//                                 the host's BackSpace and what is not
//   void Start(bool copySpaces);  CopySpaces stored as the host keeps it,
//                                 then the module started
//   void StartReportingCursor(bool copySpaces, int line, int position);
//                                 the same, the host then reporting this
//                                 cursor whatever the editor's is
//   void Edit(std::vector<std::string> lines, int line, int position,
//             int tabSize = 8);   each line ending in "\n" but the last;
//                                 clears the call log
//   void EditText(const std::string& text, int line, int position);
//                                 the whole text, line ends included
//   std::vector<std::string> Lines();  std::string Text();
//   int CursorLine(); int CursorPosition(); int CursorColumn();
//   int Offer(const Event&); int PressBackSpace();
//   const std::vector<std::string>& CallLog(); const ... & Problems();
//   void Refuse(outdent_hosts::Command, int after);  from its (after + 1)-th
//                                 call on; clears every earlier refusal
//   void ScrambleOldTexts();
//   void Lock();  the editor locked (Ctrl+L): it refuses a line set but
//                 still takes a cursor move
//   void SelectBlock(int blockType, bool delRemovesBlocks = true);  a block
//                 selected (1 stream, 2 column), the editor's option "Del
//                 removes blocks" on or off
//   void KeepCursorInText();  the editor's "Cursor beyond end of line" off
//   static constexpr bool kBlocksAreEditors;  with a block selected, the
//                 host's BackSpace acts on the block
//   void StartWithoutEditorService();  the host's record without its
//                 EditorControl
//   static Event Release();  the host's BackSpace release
//   static constexpr ReleaseAnswers kReleases;  what the module answers it
//   void DropCursorLineEnd();  the host gives the cursor's line without
//                 its end (a null StringEOL)
//   static constexpr bool kOutdentsWithoutLineEnd;  the module outdents
//                 such a line
//   std::vector<std::string> CallsOf(const outdent_cases::OutdentCase&);
//                                 the host calls the row makes, in order
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/outdent_cases.h"

namespace outdent_hosts {

using Calls = std::vector<std::string>;

// The editor commands a refusal names, whatever their number in a host.
enum class Command { GetInfo, GetString, RealToTab };

// One event offered to the module, and what comes of it.
template <class Event>
struct EventCase {
  const char* name;
  Event event;
  int result;
  bool handled;  // the line was outdented
};

inline std::string Show(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += "  " + outdent_cases::Quoted(line) + "\n";
  return shown;
}

// The calls every generation makes up to the search's: the cursor, then
// the cursor's line when the cursor can stand on an indentation.
inline Calls CallsBeforeTheSearch(const outdent_cases::OutdentCase& c) {
  Calls calls{"GETINFO"};
  if (c.cursorLine >= 0 && c.cursorPosition > 0) calls.push_back("GETSTRING -1");
  return calls;
}

// A BackSpace release's answer (1 consumed, 0 the editor's) while the host
// gives an editor service, and while it gives none.
struct ReleaseAnswers {
  int served, unserved;
};

template <class Host>
class OutdentThroughTheHost : public Host {};

TYPED_TEST_SUITE_P(OutdentThroughTheHost);

// Every row of the edge-case table that the core's test also runs.
TYPED_TEST_P(OutdentThroughTheHost, EveryRowOfTheSharedTable) {
  for (const outdent_cases::OutdentCase& c : outdent_cases::kOutdentCases) {
    SCOPED_TRACE(testing::PrintToString(c));
    const bool misreported = c.cursorLine < 0 || c.cursorPosition < 0;
    if (misreported) this->StartReportingCursor(c.copySpaces, c.cursorLine, c.cursorPosition);
    else this->Start(c.copySpaces);
    const int line = std::max(c.cursorLine, 0);
    const int position = std::max(c.cursorPosition, 0);
    this->Edit(c.lines, line, position, c.tabSize);

    EXPECT_EQ(this->PressBackSpace(), c.handled ? 1 : 0);

    std::vector<std::string> expected = c.lines;
    if (c.handled) expected[c.cursorLine] = c.newLine;
    EXPECT_EQ(this->Lines(), expected) << "before:\n" << Show(c.lines)
                                       << "after:\n" << Show(this->Lines());
    EXPECT_EQ(this->CursorLine(), line);
    if (c.handled) {
      EXPECT_EQ(this->CursorColumn(), c.column);
    } else {
      EXPECT_EQ(this->CursorPosition(), position);
    }
    EXPECT_EQ(this->CallLog(), this->CallsOf(c));
    EXPECT_EQ(this->Problems(), Calls{});
  }
}

TYPED_TEST_P(OutdentThroughTheHost, OnlyTheHostsBackSpaceOutdents) {
  this->Start(false);
  for (const auto& c : TypeParam::Events()) {
    SCOPED_TRACE(c.name);
    this->Edit({"x", "    y"}, 1, 4);
    EXPECT_EQ(this->Offer(c.event), c.result);
    EXPECT_EQ(this->Lines().at(1), c.handled ? "y" : "    y");
    // Anything but a handled press leaves the editor unasked.
    if (!c.handled) {
      EXPECT_EQ(this->CallLog(), Calls{});
      EXPECT_EQ(this->CursorPosition(), 4);
    }
  }
}

TYPED_TEST_P(OutdentThroughTheHost, EachPressIsOneOutdentStep) {
  this->Start(false);
  this->Edit({"a", "    b", "        c", "            d"}, 3, 12);
  EXPECT_EQ(this->PressBackSpace(), 1);
  EXPECT_EQ(this->Lines().at(3), "        d");
  EXPECT_EQ(this->PressBackSpace(), 1);
  EXPECT_EQ(this->Lines().at(3), "    d");
  EXPECT_EQ(this->PressBackSpace(), 1);
  EXPECT_EQ(this->Lines().at(3), "d");
  EXPECT_EQ(this->PressBackSpace(), 0);  // at position 0 the editor's own BackSpace
}

// A host that reuses what it hands out: the cursor's line is read first and
// the search reads others before the line is set.
TYPED_TEST_P(OutdentThroughTheHost, TheLineIsCopiedBeforeOtherLinesAreRead) {
  this->Start(false);
  this->ScrambleOldTexts();
  this->Edit({"  top", "", "\t\tdeep text"}, 2, 2);
  EXPECT_EQ(this->PressBackSpace(), 1);
  EXPECT_EQ(this->Lines().at(2), "  deep text");
  EXPECT_EQ(this->CursorColumn(), 2);
}

struct RefusalCase {
  const char* name;
  Command command;
  int after;  // calls of that command answered before the refusal
  Calls calls;
};

inline const RefusalCase kRefusals[] = {
    {"cursor unknown", Command::GetInfo, 0, {"GETINFO"}},
    {"cursor's line unread", Command::GetString, 0, {"GETINFO", "GETSTRING -1"}},
    {"line above unread", Command::GetString, 1, {"GETINFO", "GETSTRING -1", "GETSTRING 1"}},
    {"column unknown", Command::RealToTab, 0,
     {"GETINFO", "GETSTRING -1", "GETSTRING 1", "GETSTRING 0", "REALTOTAB 0 0"}},
};

TYPED_TEST_P(OutdentThroughTheHost, ARecordTheHostDidNotFillIsNeverActedOn) {
  this->Start(false);
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    this->Edit({"x", "   ", "    y"}, 2, 4);
    this->Refuse(c.command, c.after);
    EXPECT_EQ(this->PressBackSpace(), 0);
    EXPECT_EQ(this->Lines().at(2), "    y");
    EXPECT_EQ(this->CallLog(), c.calls);
  }
}

// A host gives a line set without an end of its own another end (the
// editor's default one where the line had none, or the end of the file's
// last line): the module passes each line's own end back, so an outdent
// never changes the file's line ends.
TYPED_TEST_P(OutdentThroughTheHost, AnOutdentKeepsTheLineEnds) {
  struct Row {
    const char* name;
    std::string before, after;
    int line;
  } const rows[] = {
      {"a last line without a line end", "x\n    y", "x\ny", 1},
      {"a last line with one", "x\n    y\n", "x\ny\n", 1},
      {"a CRLF line in a file whose last line ends in LF", "x\r\n    y\r\nz\n",
       "x\r\ny\r\nz\n", 1},
      {"an LF line in a file whose last line ends in CRLF", "x\n    y\nz\r\n",
       "x\ny\nz\r\n", 1},
  };
  this->Start(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    this->EditText(row.before, row.line, 4);
    EXPECT_EQ(this->PressBackSpace(), 1);
    EXPECT_EQ(outdent_cases::Quoted(this->Text()), outdent_cases::Quoted(row.after));
  }
}

// A locked editor refuses the line but takes the cursor move: the key is
// left to the editor, and neither the line nor the cursor changes, on a
// line with text as on a line of blanks.
TYPED_TEST_P(OutdentThroughTheHost, ALockedEditorIsLeftAlone) {
  this->Start(false);
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{"x", "    y"}, std::vector<std::string>{"  x", "        "}}) {
    SCOPED_TRACE(Show(lines));
    this->Edit(lines, 1, 4);
    this->Lock();
    EXPECT_EQ(this->PressBackSpace(), 0);
    EXPECT_EQ(this->CallLog(), Calls{"GETINFO"});
    EXPECT_EQ(this->Lines(), lines);
    EXPECT_EQ(this->CursorPosition(), 4);
  }
}

// Where the interface-3 and far2l editors' BackSpace acts on the selected
// block, the key is theirs: a block while "Del removes blocks" is on, a
// column block either way. A stream block it otherwise leaves alone, and
// deletes a character: there the plugin outdents. The 1.70 rule leaves
// selections out of account, so there it always outdents.
TYPED_TEST_P(OutdentThroughTheHost, ASelectedBlockIsTheEditorsWhereItsBackSpaceDeletesIt) {
  this->Start(false);
  const struct {
    const char* name;
    int blockType;
    bool delRemovesBlocks, editors;
  } cases[] = {
      {"stream block", 1, true, true},
      {"column block", 2, true, true},
      {"stream block, Del removes blocks off", 1, false, false},
      {"column block, Del removes blocks off", 2, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    this->Edit({"x", "    y"}, 1, 4);
    this->SelectBlock(c.blockType, c.delRemovesBlocks);
    if (TypeParam::kBlocksAreEditors && c.editors) {
      EXPECT_EQ(this->PressBackSpace(), 0);
      EXPECT_EQ(this->CallLog(), Calls{"GETINFO"});
      EXPECT_EQ(this->Lines(), (std::vector<std::string>{"x", "    y"}));
    } else {
      EXPECT_EQ(this->PressBackSpace(), 1);
      EXPECT_EQ(this->Lines(), (std::vector<std::string>{"x", "y"}));
    }
  }
}

// Where the cursor cannot stand beyond a line's end, a line of blanks is
// given the reference line's indentation whatever CopySpaces says, so that
// the cursor stands at the reference column; a line with text outdents as
// ever.
TYPED_TEST_P(OutdentThroughTheHost, WithoutTheCursorBeyondTheEndABlankLineKeepsItsIndentation) {
  const struct {
    const char* name;
    std::vector<std::string> before;
    int position;
    std::string newLine;
    int column;
  } cases[] = {
      {"a line of blanks", {"  \tx", "            "}, 12, "  \t", 8},
      {"a line of blanks below none", {"        "}, 4, "", 0},
      {"a line with text", {"  \tx", "            y"}, 12, "  \ty", 8},
  };
  for (bool copySpaces : {false, true}) {
    this->Start(copySpaces);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (copySpaces ? ", CopySpaces on" : ", CopySpaces off"));
      const int line = static_cast<int>(c.before.size()) - 1;
      this->Edit(c.before, line, c.position);
      this->KeepCursorInText();
      EXPECT_EQ(this->PressBackSpace(), 1);
      EXPECT_EQ(this->Lines().back(), c.newLine);
      EXPECT_EQ(this->CursorColumn(), c.column);
    }
  }
}

// Nothing is kept between events, so each host's rule alone says what a
// release is: the 1.70 one consumes every release, the interface-3 one
// those that come while the host gives an editor service, far2l's none.
TYPED_TEST_P(OutdentThroughTheHost, AReleaseIsAnsweredByTheHostsRule) {
  this->Start(false);
  this->Edit({"x", "    y"}, 1, 4);
  EXPECT_EQ(this->Offer(TypeParam::Release()), TypeParam::kReleases.served);
  this->StartWithoutEditorService();
  EXPECT_EQ(this->Offer(TypeParam::Release()), TypeParam::kReleases.unserved);
  EXPECT_EQ(this->PressBackSpace(), 0) << "a press without an editor service is the editor's";
  EXPECT_EQ(this->Lines().at(1), "    y");
}

// A cursor line whose end the host did not give: a wide host would give the
// set line another end, so there the key is the editor's; the 1.70 host
// fills every end it has, and the line is set without one.
TYPED_TEST_P(OutdentThroughTheHost, ACursorLineWithoutItsEndIsOutdentedByTheHostsRule) {
  this->Start(false);
  this->Edit({"x", "    y"}, 1, 4);
  this->DropCursorLineEnd();
  const bool outdents = TypeParam::kOutdentsWithoutLineEnd;
  EXPECT_EQ(this->PressBackSpace(), outdents ? 1 : 0);
  EXPECT_EQ(this->Lines().at(1), outdents ? "y" : "    y");
}

REGISTER_TYPED_TEST_SUITE_P(OutdentThroughTheHost, EveryRowOfTheSharedTable,
                            OnlyTheHostsBackSpaceOutdents, EachPressIsOneOutdentStep,
                            TheLineIsCopiedBeforeOtherLinesAreRead,
                            ARecordTheHostDidNotFillIsNeverActedOn, AnOutdentKeepsTheLineEnds,
                            ALockedEditorIsLeftAlone,
                            ASelectedBlockIsTheEditorsWhereItsBackSpaceDeletesIt,
                            WithoutTheCursorBeyondTheEndABlankLineKeepsItsIndentation,
                            AReleaseIsAnsweredByTheHostsRule,
                            ACursorLineWithoutItsEndIsOutdentedByTheHostsRule);

}  // namespace outdent_hosts
