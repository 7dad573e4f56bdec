#include "tests/far2l/module_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string MakeProfile() {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern =
      std::string(temporary != nullptr && *temporary ? temporary : "/tmp") + "/far2l-test-XXXXXX";
  // mkdtemp fills in the X's in place; an empty result makes SetUp fail the test.
  if (mkdtemp(pattern.data()) == nullptr) return "";
  mkdir((pattern + "/.config").c_str(), 0700);
  return pattern;
}

}  // namespace

Far2lTest::Far2lTest() : profile_(MakeProfile()), host_(editor_) {
  setenv("FARSETTINGS", profile_.c_str(), 1);
}

Far2lTest::~Far2lTest() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!profile_.empty()) std::filesystem::remove_all(profile_, ignored);
}

void Far2lTest::SetUp() {
  ASSERT_FALSE(profile_.empty()) << "no profile folder";
  ASSERT_TRUE(module_.IsLoaded()) << module_.Error();
}

void Far2lTest::TearDown() {
  host_.CheckHandlesClosed();
  EXPECT_EQ(host_.Problems(), std::vector<std::string>{});
}

void Far2lTest::Start() {
  const std::string path = module_.Path();
  const far2l::PluginStartupInfo info = host_.StartupInfo(std::wstring(path.begin(), path.end()));
  module_.SetStartupInfoW(&info);
  host_.ClearCallLog();
}

void Far2lTest::StartWithCopySpaces(bool on) {
  // A stream creates no folders, so this one must exist first; on a repeated call mkdir just
  // fails.
  mkdir((ConfigFolder() + "/plugins").c_str(), 0700);
  WriteFile(SettingsFile(), on ? "[Dentaro]\nCopySpaces=1\n" : "[Dentaro]\nCopySpaces=0\n");
  Start();
}

void Far2lTest::Edit(std::vector<std::wstring> lines, int line, int position, int tabSize) {
  editor_ = standin_far2l::Editor::Of(std::move(lines), line, position, tabSize);
  host_.ClearCallLog();
}

int Far2lTest::Offer(const far2l::INPUT_RECORD& event) {
  return module_.ProcessEditorInputW(&event);
}

int Far2lTest::PressBackSpace() { return Offer(standin_far2l::KeyEvent(far2l::VK_BACK, true)); }

bool Far2lTest::Flag() {
  bool checked = false;
  host_.SetDialogRunner([&](const standin_far2l::DialogCall& call, auto&) {
    checked = call.items.at(1).item.Param.Selected != 0;
    return 4;
  });
  module_.ConfigureW(0);
  // The runner refers to the local `checked`, so it must not outlive this call; a runner the test
  // had set is dropped too.
  host_.SetDialogRunner(nullptr);
  host_.ClearCallLog();
  return checked;
}

std::string TestName(const char* text) {
  std::string name;
  // The cast keeps isalnum defined for negative chars; "2.7 up" gives "2_7_up".
  for (const char* p = text; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
