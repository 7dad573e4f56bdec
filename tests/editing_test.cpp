// The stand-in editor's own editing keys, and its documents as file bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/editor.h"
#include "standin/host.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "standin/document.h"
#endif

namespace {

using Lines = std::vector<std::string>;

std::string Show(const Lines& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += " \"" + standin::Escape(line) + "\"";
  return shown;
}

// ---- Editing keys ------------------------------------------------------------

struct EditCase {
  const char* name;
  Lines lines;
  int line, position;  // the cursor before
  void (*edit)(standin::Editor&);
  Lines after;
  int newLine, newPosition;
};

const std::string kZero("\0", 1);

const EditCase kEdits[] = {
    // Typing
    {"typing inserts at the cursor", {"ab"}, 0, 1,
     [](standin::Editor& e) { e.InsertByte('x'); }, {"axb"}, 0, 2},
    {"typing beyond the end pads with spaces", {"ab"}, 0, 4,
     [](standin::Editor& e) { e.InsertByte('x'); }, {"ab  x"}, 0, 5},
    {"any byte is typed as it is", {"ab"}, 0, 2,
     [](standin::Editor& e) { e.InsertByte('\0'); e.InsertByte('\xa0'); },
     {"ab" + kZero + "\xa0"}, 0, 4},
    {"a tab is a byte like any other", {"ab"}, 0, 0,
     [](standin::Editor& e) { e.InsertByte('\t'); }, {"\tab"}, 0, 1},
    // Enter
    {"Enter keeps the indentation", {"\t  call(x, y);"}, 0, 10,
     [](standin::Editor& e) { e.SplitLine(); }, {"\t  call(x,", "\t   y);"}, 1, 3},
    {"Enter at the end gives an indented empty line", {"    if (x)", "z"}, 0, 10,
     [](standin::Editor& e) { e.SplitLine(); }, {"    if (x)", "    ", "z"}, 1, 4},
    {"Enter beyond the end does not pad", {" \tab"}, 0, 9,
     [](standin::Editor& e) { e.SplitLine(); }, {" \tab", " \t"}, 1, 2},
    {"Enter at position 0 moves the whole line down", {"    x"}, 0, 0,
     [](standin::Editor& e) { e.SplitLine(); }, {"", "    x"}, 1, 0},
    {"Enter inside the indentation keeps the text's column", {"    x"}, 0, 2,
     [](standin::Editor& e) { e.SplitLine(); }, {"  ", "    x"}, 1, 2},
    {"an LF typed is Enter", {"  ab"}, 0, 3,
     [](standin::Editor& e) { e.InsertByte('\n'); }, {"  a", "  b"}, 1, 2},
    // Del
    {"Del deletes the byte at the cursor", {"abc"}, 0, 1,
     [](standin::Editor& e) { e.DeleteForward(); }, {"ac"}, 0, 1},
    {"Del at the end joins the next line", {"ab", "  cd", "e"}, 0, 2,
     [](standin::Editor& e) { e.DeleteForward(); }, {"ab  cd", "e"}, 0, 2},
    {"Del beyond the end pads, then joins", {"ab", "cd"}, 0, 4,
     [](standin::Editor& e) { e.DeleteForward(); }, {"ab  cd"}, 0, 4},
    {"Del at the end of the last line does nothing", {"ab"}, 0, 2,
     [](standin::Editor& e) { e.DeleteForward(); }, {"ab"}, 0, 2},
    // The editor's own BackSpace
    {"BackSpace deletes the byte before the cursor", {"a\tb"}, 0, 2,
     [](standin::Editor& e) { e.DeleteBackward(); }, {"ab"}, 0, 1},
    {"BackSpace at position 0 joins the line above", {"ab", "  cd"}, 1, 0,
     [](standin::Editor& e) { e.DeleteBackward(); }, {"ab  cd"}, 0, 2},
    {"BackSpace at the start of the text does nothing", {"ab", "c"}, 0, 0,
     [](standin::Editor& e) { e.DeleteBackward(); }, {"ab", "c"}, 0, 0},
    {"BackSpace beyond the end only moves back", {"ab"}, 0, 5,
     [](standin::Editor& e) { e.DeleteBackward(); }, {"ab"}, 0, 4},
    // Moves
    {"Left stops at position 0", {"ab"}, 0, 0,
     [](standin::Editor& e) { e.MoveLeft(); }, {"ab"}, 0, 0},
    {"Right goes on past the end", {"ab"}, 0, 2,
     [](standin::Editor& e) { e.MoveRight(); e.MoveRight(); }, {"ab"}, 0, 4},
    {"Down keeps the column beyond a short line's end", {"abcdef", "x"}, 0, 5,
     [](standin::Editor& e) { e.MoveDown(); }, {"abcdef", "x"}, 1, 5},
    {"Up and Down come back to the column a tab swallowed",
     {"abcdefghij", "\tx", "abcdefghij"}, 0, 5,
     [](standin::Editor& e) { e.MoveDown(); e.MoveDown(); },
     {"abcdefghij", "\tx", "abcdefghij"}, 2, 5},
    {"a page down stops at the last line", {"a", "b", "c"}, 0, 1,
     [](standin::Editor& e) { e.MoveDown(10); }, {"a", "b", "c"}, 2, 1},
    {"a page up stops at the first line", {"a", "b", "c"}, 2, 3,
     [](standin::Editor& e) { e.MoveUp(10); }, {"a", "b", "c"}, 0, 3},
    {"Home and End", {"  ab  "}, 0, 3,
     [](standin::Editor& e) { e.MoveToLineStart(); e.MoveRight(); e.MoveToLineEnd(); },
     {"  ab  "}, 0, 6},
    {"Ctrl+End goes to the end of the last line", {"a", "bcd"}, 0, 0,
     [](standin::Editor& e) { e.MoveToTextEnd(); }, {"a", "bcd"}, 1, 3},
    {"Ctrl+Home goes to the start", {"a", "bcd"}, 1, 7,
     [](standin::Editor& e) { e.MoveToTextStart(); }, {"a", "bcd"}, 0, 0},
};

TEST(EditingTest, KeysChangeTheTextAndTheCursor) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    standin::Editor editor(c.lines);
    editor.SetCursor(c.line, c.position);
    const unsigned before = editor.Revision();
    c.edit(editor);
    EXPECT_EQ(editor.Lines(), c.after) << "after:" << Show(editor.Lines());
    EXPECT_EQ(editor.CursorAt().line, c.newLine);
    EXPECT_EQ(editor.CursorAt().position, c.newPosition);
    // Only a change of the text counts as one.
    EXPECT_EQ(editor.Revision() != before, c.after != c.lines);
  }
}

