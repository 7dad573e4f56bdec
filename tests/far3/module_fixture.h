// A test fixture that hosts the built interface-3 module the way the host
// does: loaded by its file name from the plugin folder, described by
// GetGlobalInfoW, started with the stand-in host's startup record.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standin/far3/host.h"
#include "standin/far3/loaded_module.h"

class Far3Test : public testing::Test {
 protected:
  Far3Test();

  void SetUp() override;
  void TearDown() override;

  // Calls SetStartupInfoW with the host's whole record.
  void Start();
  // Stores "CopySpaces" as the number 1 or 0, then starts.
  void StartWithCopySpaces(bool on);

  // Puts `lines` in the editor with the cursor at a code-unit position.
  void Edit(std::vector<std::u16string> lines, std::intptr_t line, std::intptr_t position,
            int tabSize = 8);

  std::intptr_t Offer(const far3::ProcessEditorInputInfo& event);
  std::intptr_t PressBackSpace();

  // The module's CopySpaces, as the dialog shows it (the dialog is then
  // cancelled, so nothing changes). Clears the call log.
  bool Flag();

  // Another host serving `editor`, to the same module.
  std::unique_ptr<standin_far3::Host> NewHost(standin_far3::Editor& editor) {
    return std::make_unique<standin_far3::Host>(editor, global_.Guid);
  }

  standin_far3::LoadedModule module_;
  far3::GlobalInfo global_;
  standin_far3::Editor editor_;
  standin_far3::Host host_;
};

// The module's fixed identities, as the host and the user's macros know them.
constexpr far3::GUID kPluginGuid = {
    0x68a2a583, 0x339f, 0x4c25, {0xa6, 0xa6, 0x71, 0x67, 0x39, 0xa1, 0x0c, 0x6a}};
constexpr far3::GUID kConfigMenuGuid = {
    0xa139313d, 0xf23b, 0x4f67, {0x88, 0x1f, 0x25, 0x89, 0xd4, 0x77, 0x43, 0xe6}};
constexpr far3::GUID kEditorMenuGuid = {
    0xa95692d7, 0xb222, 0x4468, {0x84, 0x11, 0x0f, 0x97, 0xf1, 0x5a, 0x2a, 0x4a}};
constexpr far3::GUID kDialogGuid = {
    0xb1bf70ba, 0x2671, 0x41be, {0xa3, 0xbe, 0x59, 0x6e, 0x6c, 0x43, 0x6c, 0x7e}};
constexpr far3::GUID kWarningGuid = {
    0x9720423c, 0xf88c, 0x41d5, {0xa5, 0x25, 0x6a, 0x5e, 0xce, 0xb3, 0x14, 0x48}};

bool SameGuid(const far3::GUID& a, const far3::GUID& b);

// A name usable as a test name: letters and digits, the rest '_'.
std::string TestName(const char* text);
