// The settings dialog: one check box for CopySpaces, OK and Cancel, built
// with the host's dialog services.
#pragma once

#include "abi/far3.h"

namespace dentaro_far3 {

// The dialog's texts, each null or NUL-terminated: the frame's title, the
// check box's label and the two buttons.
struct DialogTexts {
  const far3::Char* title;
  const far3::Char* checkBox;
  const far3::Char* ok;
  const far3::Char* cancel;
};

// Shows the dialog with the check box at `*checked`. True when the user
// accepted it; `*checked` is then the box's final state. False, and
// `*checked` untouched, when the user left it otherwise or the host's
// dialog services are missing or fail.
bool ShowSettingsDialog(const far3::PluginStartupInfo& host, const far3::GUID& pluginId,
                       const far3::GUID& dialogId, const DialogTexts& texts,
                       bool* checked);

}  // namespace dentaro_far3
