// bench-editor: the try-out editor's own editing keys in documents of 10^3
// to 10^6 lines, with the undo history on (as the editor keeps it, 64 MiB at
// most) and off. Each key is an undo step of its own, begun as the editor
// begins it. The figures should not grow with the document.
//
// Rows, each a pair of keys on the middle line: type (a byte typed, then
// BackSpace), enter (Enter, then BackSpace joining the line back), undo
// (Ctrl+Z, then Ctrl+R, of an Enter). Counters: history_bytes and steps,
// what the history holds at the end.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "standin/editor.h"

namespace {

constexpr std::size_t kHistoryBytes = 64 << 20;

// `count` lines of about 30 bytes, as source text has, the cursor on the
// middle line's lead (Enter starts from the line's start).
standin::Editor Document(int count, bool history) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "    line " + std::to_string(i) + " of the text\n";
  standin::Editor editor;
  editor.SetText(std::move(bytes));
  if (history) editor.KeepHistory(kHistoryBytes);
  editor.SetCursor(count / 2, 4);
  return editor;
}

void Report(benchmark::State& state, const standin::Editor& editor) {
  state.counters["history_bytes"] = static_cast<double>(editor.HistoryBytes());
  state.counters["steps"] = static_cast<double>(editor.UndoSteps());
  state.SetItemsProcessed(2 * state.iterations());  // keys
}

void Type(benchmark::State& state) {
  standin::Editor editor = Document(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    editor.BeginStep(standin::StepKind::Typing);
    editor.InsertByte('x');
    editor.BeginStep();
    editor.DeleteBackward();
  }
  Report(state, editor);
}

void EnterAndJoin(benchmark::State& state) {
  standin::Editor editor = Document(static_cast<int>(state.range(0)), state.range(1) != 0);
  editor.MoveToLineStart();
  for (auto _ : state) {
    editor.BeginStep();
    editor.SplitLine();
    editor.BeginStep();
    editor.DeleteBackward();
  }
  Report(state, editor);
}

void UndoAndRedo(benchmark::State& state) {
  standin::Editor editor = Document(static_cast<int>(state.range(0)), true);
  editor.BeginStep();
  editor.SplitLine();
  for (auto _ : state) {
    editor.Undo();
    editor.Redo();
  }
  Report(state, editor);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const int lines : {1000, 10000, 100000, 1000000}) {
    for (const int history : {1, 0}) {
      benchmark::RegisterBenchmark("type", Type)->Args({lines, history})->ArgNames({"lines", "history"});
      benchmark::RegisterBenchmark("enter", EnterAndJoin)->Args({lines, history})->ArgNames({"lines", "history"});
    }
    benchmark::RegisterBenchmark("undo", UndoAndRedo)->Args({lines, 1})->ArgNames({"lines", "history"});
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
