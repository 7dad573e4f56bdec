// bench-backspace: one handled BackSpace in documents of 10^3 to 10^6 lines
// whose only shallower line is the first, so the search examines every line
// above the cursor; the first line begins at column 0 or is indented. The
// module, loaded by its name and called through its export, runs beside a
// floor: the same host calls through the same EditorControl service, made by
// the plainest loop there is. Both serve the same stand-in host with its call
// log off. Built for Linux (libdentaro.so) and for Windows (dentaro.dll, run
// under Wine); see harness.h for how it measures.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/floor.h"
#include "bench/harness.h"
#include "standin/editor/editor.h"
#include "standin/far170/host.h"
#include "standin/far170/loaded_module.h"

namespace {

// ---- Interface 1.70: the module and its floor ---------------------------

using bench::kDeepLead;

struct Far170 {
  standin::Editor editor;
  standin_far170::Host host{editor};
  standin_far170::LoadedModule module;
  FARAPIEDITORCONTROL control = nullptr;
  int lines = 0;
  int indent = 0;
};

Far170* far170 = nullptr;

bool Prepare(int lines, int indent) {
  Far170& s = *far170;
  std::vector<std::string> text = bench::DocumentLines<char>(lines, indent);
  if (text.empty()) return false;
  s.editor = standin::Editor(std::move(text), 8);
  s.editor.SetCursor(lines - 1, kDeepLead);
  s.lines = lines;
  s.indent = indent;
  return true;
}

void Restore() {
  Far170& s = *far170;
  s.editor.SetLine(s.lines - 1, bench::DeepLine<char>());
  s.editor.SetCursor(s.lines - 1, kDeepLead);
}

bool Outdented() {
  const Far170& s = *far170;
  return s.editor.Line(s.lines - 1) == bench::OutdentedLine<char>(s.indent) &&
         s.editor.CursorColumn() == s.indent;
}

int ModuleBackSpace() {
  static const INPUT_RECORD press = standin_far170::KeyEvent(8, true, 0x08);
  return far170->module.ProcessEditorInput(&press);
}

// The 1.70 host's calls for the shared floor (bench/floor.h): no undo
// groups, and a line set with no end of its own.
using Far170Calls =
    bench::RecordCalls<char, FARAPIEDITORCONTROL,
                       bench::Commands{ECTL_GETINFO, ECTL_GETSTRING, ECTL_REALTOTAB, ECTL_SETSTRING,
                                       ECTL_SETPOSITION, ECTL_REDRAW, 0},
                       EditorInfo, EditorGetString, EditorConvertPos, EditorSetString,
                       EditorSetPosition, void, true>;

int FloorBackSpace() {
  Far170Calls calls{far170->control};
  return bench::FloorBackSpace(calls);
}

bench::Subject Far170Subject() {
#ifdef _WIN32
  const char* name = "dentaro.dll, interface 1.70, under Wine";
#else
  const char* name = "libdentaro.so, interface 1.70, native";
#endif
  return {name, Prepare, ModuleBackSpace, FloorBackSpace, Outdented, Restore,
          standin_far170::kModuleFileName};
}

}  // namespace

// Usage: bench-backspace [MAX_LINES]   (the line counts go up to MAX_LINES)
int main(int argc, char** argv) {
  const bench::Options options = bench::OptionsFrom(argc, argv);

  Far170 state;
  if (!state.module.IsLoaded()) {
    std::fprintf(stderr, "bench-backspace: %s\n", state.module.Error().c_str());
    return 1;
  }
  state.host.SetCallLogging(false);
  // No RootKey: the module then has no settings key and never touches the
  // registry.
  const PluginStartupInfo info = state.host.StartupInfo(nullptr, state.module.Path());
  state.module.SetStartupInfo(&info);
  state.control = info.EditorControl;
  far170 = &state;

  return bench::Run({Far170Subject()}, options);
}
