// bench-far2l: one handled BackSpace of the far2l module
// (dentaro.far-plug-wide), on the harness of bench-backspace (see
// bench/harness.h): documents of 10^3 to 10^6 lines whose only shallower
// line is the first, at column 0 or indented, so the search examines every
// line above the cursor. The module, loaded by its name from the plugin
// folder this program lives in and called through ProcessEditorInputW, runs
// beside a floor: the same host calls through the same EditorControl
// service, made by the plainest loop there is. Both serve the far2l stand-in
// host (its shared buffer for ASCII lines included) with its call log off.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/floor.h"
#include "bench/harness.h"
#include "standin/far2l/host.h"
#include "standin/far2l/loaded_module.h"

namespace {

using namespace far2l;

using bench::kDeepLead;

struct Far2l {
  standin_far2l::LoadedModule module;
  standin_far2l::Editor editor;
  FARAPIEDITORCONTROL control = nullptr;
  int indent = 0;
};

Far2l* state = nullptr;

bool Prepare(int lines, int indent) {
  Far2l& s = *state;
  std::vector<std::wstring> text = bench::DocumentLines<wchar_t>(lines, indent);
  if (text.empty()) return false;
  s.editor = standin_far2l::Editor::Of(std::move(text), lines - 1, kDeepLead);
  s.indent = indent;
  return true;
}

void Restore() {
  Far2l& s = *state;
  s.editor.lines.back().text = bench::DeepLine<wchar_t>();
  s.editor.cursorPosition = kDeepLead;
}

bool Outdented() {
  const Far2l& s = *state;
  return s.editor.lines.back().text == bench::OutdentedLine<wchar_t>(s.indent) &&
         s.editor.CursorColumn() == s.indent;
}

int ModuleBackSpace() {
  static const INPUT_RECORD press = standin_far2l::KeyEvent(VK_BACK, true);
  return state->module.ProcessEditorInputW(&press);
}

// far2l's calls for the shared floor (bench/floor.h): the change in one
// undo group, the line set with the end it had.
using Far2lCalls =
    bench::RecordCalls<wchar_t, FARAPIEDITORCONTROL,
                       bench::Commands{ECTL_GETINFO, ECTL_GETSTRING, ECTL_REALTOTAB, ECTL_SETSTRING,
                                       ECTL_SETPOSITION, ECTL_REDRAW, ECTL_UNDOREDO},
                       EditorInfo, EditorGetString, EditorConvertPos, EditorSetString,
                       EditorSetPosition, EditorUndoRedo, false>;
static_assert(EUR_BEGIN == 0 && EUR_END == 1);

int FloorBackSpace() {
  Far2lCalls calls{state->control};
  return bench::FloorBackSpace(calls);
}

}  // namespace

// Usage: bench-far2l [MAX_LINES]   (the line counts go up to MAX_LINES)
int main(int argc, char** argv) {
  const bench::Options options = bench::OptionsFrom(argc, argv);

  Far2l far2l;
  if (!far2l.module.IsLoaded()) {
    std::fprintf(stderr, "bench-far2l: %s\n", far2l.module.Error().c_str());
    return 1;
  }
  standin_far2l::Host host(far2l.editor);
  host.SetCallLogging(false);
  const PluginStartupInfo info = host.StartupInfo();
  far2l.module.SetStartupInfoW(&info);
  far2l.control = info.EditorControl;
  state = &far2l;

  return bench::Run({{"dentaro.far-plug-wide, far2l's wide interface, natively", Prepare,
                      ModuleBackSpace, FloorBackSpace, Outdented, Restore,
                      "dentaro.far-plug-wide"}},
                    options);
}
