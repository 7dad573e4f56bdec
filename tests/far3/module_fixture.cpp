#include "tests/far3/module_fixture.h"

#include <cctype>
#include <cstring>

namespace {

far3::GlobalInfo Describe(const standin_far3::LoadedModule& module) {
  far3::GlobalInfo info;
  std::memset(&info, 0, sizeof info);
  info.StructSize = sizeof info;  // as the host fills it in
  if (module.GetGlobalInfoW != nullptr) module.GetGlobalInfoW(&info);
  return info;
}

}  // namespace

// Members initialise in declaration order: the module loads, describes itself, and its GUID goes
// to the host. This runs before SetUp can report a failed load, so Describe must cope with a
// missing function.
Far3Test::Far3Test() : global_(Describe(module_)), host_(editor_, global_.Guid) {}

void Far3Test::SetUp() { ASSERT_TRUE(module_.IsLoaded()) << module_.Error(); }

void Far3Test::TearDown() {
  host_.CheckHandlesClosed();
  EXPECT_EQ(host_.Problems(), std::vector<std::string>{});
}

void Far3Test::Start() {
  const far3::PluginStartupInfo info = host_.StartupInfo(module_.Path());
  module_.SetStartupInfoW(&info);
  host_.ClearCallLog();
}

void Far3Test::StartWithCopySpaces(bool on) {
  host_.Settings()[u"CopySpaces"] = {far3::FST_QWORD, on ? 1u : 0u};
  Start();
}

void Far3Test::Edit(std::vector<std::u16string> lines, std::intptr_t line,
                    std::intptr_t position, int tabSize) {
  editor_ = standin_far3::Editor::Of(std::move(lines), line, position, tabSize);
  host_.ClearCallLog();
}

std::intptr_t Far3Test::Offer(const far3::ProcessEditorInputInfo& event) {
  return module_.ProcessEditorInputW(&event);
}

std::intptr_t Far3Test::PressBackSpace() {
  using namespace far3;
  return Offer(standin_far3::KeyEvent(8, true, VK_BACK));
}

bool Far3Test::Flag() {
  bool checked = false;
  // The state is read while the dialog is open, from item 1; the runner is removed afterwards
  // because it refers to a local variable.
  host_.SetDialogRunner([&](const standin_far3::DialogCall& call, auto&) -> std::intptr_t {
    checked = call.items.at(1).item.Selected != 0;
    return 4;
  });
  module_.ConfigureW(nullptr);
  host_.SetDialogRunner(nullptr);
  host_.ClearCallLog();
  return checked;
}

bool SameGuid(const far3::GUID& a, const far3::GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string TestName(const char* text) {
  std::string name;
  for (const char* p = text; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}
