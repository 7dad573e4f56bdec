// Editing the answer to a question on the try-out editor's status line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "try/answer.h"

namespace {

using dentaro_try::Answer;
using dentaro_try::Key;
using dentaro_try::KeyName;

// Plays rows of key presses into an Answer and compares the text and cursor it ends with. Each row
// gets an Answer of its own, so nothing carries over between rows. The cast to unsigned char keeps
// a byte above 0x7F from turning negative where char is signed.
Key Typed(char byte) { return Key(KeyName::Byte, static_cast<unsigned char>(byte)); }

struct AnswerCase {
  const char* name;
  const char* prefilled;
  std::vector<Key> keys;
  const char* text;
  // Counted from 0 in bytes; a value equal to the text's length means after the last byte.
  std::size_t cursor;
};

// The first key that means something decides whether the pre-filled text stays: a move keeps it,
// typing or deleting clears it. In "cart" the cursor starts at 4, two Lefts bring it to 2, and Del
// takes the 'r', leaving "cat" with the cursor still at 2.
const AnswerCase kCases[] = {
    {"typing replaces the pre-filled answer", "needle", {Typed('a'), Typed('b')}, "ab", 2},
    {"a paste replaces it too", "needle", {Key(KeyName::Paste, "pin")}, "pin", 3},
    {"BackSpace empties it", "needle", {Key(KeyName::BackSpace)}, "", 0},
    {"Del empties it", "needle", {Key(KeyName::Delete)}, "", 0},
    {"End keeps it, typing then adds", "needle", {Key(KeyName::End), Typed('s')}, "needles", 7},
    {"Left, then Del in the middle", "cart", {Key(KeyName::Left), Key(KeyName::Left),
                                              Key(KeyName::Delete)}, "cat", 2},
    {"Home, then typing at the start", "cat", {Key(KeyName::Home), Typed('s')}, "scat", 1},
    {"Right stops at the end", "ab", {Key(KeyName::Home), Key(KeyName::Right),
                                      Key(KeyName::Right), Key(KeyName::Right), Typed('c')},
     "abc", 3},
    {"Left stops at the start", "ab", {Key(KeyName::Left), Key(KeyName::Left),
                                       Key(KeyName::Left), Key(KeyName::BackSpace)}, "ab", 0},
    {"BackSpace after a move deletes one byte", "abc", {Key(KeyName::Left),
                                                        Key(KeyName::BackSpace)}, "ac", 1},
    {"a key of no meaning leaves it pre-filled", "abc", {Key(KeyName::Up), Typed('x')}, "x", 1},
    {"a control byte types nothing", "", {Typed('a'), Typed('\x0b'), Typed('b')}, "ab", 2},
    {"nothing pre-filled: typing adds", "", {Typed('x'), Typed('y')}, "xy", 2},
};

TEST(AnswerTest, EditsAsTheHostsPromptsDo) {
  for (const AnswerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Answer answer(c.prefilled);
    for (const Key& key : c.keys) answer.Act(key);
    EXPECT_EQ(answer.Text(), c.text);
    EXPECT_EQ(answer.Cursor(), c.cursor);
  }
}

}  // namespace
