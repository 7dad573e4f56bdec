// A test fixture that hosts the built far2l module the way far2l does:
// loaded by its file name from the plugin folder, started with the stand-in
// host's startup record, with a profile folder of its own that FARSETTINGS
// names (as far2l -u DIR does), so the setting's file lies there.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standin/far2l/host.h"
#include "standin/far2l/loaded_module.h"

class Far2lTest : public testing::Test {
 protected:
  Far2lTest();
  ~Far2lTest() override;

  void SetUp() override;
  void TearDown() override;

  // Calls SetStartupInfoW with the host's whole record.
  void Start();
  // Stores "CopySpaces=1" or "=0" in the settings file, then starts.
  void StartWithCopySpaces(bool on);

  // Puts `lines` in the editor with the cursor at a code-unit position.
  void Edit(std::vector<std::wstring> lines, int line, int position, int tabSize = 8);

  int Offer(const far2l::INPUT_RECORD& event);
  // BackSpace as far2l's terminal front end sends it: virtual key 8, no
  // character.
  int PressBackSpace();

  // The module's CopySpaces, as the dialog shows it (the dialog is then
  // cancelled, so nothing changes). Clears the call log.
  bool Flag();

  // Another host serving `editor`, to the same module.
  std::unique_ptr<standin_far2l::Host> NewHost(standin_far2l::Editor& editor) {
    return std::make_unique<standin_far2l::Host>(editor);
  }

  // The profile's config folder and the settings file in it.
  std::string ConfigFolder() const { return profile_ + "/.config"; }
  std::string SettingsFile() const { return ConfigFolder() + "/plugins/dentaro.ini"; }

  std::string profile_;
  standin_far2l::LoadedModule module_;
  standin_far2l::Editor editor_;
  standin_far2l::Host host_;
};

// A name usable as a test name: letters and digits, the rest '_'.
std::string TestName(const char* text);

// A file's bytes; "<missing>" when it cannot be read.
std::string FileBytes(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
