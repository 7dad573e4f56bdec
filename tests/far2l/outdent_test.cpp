// BackSpace in far2l's editor, through the module's ProcessEditorInputW:
// the tests every host generation runs (tests/outdent_hosts.h) and those of
// both wide hosts (tests/wide_outdent.h), with far2l's traits, which events
// are far2l's BackSpace among them; then far2l's cells, and a startup record
// far2l did not fill.
#include <memory>
#include <string>
#include <vector>

#include "tests/far2l/module_fixture.h"
#include "tests/outdent_hosts.h"
#include "tests/wide_outdent.h"

namespace {

using namespace far2l;
using outdent_hosts::EventCase;
using standin_far2l::KeyEvent;

// What sets the far2l stand-in host apart from the interface-3 one.
struct Far2lTraits {
  using Host = standin_far2l::Host;
  using Position = int;  // its records' numbers
  using Text = std::wstring;

  // UTF-32: one unit a code point.
  static Text Encode(const std::u32string& points) { return Text(points.begin(), points.end()); }
  static std::string Escape(const Text& units) { return standin_far2l::Escape(units); }
  static int CursorColumn(const standin_far2l::Editor& editor) { return editor.CursorColumn(); }
  // far2l itself copies every ASCII line into one shared buffer, so reading
  // another line always overwrites what it handed out for the one before.
  static void ScrambleOldTexts(Host&) {}
  // A line set with a null end gets the end of the file's last line.
  static void EndsAsRead(standin_far2l::Editor& editor) {
    for (const standin_far2l::Line& line : editor.lines)
      if (!line.end.empty()) editor.fileEnd = line.end;
  }
  static constexpr int kGetInfo = ECTL_GETINFO, kGetString = ECTL_GETSTRING,
                       kRealToTab = ECTL_REALTOTAB;
};

// The far2l module through the far2l stand-in host.
class Far2lOutdent : public wide_outdent::WideOutdent<Far2lTest, Far2lTraits> {
 public:
  using Event = INPUT_RECORD;

  // far2l's BackSpace is a press of virtual key 8 without Ctrl or Alt,
  // whatever the character: its terminal front end sends none, its
  // graphical one 8. A release is left to the editor, as is the record far2l
  // sends while idle.
  static std::vector<EventCase<Event>> Events() {
    return {
        {"press from the terminal: key 8, no character", KeyEvent(VK_BACK, true), 1, true},
        {"press from the graphical front end: key 8, character 8", KeyEvent(VK_BACK, true, 8),
         1, true},
        {"press with Shift", KeyEvent(VK_BACK, true, 0, SHIFT_PRESSED), 1, true},
        {"press repeated three times", KeyEvent(VK_BACK, true, 0, 0, 3), 1, true},
        {"press played back by a macro",
         KeyEvent(VK_BACK, true, 0, 0, 1, FARMACRO_KEY_EVENT), 1, true},
        {"release", KeyEvent(VK_BACK, false), 0, false},
        {"release with character 8", KeyEvent(VK_BACK, false, 8), 0, false},
        {"the record far2l sends while idle", standin_far2l::IdleEvent(), 0, false},
        {"Ctrl+BackSpace (left Ctrl)", KeyEvent(VK_BACK, true, 0, LEFT_CTRL_PRESSED), 0, false},
        {"Ctrl+BackSpace (right Ctrl)", KeyEvent(VK_BACK, true, 0, RIGHT_CTRL_PRESSED), 0,
         false},
        {"Alt+BackSpace (left Alt)", KeyEvent(VK_BACK, true, 0, LEFT_ALT_PRESSED), 0, false},
        {"Alt+BackSpace (right Alt)", KeyEvent(VK_BACK, true, 0, RIGHT_ALT_PRESSED), 0, false},
        {"Alt+BackSpace as far2l's terminal sends it: key 0x0c with Alt",
         KeyEvent(0x0c, true, 0, LEFT_ALT_PRESSED), 0, false},
        {"Ctrl+Shift+BackSpace",
         KeyEvent(VK_BACK, true, 0, LEFT_CTRL_PRESSED | SHIFT_PRESSED), 0, false},
        {"character 8 with another key", KeyEvent('H', true, 8), 0, false},
        {"another key", KeyEvent('A', true, L'a'), 0, false},
        {"a mouse event", KeyEvent(VK_BACK, true, 0, 0, 1, 2), 0, false},
    };
  }

  static Event Release() { return KeyEvent(VK_BACK, false); }
  static constexpr outdent_hosts::ReleaseAnswers kReleases{0, 0};
  void StartWithoutEditorService() {
    const std::string path = module_.Path();
    far2l::PluginStartupInfo info = host_.StartupInfo(std::wstring(path.begin(), path.end()));
    info.EditorControl = nullptr;
    module_.SetStartupInfoW(&info);
  }
};

// The stand-in counts cells as far2l was measured to: a tab to its stop,
// full-width characters and emoji two cells.
TEST(Far2lCells, TheStandInCountsCellsAsFar2lDoes) {
  const standin_far2l::Editor editor = standin_far2l::Editor::Of(
      {L"\t\x6f22\x5b57\tx", L"        \x6f22\x5b57\x30c6\x30b9\x30c8",
       L"        emoji \U0001f600 end"});
  const int tabLine[] = {0, 8, 10, 12, 16, 17};
  for (int position = 0; position < 6; ++position)
    EXPECT_EQ(editor.ColumnOf(0, position), tabLine[position]) << position;
  EXPECT_EQ(editor.ColumnOf(1, 8), 8);
  EXPECT_EQ(editor.ColumnOf(1, 9), 10);
  EXPECT_EQ(editor.ColumnOf(1, 10), 12);
  EXPECT_EQ(editor.ColumnOf(2, 14), 14);
  EXPECT_EQ(editor.ColumnOf(2, 15), 16);
  EXPECT_EQ(editor.PositionOf(0, 9), 1);  // inside a full-width character
  EXPECT_EQ(editor.PositionOf(0, 12), 3);
}

}  // namespace

INSTANTIATE_WIDE_OUTDENT_TESTS(Far2l, Far2lOutdent)
