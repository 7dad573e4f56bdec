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
         s.editor.CursorCell() == s.indent;
}

int ModuleBackSpace() {
  static const INPUT_RECORD press = standin_far2l::KeyEvent(VK_BACK, true);
  return state->module.ProcessEditorInputW(&press);
}

bool IsBlank(wchar_t unit) { return unit == L' ' || unit == L'\t'; }

void Undo(FARAPIEDITORCONTROL control, int command) {
  EditorUndoRedo undo{command, {0, 0, 0}};
  control(ECTL_UNDOREDO, &undo);
}

// The host calls of a handled BackSpace on the lead of a line, with nothing
// besides them: fixed buffers, no checks beyond the search's own. The
// cursor line and its end are copied first, as far2l's shared buffer needs.
int FloorBackSpace() {
  const FARAPIEDITORCONTROL control = state->control;
  EditorInfo info{};
  control(ECTL_GETINFO, &info);
  EditorGetString current{};
  current.StringNumber = -1;
  control(ECTL_GETSTRING, &current);
  int lead = 0;
  while (lead < current.StringLength && IsBlank(current.StringText[lead])) ++lead;
  wchar_t text[64];
  const int textLength = current.StringLength - lead;
  std::memcpy(text, current.StringText + lead, textLength * sizeof(wchar_t));
  wchar_t end[8];
  std::wcsncpy(end, current.StringEOL, 7);
  end[7] = L'\0';

  wchar_t indentation[64];
  int indentationLength = 0;
  int column = 0;
  for (int line = info.CurLine - 1; line >= 0; --line) {
    EditorGetString above{};
    above.StringNumber = line;
    control(ECTL_GETSTRING, &above);
    int aboveLead = 0;
    while (aboveLead < above.StringLength && IsBlank(above.StringText[aboveLead])) ++aboveLead;
    if (aboveLead == above.StringLength) continue;
    EditorConvertPos convert{line, aboveLead, -1};
    control(ECTL_REALTOTAB, &convert);
    if (convert.DestPos < info.CurTabPos) {
      std::memcpy(indentation, above.StringText, aboveLead * sizeof(wchar_t));
      indentationLength = aboveLead;
      column = convert.DestPos;
      break;
    }
  }

  wchar_t newText[128];
  std::memcpy(newText, indentation, indentationLength * sizeof(wchar_t));
  std::memcpy(newText + indentationLength, text, textLength * sizeof(wchar_t));
  newText[indentationLength + textLength] = L'\0';
  Undo(control, EUR_BEGIN);
  EditorSetString set{-1, newText, end, indentationLength + textLength};
  control(ECTL_SETSTRING, &set);
  EditorSetPosition position{-1, -1, column, -1, -1, -1};
  control(ECTL_SETPOSITION, &position);
  Undo(control, EUR_END);
  control(ECTL_REDRAW, nullptr);
  return 1;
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
