// The 1.70 stand-in host itself, driven through its services as a module
// drives them: the newest living host serves, and what a startup record
// points at lasts as long as its host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standin/far170/host.h"
#include "tests/standin_hosts.h"

namespace {

int TotalLines(const PluginStartupInfo& info) {
  EditorInfo editor{};
  info.EditorControl(ECTL_GETINFO, &editor);
  return editor.TotalLines;
}

struct Served {
  explicit Served(int lines) : editor(std::vector<std::string>(lines, "a")), host(editor) {}
  PluginStartupInfo StartupInfo() { return host.StartupInfo(nullptr); }
  static int TotalLines(const PluginStartupInfo& info) { return ::TotalLines(info); }
  standin::Editor editor;
  standin_far170::Host host;
};

TEST(StandIn170, TheNewestLivingHostServesWhateverTheOrderHostsGoIn) {
  standin_hosts::ExpectTheNewestLivingHostServes<Served>();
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
