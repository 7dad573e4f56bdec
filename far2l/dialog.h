// The settings dialog: one check box for CopySpaces, OK and Cancel, built
// with far2l's dialog services.
#pragma once

#include "abi/far2l.h"

namespace dentaro_far2l {

// The dialog's texts, each null or NUL-terminated: the frame's title, the
// check box's label and the two buttons.
struct DialogTexts {
  const wchar_t* title;
  const wchar_t* checkBox;
  const wchar_t* ok;
  const wchar_t* cancel;
};

// The help topic F1 shows in the dialog (and Shift+F1 on the menu entry).
constexpr wchar_t kHelpTopic[] = L"Config";

// Shows the dialog with the check box at `*checked`, as the module names
// itself to the host (its ModuleNumber). True when the user accepted it;
// `*checked` is then the box's final state. False, and `*checked`
// untouched, when the user left it otherwise or the host's dialog services
// are missing or fail.
bool ShowSettingsDialog(const far2l::PluginStartupInfo& host, const DialogTexts& texts,
                       bool* checked);

}  // namespace dentaro_far2l
