// The interface-3 stand-in host itself, driven through its services as a
// module drives them: what it hands out stays valid as long as the real
// host's does, the newest living host serves, and it answers as the real
// host (build 3.0.6727) was seen to answer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/far3/host.h"
#include "tests/standin_hosts.h"

namespace {

using namespace far3;
using standin_far3::Editor;
using standin_far3::Host;
using standin_far3::StoredValue;
using standin_far3::Text;

constexpr GUID kGuid = {0x01234567, 0x89ab, 0xcdef, {1, 2, 3, 4, 5, 6, 7, 8}};

// The question goes through the record's own function pointer, so the count tells which host
// answers. The zeroed record yields 0 if the call writes nothing.
std::intptr_t TotalLines(const PluginStartupInfo& info) {
  EditorInfo editor{};
  editor.StructSize = sizeof editor;
  info.EditorControl(CURRENT_EDITOR, ECTL_GETINFO, 0, &editor);
  return editor.TotalLines;
}

// ---- What the host hands out ----------------------------------------------------

TEST(StandIn3, EveryRecordsModuleNameLastsAsLongAsItsHost) {
  Editor editor;
  Host host(editor, kGuid);
  const PluginStartupInfo first = host.StartupInfo(u"C:\\Far\\Plugins\\first\\dentaro.dll");
  // A second host and two more names come before any check, so a name kept in a reused buffer
  // would already be overwritten when the first one is compared.
  Host other(editor, kGuid);
  const PluginStartupInfo second = host.StartupInfo(u"short");
  // The temporary string dies at the end of this statement, so the 300 characters compared below
  // must come from the host's own copy.
  const PluginStartupInfo third = other.StartupInfo(std::u16string(300, u'x'));
  EXPECT_EQ(Text(first.ModuleName), u"C:\\Far\\Plugins\\first\\dentaro.dll");
  EXPECT_EQ(Text(second.ModuleName), u"short");
  EXPECT_EQ(Text(third.ModuleName), std::u16string(300, u'x'));
}

// Ties a host to an editor with a chosen number of lines, so that TotalLines can tell hosts apart:
// Served(3) should answer 3. The editor is declared before the host because the host is built on
// it and must be destroyed first.
struct Served {
  explicit Served(int lines)
      : editor(Editor::Of(std::vector<Text>(lines, u"a"))), host(editor, kGuid) {}
  PluginStartupInfo StartupInfo() { return host.StartupInfo(); }
  // Without the leading :: the call would find this member again and recurse without end.
  static std::intptr_t TotalLines(const PluginStartupInfo& info) { return ::TotalLines(info); }
  Editor editor;
  Host host;
};

TEST(StandIn3, TheNewestLivingHostServesWhateverTheOrderHostsGoIn) {
  standin_hosts::ExpectTheNewestLivingHostServes<Served>();
}

// ---- The editor's answers --------------------------------------------------------

TEST(StandIn3, ALineWithoutASelectionHasSelStartMinusOneAndSelEndZero) {
  Editor editor = Editor::Of({u"x"});
  Host host(editor, kGuid);
  const PluginStartupInfo info = host.StartupInfo();
  // The -1 asks for the cursor's line. Both selection fields start at 7, so the test passes only
  // if the host writes them.
  EditorGetString get{sizeof get, -1, 0, nullptr, nullptr, 7, 7};
  ASSERT_EQ(info.EditorControl(CURRENT_EDITOR, ECTL_GETSTRING, 0, &get), 1);
  EXPECT_EQ(get.SelStart, -1);
  EXPECT_EQ(get.SelEnd, 0);
}

struct EndCase {
  const char* name;
  Text end;                  // the line's end before
  const char16_t* given;     // StringEOL
  Text after;
};

// The host keeps a line's own end; only a line without one takes the given
// end, a null one there being the editor's default.
const EndCase kEnds[] = {
    {"a line's own end stays, whatever is given", u"\r\n", u"\n", u"\r\n"},
    {"a line's own end stays with a null end", u"\n", nullptr, u"\n"},
    {"a last line takes the default for a null end", u"", nullptr, u"\n"},
    {"a last line stays without one for an empty end", u"", u"", u""},
    {"a last line takes the end given", u"", u"\r\n", u"\r\n"},
    {"a last line takes no end the host does not know", u"", u"x", u""},
};

TEST(StandIn3, SetStringKeepsTheLineEndAsTheHostDoes) {
  for (const EndCase& c : kEnds) {
    SCOPED_TRACE(c.name);
    Editor editor = Editor::Of({u"first", u"  second"}, 1, 2);
    // The case's end replaces the one Editor::Of gave the last line, where the cursor is, so the
    // same two lines serve for a line with an end and one without.
    editor.lines[1].end = c.end;
    Host host(editor, kGuid);
    const PluginStartupInfo info = host.StartupInfo();
    EditorSetString set{sizeof set, -1, 6, u"second", c.given};
    // An end the host does not know, such as u"x", still gives 1 here and logs no problem; only
    // the end is dropped.
    ASSERT_EQ(info.EditorControl(CURRENT_EDITOR, ECTL_SETSTRING, 0, &set), 1);
    EXPECT_EQ(editor.lines[1].text, u"second");
    EXPECT_EQ(editor.lines[1].end, c.after);
    EXPECT_EQ(host.Problems(), std::vector<std::string>{});
  }
}

// With two lines the first one's "\n" becomes the default; a single line has no end to copy, so
// "\r\n" is used.
TEST(StandIn3, TheDefaultLineEndIsTheDocumentsFirst) {
  EXPECT_EQ(Editor::Of({u"a", u"b"}).defaultEnd, u"\n");
  EXPECT_EQ(Editor::Of({u"only"}).defaultEnd, u"\r\n");
}

// ---- The settings store converts as SQLite does -----------------------------------

StoredValue Number(std::uint64_t number) { return {FST_QWORD, number}; }
StoredValue String(Text text) { return {FST_STRING, 0, std::move(text)}; }
StoredValue Data(std::string bytes) { return {FST_DATA, 0, {}, std::move(bytes)}; }

struct ReadCase {
  const char* name;
  StoredValue stored;
  FARSETTINGSTYPES as;
  StoredValue read;
};

// A number is read from optional blanks, a sign and the digits up to the first other character: "
// \t-12x" gives -12, held as 2^64 - 12. Too large a number stops at INT64_MAX, and no digits give
// 0. In the other direction the 64 bits count as signed, so UINT64_MAX becomes "-1". Text and data
// convert through UTF-8: U+0436 is the bytes D0 B6.
const ReadCase kReads[] = {
    {"a number as itself", Number(1), FST_QWORD, Number(1)},
    {"the text 1 as a number", String(u"1"), FST_QWORD, Number(1)},
    {"a text without digits as a number", String(u"abc"), FST_QWORD, Number(0)},
    {"a text's leading integer as a number", String(u" \t-12x"), FST_QWORD,
     Number(static_cast<std::uint64_t>(-12))},
    {"an empty text as a number", String(u""), FST_QWORD, Number(0)},
    {"a text beyond 64 bits as a number", String(u"99999999999999999999"), FST_QWORD,
     Number(INT64_MAX)},
    {"data as a number", Data("7 days"), FST_QWORD, Number(7)},
    {"binary data as a number", Data("\1"), FST_QWORD, Number(0)},
    {"a number as a text", Number(1), FST_STRING, String(u"1")},
    {"a number beyond the signed range as a text", Number(UINT64_MAX), FST_STRING,
     String(u"-1")},
    {"a number as data", Number(42), FST_DATA, Data("42")},
    {"a text as data", String(u"\x0436"), FST_DATA, Data("\xd0\xb6")},
    {"data as a text", Data("\xd0\xb6"), FST_STRING, String(u"\x0436")},
};

TEST(StandIn3, SettingsOfAnotherTypeReadAsSqliteConvertsThem) {
  for (const ReadCase& c : kReads) {
    SCOPED_TRACE(c.name);
    Editor editor;
    Host host(editor, kGuid);
    host.Settings()[u"Value"] = c.stored;
    const PluginStartupInfo info = host.StartupInfo();
    FarSettingsCreate create{sizeof create, kGuid, INVALID_HANDLE_VALUE};
    ASSERT_EQ(info.SettingsControl(INVALID_HANDLE_VALUE, SCTL_CREATE, PSL_ROAMING, &create), 1);
    FarSettingsItem item{};
    item.StructSize = sizeof item;
    item.Root = FSSF_ROOT;
    item.Name = u"Value";
    item.Type = c.as;
    ASSERT_EQ(info.SettingsControl(create.Handle, SCTL_GET, 0, &item), 1);
    // Only the member that matches the requested type is read from the item; the others keep their
    // defaults, as in the expected value. Text and bytes are copied out before the handle is
    // freed.
    StoredValue read{c.as};
    if (c.as == FST_QWORD) read.number = item.Number;
    if (c.as == FST_STRING) read.string = item.String;
    if (c.as == FST_DATA)
      read.data.assign(static_cast<const char*>(item.Data.Data), item.Data.Size);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(host.Settings()[u"Value"], c.stored) << "reading changes nothing";
    info.SettingsControl(create.Handle, SCTL_FREE, 0, nullptr);
    host.CheckHandlesClosed();
    EXPECT_EQ(host.Problems(), std::vector<std::string>{});
  }
}

TEST(StandIn3, AMissingValueCannotBeRead) {
  Editor editor;
  Host host(editor, kGuid);
  const PluginStartupInfo info = host.StartupInfo();
  FarSettingsCreate create{sizeof create, kGuid, INVALID_HANDLE_VALUE};
  ASSERT_EQ(info.SettingsControl(INVALID_HANDLE_VALUE, SCTL_CREATE, PSL_ROAMING, &create), 1);
  for (FARSETTINGSTYPES type : {FST_QWORD, FST_STRING, FST_DATA}) {
    // No type gets a default such as 0 or an empty text: the call itself returns 0, which tells a
    // missing value from a stored zero.
    FarSettingsItem item{sizeof item, FSSF_ROOT, u"Missing", type, {}};
    EXPECT_EQ(info.SettingsControl(create.Handle, SCTL_GET, 0, &item), 0);
  }
  info.SettingsControl(create.Handle, SCTL_FREE, 0, nullptr);
}

// ---- Texts ------------------------------------------------------------------------

TEST(StandIn3, Utf8AndUtf16ConvertBothWays) {
  // Ten bytes make five units: sequences of one, two, three and four bytes, the last becoming a
  // surrogate pair.
  const std::string bytes = "a\xd0\xb6\xe2\x82\xac\xf0\x9f\x98\x80";
  const Text units = u"a\x0436\x20ac\xd83d\xde00";
  EXPECT_EQ(standin_far3::FromUtf8(bytes), units);
  EXPECT_EQ(standin_far3::ToUtf8(units), bytes);
  // In order: a lone continuation byte, an overlong zero, an encoded surrogate, a value above
  // U+10FFFF and a sequence cut short. The marker is the whole result for each.
  for (const char* bad : {"\x80", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
    EXPECT_EQ(standin_far3::FromUtf8(bad), u"<not UTF-8>");
  // A lone surrogate becomes U+FFFD, and the text after it is kept.
  EXPECT_EQ(standin_far3::ToUtf8(u"\xd800x"), "\xef\xbf\xbdx");
}

}  // namespace
