// The module in the stand-in host's service: started once, offered every
// key the way the host offers it (press, then release), and its settings
// menu; what it asks of the host amiss is told on the status line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "standin/editor/editor.h"
#include "standin/far170/host.h"
#include "standin/far170/loaded_module.h"
#include "try/keys.h"
#include "try/screen.h"
#include "try/status_line.h"

namespace dentaro_try {

class HostedModule {
 public:
  // Serves `editor` to `module`; both and `status` must outlive this.
  HostedModule(standin_far170::LoadedModule& module, standin::Editor& editor, StatusLine& status);

  // Loads the module's texts and starts it: its startup record, its menu
  // entries, the stored CopySpaces. Called once, before any key.
  void Start();
  // The terminal its dialogs and menu are drawn on, from now on; it must
  // outlive every call below.
  void Attach(Terminal& terminal) { terminal_ = &terminal; }

  // Offers the press of `key`; false when the module took it, so that the
  // editor leaves it. A press not taken keeps its release until
  // ReleasePending, which the editor calls once it has acted on the key.
  bool Offer(const Key& key);
  void ReleasePending();

  // F9: the module's settings menu, then the stored CopySpaces read again.
  void ConfigMenu();
  // The CopySpaces state as the module stored it; nothing when unreadable.
  const std::optional<bool>& CopySpaces() const { return copySpaces_; }
  // The module's help file, beside it.
  const std::string& HelpFile() const { return helpFile_; }

 private:
  // Tells on the status line what the module asked of the host that a real
  // host would take amiss, once each.
  void ReportHostProblems();

  standin_far170::LoadedModule& module_;
  standin_far170::Host host_;
  StatusLine& status_;
  Terminal* terminal_ = nullptr;
  std::string helpFile_;
  std::vector<std::string> configEntries_;
  std::optional<bool> copySpaces_;
  std::optional<Key> pendingRelease_;
  std::size_t problemsSeen_ = 0;
};

}  // namespace dentaro_try