// ---- Documents as bytes -------------------------------------------------------

struct TextCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

const TextCase kTexts[] = {
    {"empty", "", {""}},
    {"no final newline", "a\nb", {"a", "b"}},
    {"a final newline gives an empty last line", "a\nb\n", {"a", "b", ""}},
    {"CRLF lines", "a\r\nb\r\n", {"a", "b", ""}},
    {"CRLF and LF mixed", "a\r\nb\nc\r\nd", {"a", "b", "c", "d"}},
    {"a CR without LF is a byte of the line", "a\rb\r", {"a\rb\r"}},
    {"CR CR LF keeps one CR in the line", "a\r\r\n", {"a\r", ""}},
    {"bytes 0 and 0xA0", std::string("\0\xa0\n\t\0", 5), {kZero + "\xa0", "\t" + kZero}},
    {"empty lines only", "\n\r\n\n", {"", "", "", ""}},
};

TEST(EditingTest, TextIsSplitAtLineFeedsAndJoinedBackExactly) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    standin::Editor editor({"old"});
    editor.SetCursor(0, 2);
    editor.SetText(c.bytes);
    EXPECT_EQ(editor.Lines(), c.lines) << "lines:" << Show(editor.Lines());
    EXPECT_EQ(editor.Text(), c.bytes);
    EXPECT_EQ(editor.CursorAt().position, 0);
  }
}

struct LineEndCase {
  const char* name;
  std::string bytes;
  int line, position;
  void (*edit)(standin::Editor&);
  std::string after;
};

