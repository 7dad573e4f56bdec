// bench-editor: the try-out editor's own editing keys in documents of 10^3
// to 10^6 lines, with the undo history on (as the editor keeps it, 64 MiB at
// most) and off. Each key is an undo step of its own, begun as the editor
// begins it. The figures should not grow with the document.
//
// Rows, each timing pairs of keys on the middle line: type (a byte typed,
// then BackSpace), enter (Enter at the line's start, then BackSpace joining
// the line back), undo (Ctrl+Z, then Ctrl+R, of an Enter). Each figure is
// the fastest of several rounds, in nanoseconds a key, with what the
// history holds at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "standin/editor/editor.h"

namespace {

constexpr std::size_t kHistoryBytes = 64 << 20;
constexpr int kPairs = 100000;
constexpr int kRounds = 5;

// `count` lines of about 30 bytes, as source text has, the cursor at the
// middle line's start.
void Fill(standin::Editor& editor, int count, bool history) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "    line " + std::to_string(i) + " of the text\n";
  editor.SetText(std::move(bytes));
  if (history) editor.KeepHistory(kHistoryBytes);
  editor.SetCursor(count / 2, 0);
}

// The fastest round of `pairs` calls of `pair`, in nanoseconds a key.
double NanosecondsPerKey(const std::function<void()>& pair) {
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPairs; ++i) pair();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / (2.0 * kPairs));
  }
  return best;
}

void Row(const char* name, int lines, bool history, const std::function<void(standin::Editor&)>& pair,
         const std::function<void(standin::Editor&)>& setUp = nullptr) {
  standin::Editor editor;
  Fill(editor, lines, history);
  if (setUp) setUp(editor);
  const double nanoseconds = NanosecondsPerKey([&] { pair(editor); });
  std::printf("%-6s %9d %8s %12.0f %14zu %10zu\n", name, lines, history ? "on" : "off", nanoseconds,
              editor.HistoryBytes(), editor.UndoSteps());
}

}  // namespace

int main() {
  std::printf("%-6s %9s %8s %12s %14s %10s\n", "keys", "lines", "history", "ns/key", "history bytes",
              "steps");
  for (const int lines : {1000, 10000, 100000, 1000000}) {
    for (const bool history : {true, false}) {
      Row("type", lines, history, [](standin::Editor& e) {
        e.BeginStep(standin::StepKind::Typing);
        e.InsertByte('x');
        e.BeginStep();
        e.DeleteBackward();
      });
      Row("enter", lines, history, [](standin::Editor& e) {
        e.BeginStep();
        e.SplitLine();
        e.BeginStep();
        e.DeleteBackward();
      });
    }
    Row("undo", lines, true, [](standin::Editor& e) {
      e.Undo();
      e.Redo();
    }, [](standin::Editor& e) {
      e.BeginStep();
      e.SplitLine();
    });
  }
  return 0;
}
