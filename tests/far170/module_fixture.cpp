/*
 * Gives each test a registry key named after itself, a loaded module and a host with English
 * messages. The constructor clears the key, SetUp checks the loading, and the Start methods hand
 * the module a startup record. Edit then sets the document and Offer passes events to the module.
 * The destructor removes the test's key and the others it started with.
 */
#include "tests/far170/module_fixture.h"

namespace {

// A RootKey no other test uses, so tests never see each other's settings.
std::string OwnRootKey() {
  const testing::TestInfo* test =
      testing::UnitTest::GetInstance()->current_test_info();
  return testing_registry::kTestKeys + test->test_suite_name() +
         "." + test->name();
}

}  // namespace

ModuleTest::ModuleTest() : rootKey_(OwnRootKey()) {
  testing_registry::UseScratchRegistry();
  testing_registry::Remove(rootKey_);
}

ModuleTest::~ModuleTest() {
  testing_registry::Remove(rootKey_);
  for (const std::string& key : rootKeysUsed_) testing_registry::Remove(key);
}

void ModuleTest::SetUp() {
  ASSERT_TRUE(module_->IsLoaded()) << module_->Error();
  ASSERT_TRUE(host_.LoadMessages(module_->Folder() + "/DentaroEng.lng"));
}

void ModuleTest::Reload() {
  // Unloading comes first: a second load beside the old one would only raise the library's count
  // and keep its state.
  module_.reset();
  module_ = std::make_unique<standin_far170::LoadedModule>();
  ASSERT_TRUE(module_->IsLoaded()) << module_->Error();
}

void ModuleTest::Start() { StartWithRootKey(rootKey_.c_str()); }

void ModuleTest::StartWithRootKey(const char* rootKey) {
  // The null check guards both the comparison and the string made from the pointer.
  if (rootKey != nullptr && rootKey_ != rootKey) rootKeysUsed_.push_back(rootKey);
  const PluginStartupInfo info = host_.StartupInfo(rootKey, module_->Path());
  module_->SetStartupInfo(&info);
}

void ModuleTest::StartWithCopySpaces(bool on) {
  testing_registry::Write(SettingsKey(), "CopySpaces", REG_SZ, on ? "1" : "0");
  Start();
}

void ModuleTest::Edit(std::vector<std::string> lines, int line, int position,
                      int tabSize) {
  editor_ = standin::Editor(std::move(lines), tabSize);
  editor_.SetCursor(line, position);
  // The log then holds just the calls made after this edit.
  host_.ClearCallLog();
}

int ModuleTest::Offer(const INPUT_RECORD& event) {
  return module_->ProcessEditorInput(&event);
}

int ModuleTest::PressBackSpace() {
  return Offer(standin_far170::KeyEvent(8, true, 0x08));
}

std::optional<testing_registry::StoredValue> ModuleTest::StoredCopySpaces() const {
  return testing_registry::Read(SettingsKey(), "CopySpaces");
}
