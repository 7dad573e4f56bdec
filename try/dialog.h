// The host's dialog, its plugin configuration menu and its help window, on
// the terminal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "standin/far170/host.h"
#include "standin/common/language_file.h"
#include "try/screen.h"

namespace dentaro_try {

// Runs a dialog the way the host runs it: `call` places it (a left or top of
// -1 centres it, the right and bottom then being its width and height) and
// the items are drawn at their coordinates within it. Tab and the arrows move
// the focus over check boxes and buttons, Space toggles the focused check box
// (or presses the focused button), a hot key letter does the same for its
// item, Enter presses the focused button (the default button when the focus
// is on a check box), Esc and F10 cancel, F1 shows the dialog's help topic
// from `helpFile`. Check boxes changed in `items` stay changed; returns the
// index of the button that closed it, or -1.
int RunDialog(Terminal& terminal, const standin_far170::DialogCall& call,
              FarDialogItem* items, const std::string& helpFile);

// Shows the topic `topic` of the help file `helpFile` until Esc: the arrows
// and page keys scroll, Tab chooses a link, Enter follows it, BackSpace goes
// back to the topic before, F1 goes to the contents.
void ShowHelp(Terminal& terminal, const std::string& helpFile,
              const std::string& topic);
// The same for help topics already read.
void ShowHelp(Terminal& terminal, const standin::HelpFile& help, const std::string& topic);

// A menu of `entries` titled `title`; Enter on an entry calls `choose` with
// its index and the menu stays open, Esc closes it.
void RunMenu(Terminal& terminal, const std::string& title,
             const std::vector<std::string>& entries,
             const std::function<void(int)>& choose);

// A framed notice until any key.
void ShowNotice(Terminal& terminal, const std::string& title,
                const std::vector<std::string>& lines);

}  // namespace dentaro_try
