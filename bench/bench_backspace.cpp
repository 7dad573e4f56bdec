// bench-backspace: one handled BackSpace in documents of 10^3 to 10^6 lines
// whose only shallower line is the first, so the search examines every line
// above the cursor. The module, loaded by its name and called through its
// export, runs beside a floor: the same host calls through the same
// EditorControl service, made by the plainest loop there is. Both serve the
// same stand-in host with its call log off.
//
// Counters of a module row: per_line, its time per examined line; ratio, its
// time over the floor's for the same document; allocs, the allocations it
// makes per event beyond the host's own (which the floor row reports as
// host_allocs). Allocations are counted by taking over malloc, calloc and
// realloc in this program, which the loaded module then calls too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "standin/editor.h"
#include "standin/host.h"
#include "standin/loaded_module.h"

// ---- Counting allocations ---------------------------------------------------

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

namespace {
bool counting = false;
long long allocations = 0;
}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (counting) ++allocations;
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
  if (counting) ++allocations;
  return __libc_realloc(block, size);
}

namespace {

// ---- The document -----------------------------------------------------------

const std::string kDeepLine = "    y";

standin::Editor* editor = nullptr;
standin::LoadedModule* module = nullptr;
FARAPIEDITORCONTROL control = nullptr;
int documentLines = 0;

// Line 0 "x", every other line "    y", the cursor on the last line's "y".
void UseDocument(int lineCount) {
  if (documentLines == lineCount) return;
  std::vector<std::string> lines{"x"};
  lines.resize(lineCount, kDeepLine);
  *editor = standin::Editor(std::move(lines), 8);
  documentLines = lineCount;
  editor->SetCursor(lineCount - 1, 4);
}

// Undoes a handled BackSpace, so that every event does the same work.
void Restore() {
  editor->SetLine(documentLines - 1, kDeepLine);
  editor->SetCursor(documentLines - 1, 4);
}

bool Outdented() {
  return editor->Line(documentLines - 1) == "y" && editor->CursorColumn() == 0;
}

// ---- The floor ----------------------------------------------------------------

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

// The host calls of a handled BackSpace on the lead of a line, with nothing
// besides them: fixed buffers, no checks beyond the search's own.
int FloorBackSpace() {
  EditorInfo info{};
  control(ECTL_GETINFO, &info);
  EditorGetString current{};
  current.StringNumber = -1;
  control(ECTL_GETSTRING, &current);
  int lead = 0;
  while (lead < current.StringLength && IsBlank(current.StringText[lead])) ++lead;
  char text[64];
  const int textLength = current.StringLength - lead;
  std::memcpy(text, current.StringText + lead, textLength);

  const char* indentation = "";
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
      indentation = above.StringText;
      indentationLength = aboveLead;
      column = convert.DestPos;
      break;
    }
  }

  char newText[128];
  std::memcpy(newText, indentation, indentationLength);
  std::memcpy(newText + indentationLength, text, textLength);
  newText[indentationLength + textLength] = '\0';
  EditorSetString set{-1, newText, nullptr, indentationLength + textLength};
  control(ECTL_SETSTRING, &set);
  EditorSetPosition position{-1, -1, column, -1, -1, -1};
  control(ECTL_SETPOSITION, &position);
  control(ECTL_REDRAW, nullptr);
  return 1;
}

int ModuleBackSpace() {
  static const INPUT_RECORD press = standin::KeyEvent(8, true, 0x08);
  return module->ProcessEditorInput(&press);
}

// ---- The measurement ------------------------------------------------------------

struct Measured {
  double nanoseconds;  // per event
  double allocations;  // per event
};
std::map<int, Measured> floors;  // by document size

Measured Run(benchmark::State& state, int (*backSpace)()) {
  UseDocument(static_cast<int>(state.range(0)));
  if (backSpace() != 1 || !Outdented()) {
    state.SkipWithError("the BackSpace was not handled as an outdent");
    return {};
  }
  Restore();
  allocations = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    counting = true;
    const int result = backSpace();
    counting = false;
    benchmark::DoNotOptimize(result);
    Restore();
  }
  const std::chrono::duration<double, std::nano> elapsed =
      std::chrono::steady_clock::now() - start;
  const double events = static_cast<double>(state.iterations());
  return {elapsed.count() / events, static_cast<double>(allocations) / events};
}

void Floor(benchmark::State& state) {
  const Measured floor = Run(state, FloorBackSpace);
  floors[static_cast<int>(state.range(0))] = floor;
  state.counters["host_allocs"] = floor.allocations;
}

void Module(benchmark::State& state) {
  const Measured measured = Run(state, ModuleBackSpace);
  const double examined = static_cast<double>(state.range(0) - 1);
  state.counters["per_line"] = benchmark::Counter(
      examined, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const auto floor = floors.find(static_cast<int>(state.range(0)));
  if (floor == floors.end()) return;  // the floor was filtered out
  state.counters["ratio"] = measured.nanoseconds / floor->second.nanoseconds;
  state.counters["allocs"] = measured.allocations - floor->second.allocations;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  standin::LoadedModule loaded;
  if (!loaded.IsLoaded()) {
    std::fprintf(stderr, "bench-backspace: %s\n", loaded.Error().c_str());
    return 1;
  }
  standin::Editor document;
  standin::Host host(document);
  host.SetCallLogging(false);
  // No RootKey: the module then has no settings key and never touches the
  // registry.
  const PluginStartupInfo info = host.StartupInfo(nullptr, loaded.Path());
  loaded.SetStartupInfo(&info);
  editor = &document;
  module = &loaded;
  control = info.EditorControl;

  // Each size's floor first: the module's row compares with it.
  for (const int lines : {1000, 10000, 100000, 1000000}) {
    benchmark::RegisterBenchmark("floor", Floor)->Arg(lines)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("module", Module)->Arg(lines)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