const LineEndCase kLineEnds[] = {
    {"a split CRLF line gives two", "ab\r\nc\n", 0, 1,
     [](standin::Editor& e) { e.SplitLine(); }, "a\r\nb\r\nc\n"},
    {"a split last line takes the end of the line above", "a\r\nbc", 1, 1,
     [](standin::Editor& e) { e.SplitLine(); }, "a\r\nb\r\nc"},
    {"a split only line ends in LF", "ab", 0, 1,
     [](standin::Editor& e) { e.SplitLine(); }, "a\nb"},
    {"a join keeps the lower line's end", "a\r\nb\nc", 0, 1,
     [](standin::Editor& e) { e.DeleteForward(); }, "ab\nc"},
    {"joining the last line leaves no end", "a\r\nb", 1, 0,
     [](standin::Editor& e) { e.DeleteBackward(); }, "ab"},
    {"a set line keeps its end", "a\r\nb", 0, 0,
     [](standin::Editor& e) { e.SetLine(0, "  a"); }, "  a\r\nb"},
};

TEST(EditingTest, EditsKeepEachLinesEnd) {
  for (const LineEndCase& c : kLineEnds) {
    SCOPED_TRACE(c.name);
    standin::Editor editor;
    editor.SetText(c.bytes);
    editor.SetCursor(c.line, c.position);
    c.edit(editor);
    EXPECT_EQ(standin::Escape(editor.Text()), standin::Escape(c.after));
  }
}

#ifndef _WIN32
// ---- Document files ------------------------------------------------------------

class DocumentTest : public testing::Test {
 protected:
  DocumentTest() {
    char folder[] = "/tmp/dentaro-document-XXXXXX";
    folder_ = mkdtemp(folder) != nullptr ? folder : "";
  }
  ~DocumentTest() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
  void SetUp() override { ASSERT_FALSE(folder_.empty()); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder_.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_;
};

TEST_F(DocumentTest, SavedBytesReadBackAsTheyWere) {
  const std::string bytes("  a\r\n\tb\n\0\xa0\r\nlast", 17);
  std::string error;
  ASSERT_TRUE(standin::WriteDocument(Path("doc"), "first", &error)) << error;
  chmod(Path("doc").c_str(), 0640);
  ASSERT_TRUE(standin::WriteDocument(Path("doc"), bytes, &error)) << error;

  const standin::DocumentRead read = standin::ReadDocument(Path("doc"));
  EXPECT_EQ(read.status, standin::DocumentRead::Status::Read);
  EXPECT_EQ(standin::Escape(read.bytes), standin::Escape(bytes));
  struct stat about;
  ASSERT_EQ(stat(Path("doc").c_str(), &about), 0);
  EXPECT_EQ(about.st_mode & 07777, 0640u) << "the file keeps its permissions";
  EXPECT_EQ(Names(), (std::vector<std::string>{"doc"})) << "no temporary file is left";
}

TEST_F(DocumentTest, AFileReachedByALinkIsReplacedAndTheLinkStays) {
  std::string error;
  ASSERT_TRUE(standin::WriteDocument(Path("target"), "old", &error)) << error;
  ASSERT_EQ(symlink("target", Path("link").c_str()), 0);
  ASSERT_TRUE(standin::WriteDocument(Path("link"), "new", &error)) << error;
  struct stat about;
  ASSERT_EQ(lstat(Path("link").c_str(), &about), 0);
  EXPECT_TRUE(S_ISLNK(about.st_mode));
  EXPECT_EQ(standin::ReadDocument(Path("target")).bytes, "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"link", "target"}));
}

TEST_F(DocumentTest, WhatCannotBeReadOrWrittenIsReported) {
  EXPECT_EQ(standin::ReadDocument(Path("missing")).status,
            standin::DocumentRead::Status::Missing);
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
  const standin::DocumentRead folder = standin::ReadDocument(Path("folder"));
  EXPECT_EQ(folder.status, standin::DocumentRead::Status::Failed);
  EXPECT_FALSE(folder.error.empty());

  std::string error;
  EXPECT_FALSE(standin::WriteDocument(Path("folder"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(standin::WriteDocument(Path("no/such/folder/doc"), "x", &error));
  EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder"})) << "nothing else is made";
}
#endif

}  // namespace
