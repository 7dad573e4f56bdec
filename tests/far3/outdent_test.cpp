// BackSpace in the editor, through the interface-3 module's
// ProcessEditorInputW: the tests every host generation runs
// (tests/outdent_hosts.h) and those of both wide hosts
// (tests/wide_outdent.h), with this host's traits; then the event record
// the host did not fill.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/far3/module_fixture.h"
#include "tests/outdent_hosts.h"
#include "tests/wide_outdent.h"

namespace {

using Calls = std::vector<std::string>;
using outdent_hosts::EventCase;
using standin_far3::KeyEvent;
using namespace far3;

// What sets the interface-3 stand-in host apart from far2l's.
struct Far3Traits {
  using Text = std::u16string;
  using Position = std::intptr_t;
  using Host = standin_far3::Host;

  // UTF-16: a code point beyond U+FFFF takes two units; a lone surrogate is
  // kept as the one unit it is.
  static Text Encode(const std::u32string& points) {
    Text units;
    for (char32_t point : points) {
      if (point < 0x10000) {
        units += static_cast<char16_t>(point);
      } else {
        units += static_cast<char16_t>(0xd800 + ((point - 0x10000) >> 10));
        units += static_cast<char16_t>(0xdc00 + ((point - 0x10000) & 0x3ff));
      }
    }
    return units;
  }
  static std::string Escape(const Text& units) { return standin_far3::Escape(units); }
  static int CursorColumn(const standin_far3::Editor& editor) { return editor.CursorColumn(); }
  static void ScrambleOldTexts(Host& host) { host.ScrambleOldTexts(true); }
  // A line without an end set with a null one gets the document's first end.
  static void EndsAsRead(standin_far3::Editor& editor) {
    editor.defaultEnd = editor.lines.size() > 1 ? editor.lines[0].end : u"\r\n";
  }
  static constexpr EDITOR_CONTROL_COMMANDS kGetInfo = ECTL_GETINFO, kGetString = ECTL_GETSTRING,
                                           kRealToTab = ECTL_REALTOTAB;
};

// The interface-3 module through the interface-3 stand-in host.
class Far3Outdent : public wide_outdent::WideOutdent<Far3Test, Far3Traits> {
 public:
  using Event = far3::ProcessEditorInputInfo;

  // The host's BackSpace is the 16-bit character 8, typed or played back,
  // with Shift or without; with Ctrl or Alt held it is the editor's. The
  // modified keys as a Windows console makes them: Ctrl+BackSpace is
  // character 127, Alt+BackSpace character 8 with Alt, Ctrl+H character 8
  // with Ctrl.
  static std::vector<EventCase<Event>> Events() {
    constexpr WORD kMacro = FARMACRO_KEY_EVENT;
    return {
        {"press", KeyEvent(8, true, VK_BACK), 1, true},
        {"Shift+BackSpace", KeyEvent(8, true, VK_BACK, SHIFT_PRESSED), 1, true},
        {"Alt+BackSpace (left Alt)", KeyEvent(8, true, VK_BACK, LEFT_ALT_PRESSED), 0, false},
        {"Alt+BackSpace (right Alt)", KeyEvent(8, true, VK_BACK, RIGHT_ALT_PRESSED), 0, false},
        {"Alt+BackSpace released", KeyEvent(8, false, VK_BACK, LEFT_ALT_PRESSED), 0, false},
        {"Ctrl+BackSpace", KeyEvent(127, true, VK_BACK, LEFT_CTRL_PRESSED), 0, false},
        {"Ctrl+H", KeyEvent(8, true, 'H', LEFT_CTRL_PRESSED), 0, false},
        {"Ctrl+Shift with character 8", KeyEvent(8, true, VK_BACK, RIGHT_CTRL_PRESSED | SHIFT_PRESSED),
         0, false},
        {"press repeated three times", KeyEvent(8, true, VK_BACK, 0, 3), 1, true},
        {"press with another key code", KeyEvent(8, true, 'H'), 1, true},
        {"press played back by a macro", KeyEvent(8, true, VK_BACK, 0, 1, kMacro), 1, true},
        {"release played back by a macro", KeyEvent(8, false, VK_BACK, 0, 1, kMacro), 1,
         false},
        {"release", KeyEvent(8, false, VK_BACK), 1, false},
        {"U+0108, whose low byte is 8", KeyEvent(0x0108, true, 'C'), 0, false},
        {"U+FF08, whose low byte is 8", KeyEvent(0xff08, true, 0), 0, false},
        {"U+0800, whose high byte is 8", KeyEvent(0x0800, true, 0), 0, false},
        {"another character", KeyEvent(u'a', true, 'A'), 0, false},
        {"BackSpace key without its character", KeyEvent(0, true, VK_BACK), 0, false},
        {"mouse event", KeyEvent(8, true, VK_BACK, 0, 1, MOUSE_EVENT), 0, false},
        {"focus event", KeyEvent(8, true, VK_BACK, 0, 1, FOCUS_EVENT), 0, false},
        {"a macro's other event", KeyEvent(8, true, VK_BACK, 0, 1, MOUSE_EVENT | 0x8000), 0,
         false},
    };
  }

  static Event Release() { return KeyEvent(8, false, VK_BACK); }
  static constexpr outdent_hosts::ReleaseAnswers kReleases{1, 0};
  void StartWithoutEditorService() {
    PluginStartupInfo info = host_.StartupInfo(module_.Path());
    info.EditorControl = nullptr;
    module_.SetStartupInfoW(&info);
  }
};

TEST_F(Far3Test, AShortEventRecordIsNotRead) {
  Start();
  Edit({u"x", u"    y"}, 1, 4);
  far3::ProcessEditorInputInfo event = KeyEvent(8, true, VK_BACK);
  event.StructSize = far3::kEditorInputUsedSize - 1;
  EXPECT_EQ(Offer(event), 0);
  EXPECT_EQ(host_.CallLog(), Calls{});
  // An older host's record that ends with the event is whole enough.
  event.StructSize = far3::kEditorInputUsedSize;
  EXPECT_EQ(Offer(event), 1);
  EXPECT_EQ(editor_.lines[1].text, u"y");
  EXPECT_EQ(module_.ProcessEditorInputW(nullptr), 0);
}

}  // namespace

INSTANTIATE_WIDE_OUTDENT_TESTS(Far3, Far3Outdent)
