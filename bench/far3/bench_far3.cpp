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

#include "bench/floor.h"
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

// The interface-3 host's calls for the shared floor (bench/floor.h): every
// record with its StructSize, the change in one undo group, the line set
// with the end it had.
struct Far3Calls {
  using Unit = char16_t;
  FARAPIEDITORCONTROL control;

  std::intptr_t Control(EDITOR_CONTROL_COMMANDS command, void* record) {
    return control(CURRENT_EDITOR, command, 0, record);
  }
  bench::Cursor Info() {
    EditorInfo info{};
    info.StructSize = sizeof info;
    Control(ECTL_GETINFO, &info);
    return {info.CurLine, info.CurTabPos};
  }
  bench::Line<char16_t> Read(std::intptr_t number) {
    EditorGetString get{};
    get.StructSize = sizeof get;
    get.StringNumber = number;
    Control(ECTL_GETSTRING, &get);
    return {get.StringText, get.StringLength, get.StringEOL};
  }
  std::intptr_t Column(std::intptr_t line, std::intptr_t position) {
    EditorConvertPos convert{sizeof convert, line, position, -1};
    Control(ECTL_REALTOTAB, &convert);
    return convert.DestPos;
  }
  void MarkUndo(bool begin) {
    EditorUndoRedo undo{sizeof undo, begin ? EUR_BEGIN : EUR_END};
    Control(ECTL_UNDOREDO, &undo);
  }
  void Set(const char16_t* text, std::intptr_t length, const char16_t* end) {
    EditorSetString set{sizeof set, -1, length, text, end};
    Control(ECTL_SETSTRING, &set);
  }
  void MoveTo(std::intptr_t column) {
    EditorSetPosition position{sizeof position, -1, -1, column, -1, -1, -1};
    Control(ECTL_SETPOSITION, &position);
  }
  void Redraw() { Control(ECTL_REDRAW, nullptr); }
};

int FloorBackSpace() {
  Far3Calls calls{far3State->control};
  return bench::FloorBackSpace(calls);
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
