// TextBuffer: the module's owned texts (the settings key path, the kept
// line, the new line).
#include <gtest/gtest.h>

#include <string>

#include "core/text_buffer.h"

namespace {

using dentaro::ByteBuffer;
using View = ByteBuffer::View;

std::string TextOf(const ByteBuffer& buffer) {
  return std::string(buffer.Text(), buffer.Length());
}

TEST(TextBuffer, AssignJoinsTwoPiecesWithAZeroAfterThem) {
  ByteBuffer buffer;
  EXPECT_STREQ(buffer.Text(), "");
  ASSERT_TRUE(buffer.Assign({"  ", 2}, {"x\0y", 3}));
  EXPECT_EQ(TextOf(buffer), std::string("  x\0y", 5));
  EXPECT_EQ(buffer.Text()[5], '\0');
  // A null piece or one of length 0 or less adds nothing.
  ASSERT_TRUE(buffer.Assign({nullptr, 5}, {"ab", -1}));
  EXPECT_EQ(TextOf(buffer), "");
  EXPECT_EQ(buffer.Text()[0], '\0');
}

// Pieces that view the buffer's own text: the new text is built before the
// old storage goes (under AddressSanitizer a read of freed memory fails).
TEST(TextBuffer, AssignFromItsOwnText) {
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Assign({"abcdef", 6}));
  const View own = buffer.AsView();
  ASSERT_TRUE(buffer.Assign({own.data + 2, 4}, own));
  EXPECT_EQ(TextOf(buffer), "cdefabcdef");
  ASSERT_TRUE(buffer.Assign({buffer.Text() + 4, 6}));
  EXPECT_EQ(TextOf(buffer), "abcdef");
}

TEST(TextBuffer, ATextTooLongIsRefusedAndTheBufferKept) {
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Assign({"keep", 4}));
  const View half{"x", ByteBuffer::kMaxLength / 2 + 1};  // never read: refused first
  EXPECT_FALSE(buffer.Assign(half, half));
  EXPECT_FALSE(buffer.Assign({"x", ByteBuffer::kMaxLength + 1}));
  EXPECT_EQ(TextOf(buffer), "keep");
}

TEST(TextBuffer, AMoveHandsTheTextOver) {
  ByteBuffer from;
  ASSERT_TRUE(from.Assign({"text", 4}));
  ByteBuffer to(std::move(from));
  EXPECT_EQ(TextOf(to), "text");
  EXPECT_EQ(TextOf(from), "");
  from = std::move(to);
  EXPECT_EQ(TextOf(from), "text");
}

}  // namespace
