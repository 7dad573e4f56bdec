// The settings dialog: one check box for CopySpaces, an accept and a cancel
// button, shown through the host's Dialog service.
#pragma once

#include <cstdint>

#include "abi/far170.h"

namespace dentaro_far170 {

// What the dialog needs of the host.
struct DialogServices {
  FARAPIDIALOG Dialog;  // never null
  int ModuleNumber;
  // The host's text for a message number, or null; never null itself.
  const char* (*MessageText)(int messageNumber);
};

// Shows the dialog with its check box seeded with `copySpaces` unchanged.
// True when the user accepted it; the check box's final state, as the host
// left it, is then in `state`. Stores nothing itself.
bool ShowSettingsDialog(const DialogServices& host, std::int32_t copySpaces,
                        std::int32_t& state);

}  // namespace dentaro_far170
