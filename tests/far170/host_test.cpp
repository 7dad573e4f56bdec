// The 1.70 stand-in host itself, driven through its services as a module
// drives them: the newest living host serves, and what a startup record
// points at lasts as long as its host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standin/far170/host.h"

namespace {

int TotalLines(const PluginStartupInfo& info) {
  EditorInfo editor{};
  info.EditorControl(ECTL_GETINFO, &editor);
  return editor.TotalLines;
}

TEST(StandIn170, TheNewestLivingHostServesWhateverTheOrderHostsGoIn) {
  standin::Editor one({"a"});
  standin::Editor two({"a", "b"});
  standin::Editor three({"a", "b", "c"});
  standin_far170::Host oldest(one);
  const PluginStartupInfo info = oldest.StartupInfo(nullptr);
  auto middle = std::make_unique<standin_far170::Host>(two);
  auto newest = std::make_unique<standin_far170::Host>(three);
  EXPECT_EQ(TotalLines(info), 3);
  middle.reset();  // before the newer one
  EXPECT_EQ(TotalLines(info), 3);
  newest.reset();
  EXPECT_EQ(TotalLines(info), 1);
  EXPECT_EQ(oldest.CallLog(), (std::vector<std::string>{"GETINFO"}));
}

TEST(StandIn170, EveryRecordsRootKeyLastsAsLongAsItsHost) {
  standin::Editor editor;
  standin_far170::Host host(editor);
  const PluginStartupInfo first = host.StartupInfo("Software\\First");
  const PluginStartupInfo second = host.StartupInfo(std::string(300, 'k').c_str());
  EXPECT_STREQ(first.RootKey, "Software\\First");
  EXPECT_EQ(std::string(second.RootKey), std::string(300, 'k'));
}

}  // namespace
