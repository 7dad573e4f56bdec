// A test fixture that hosts the built module the way the host does: loaded
// by its file name, started with a startup record of the stand-in host and a
// RootKey of the test's own, driven through its four entry points.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standin/editor/editor.h"
#include "standin/far170/host.h"
#include "standin/far170/loaded_module.h"
#include "tests/far170/test_registry.h"

class ModuleTest : public testing::Test {
 protected:
  ModuleTest();
  ~ModuleTest() override;

  void SetUp() override;

  // Calls SetStartupInfo with this test's RootKey.
  void Start();
  // Calls SetStartupInfo with another RootKey (null allowed).
  void StartWithRootKey(const char* rootKey);
  // Stores "CopySpaces" as the module would find it, then starts.
  void StartWithCopySpaces(bool on);

  // Puts `lines` in the editor with the cursor at a byte position.
  void Edit(std::vector<std::string> lines, int line, int position,
            int tabSize = 8);

  // Offers one key event to ProcessEditorInput.
  int Offer(const INPUT_RECORD& event);
  // A BackSpace key press.
  int PressBackSpace();

  // This test's RootKey and the settings key below it.
  const std::string& RootKey() const { return rootKey_; }
  std::string SettingsKey() const { return rootKey_ + "\\Dentaro"; }

  std::optional<testing_registry::StoredValue> StoredCopySpaces() const;

  // Unloads the module and loads it afresh, as a new start of the host would.
  void Reload();

  standin::Editor editor_;
  standin_far170::Host host_{editor_};
  std::unique_ptr<standin_far170::LoadedModule> module_ =
      std::make_unique<standin_far170::LoadedModule>();

 private:
  std::string rootKey_;
  std::vector<std::string> rootKeysUsed_;
};
