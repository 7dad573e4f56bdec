// bench-far3: one handled BackSpace of the interface-3 dentaro.dll, on the
// harness of bench-backspace (see bench/harness.h): documents of 10^3 to 10^6
// lines whose only shallower line is the first, at column 0 or indented, so
// the search examines every line above the cursor. The module, loaded by its
// name from the plugin folder this program lives in and called through
// ProcessEditorInputW, runs beside a floor: the same host calls through the
// same EditorControl service, made by the plainest loop there is. Both serve
// the interface-3 stand-in host with its call log off. Runs under 32-bit and
// 64-bit Wine.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/harness.h"
#include "standin/far3/host.h"
#include "standin/far3/loaded_module.h"

namespace {

using namespace far3;

using bench::kDeepLead;

struct Far3 {
  standin_far3::LoadedModule module;
  GlobalInfo global{};
  standin_far3::Editor editor;
  FARAPIEDITORCONTROL control = nullptr;
  int lines = 0;
  int indent = 0;
};

Far3* far3State = nullptr;

bool Prepare(int lines, int indent) {
  Far3& s = *far3State;
  std::vector<std::u16string> text = bench::DocumentLines<char16_t>(lines, indent);
  if (text.empty()) return false;
  s.editor = standin_far3::Editor::Of(std::move(text), lines - 1, kDeepLead);
  s.lines = lines;
  s.indent = indent;
  return true;
}

void Restore() {
  Far3& s = *far3State;
  s.editor.lines.back().text = bench::DeepLine<char16_t>();
  s.editor.cursorPosition = kDeepLead;
}

bool Outdented() {
  const Far3& s = *far3State;
  return s.editor.lines.back().text == bench::OutdentedLine<char16_t>(s.indent) &&
         s.editor.CursorColumn() == s.indent;
}

int ModuleBackSpace() {
  static const ProcessEditorInputInfo press = standin_far3::KeyEvent(8, true, VK_BACK);
  return static_cast<int>(far3State->module.ProcessEditorInputW(&press));
}

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

void Undo(FARAPIEDITORCONTROL control, EDITOR_UNDOREDO_COMMANDS command) {
  EditorUndoRedo undo{sizeof undo, command};
  control(CURRENT_EDITOR, ECTL_UNDOREDO, 0, &undo);
}

// The host calls of a handled BackSpace on the lead of a line, with nothing
// besides them: fixed buffers, no checks beyond the search's own.
int FloorBackSpace() {
  const FARAPIEDITORCONTROL control = far3State->control;
  EditorInfo info{};
  info.StructSize = sizeof info;
  control(CURRENT_EDITOR, ECTL_GETINFO, 0, &info);
  EditorGetString current{};
  current.StructSize = sizeof current;
  current.StringNumber = -1;
  control(CURRENT_EDITOR, ECTL_GETSTRING, 0, &current);
  std::intptr_t lead = 0;
  while (lead < current.StringLength && IsBlank(current.StringText[lead])) ++lead;
  char16_t text[64];
  const std::intptr_t textLength = current.StringLength - lead;
  std::memcpy(text, current.StringText + lead, textLength * sizeof(char16_t));
  char16_t end[8] = {};
  for (int i = 0; i < 7 && current.StringEOL[i] != u'\0'; ++i) end[i] = current.StringEOL[i];

  const char16_t* indentation = u"";
  std::intptr_t indentationLength = 0;
  std::intptr_t column = 0;
  for (std::intptr_t line = info.CurLine - 1; line >= 0; --line) {
    EditorGetString above{};
    above.StructSize = sizeof above;
    above.StringNumber = line;
    control(CURRENT_EDITOR, ECTL_GETSTRING, 0, &above);
    std::intptr_t aboveLead = 0;
    while (aboveLead < above.StringLength && IsBlank(above.StringText[aboveLead])) ++aboveLead;
    if (aboveLead == above.StringLength) continue;
    EditorConvertPos convert{sizeof convert, line, aboveLead, -1};
    control(CURRENT_EDITOR, ECTL_REALTOTAB, 0, &convert);
    if (convert.DestPos < info.CurTabPos) {
      indentation = above.StringText;
      indentationLength = aboveLead;
      column = convert.DestPos;
      break;
    }
  }

  char16_t newText[128];
  std::memcpy(newText, indentation, indentationLength * sizeof(char16_t));
  std::memcpy(newText + indentationLength, text, textLength * sizeof(char16_t));
  newText[indentationLength + textLength] = u'\0';
  Undo(control, EUR_BEGIN);
  EditorSetString set{sizeof set, -1, indentationLength + textLength, newText, end};
  control(CURRENT_EDITOR, ECTL_SETSTRING, 0, &set);
  EditorSetPosition position{sizeof position, -1, -1, column, -1, -1, -1};
  control(CURRENT_EDITOR, ECTL_SETPOSITION, 0, &position);
  Undo(control, EUR_END);
  control(CURRENT_EDITOR, ECTL_REDRAW, 0, nullptr);
  return 1;
}

}  // namespace

// Usage: bench-far3 [MAX_LINES]   (the line counts go up to MAX_LINES)
int main(int argc, char** argv) {
  const bench::Options options = bench::OptionsFrom(argc, argv);

  Far3 state;
  if (!state.module.IsLoaded()) {
    std::fprintf(stderr, "bench-far3: %s\n", state.module.Error().c_str());
    return 1;
  }
  state.global.StructSize = sizeof state.global;  // as the host fills it in
  state.module.GetGlobalInfoW(&state.global);
  standin_far3::Host host(state.editor, state.global.Guid);
  host.SetCallLogging(false);
  const PluginStartupInfo info = host.StartupInfo(state.module.Path());
  state.module.SetStartupInfoW(&info);
  state.control = info.EditorControl;
  far3State = &state;

  const std::string name = std::string("dentaro.dll, interface 3, ") +
                           (sizeof(void*) == 8 ? "x64, under 64-bit Wine"
                                               : "x86, under 32-bit Wine");
  return bench::Run({{name, Prepare, ModuleBackSpace, FloorBackSpace, Outdented, Restore,
                      "dentaro.dll"}},
                    options);
}
