// bench-editor: the try-out editor's own editing keys in documents of 10^3
// to 10^6 lines, with the undo history on (as the editor keeps it, 64 MiB at
// most) and off, and on one line of 10 MiB. Each key is an undo step of its
// own, begun as the editor begins it. The figures should not grow with the
// document, nor with the line.
//
// Rows, each timing pairs of keys on the middle line (on the long line: at
// its start, or in its middle): type (a byte typed, then BackSpace), enter
// (Enter, then BackSpace joining the line back), undo (Ctrl+Z, then Ctrl+R,
// of an Enter). Each figure is the fastest of several rounds, in
// nanoseconds a key, with what the history holds at the end. Last, 1000
// Enters at the long line's start and 1000 joins back: the history's size,
// and whether every one of the 2000 steps is undone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "standin/editor/editor.h"

namespace {

constexpr std::size_t kHistoryBytes = 64 << 20;
constexpr int kPairs = 100000;
constexpr int kLongPairs = 1000;  // a key may move the long line's bytes
constexpr int kRounds = 5;
constexpr std::size_t kLongLine = 10 << 20;

// `count` lines of about 30 bytes, as source text has, the cursor at the
// middle line's start.
void Fill(standin::Editor& editor, int count, bool history) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "    line " + std::to_string(i) + " of the text\n";
  editor.SetText(std::move(bytes));
  if (history) editor.KeepHistory(kHistoryBytes);
  editor.SetCursor(count / 2, 0);
}

// One line of kLongLine bytes, as source text has them, the cursor at
// `position`.
void FillLong(standin::Editor& editor, bool history, int position) {
  std::string bytes;
  bytes.reserve(kLongLine + 32);
  for (int i = 0; bytes.size() < kLongLine; ++i) bytes += "    word " + std::to_string(i) + " of it";
  bytes.resize(kLongLine);
  editor.SetText(std::move(bytes));
  if (history) editor.KeepHistory(kHistoryBytes);
  editor.SetCursor(0, position);
}

// The fastest round of `pairs` calls of `pair`, in nanoseconds a key.
double NanosecondsPerKey(const std::function<void()>& pair, int pairs) {
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs; ++i) pair();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / (2.0 * pairs));
  }
  return best;
}

void Report(const char* name, const char* where, bool history, double nanoseconds,
            const standin::Editor& editor) {
  std::printf("%-6s %11s %8s %12.0f %14zu %10zu\n", name, where, history ? "on" : "off", nanoseconds,
              editor.HistoryBytes(), editor.UndoSteps());
}

void Row(const char* name, int lines, bool history, const std::function<void(standin::Editor&)>& pair,
         const std::function<void(standin::Editor&)>& setUp = nullptr) {
  standin::Editor editor;
  Fill(editor, lines, history);
  if (setUp) setUp(editor);
  const double nanoseconds = NanosecondsPerKey([&] { pair(editor); }, kPairs);
  Report(name, std::to_string(lines).c_str(), history, nanoseconds, editor);
}

// A row on the long line, the cursor at its start or its middle.
void LongRow(const char* name, bool middle, bool history,
             const std::function<void(standin::Editor&)>& pair) {
  standin::Editor editor;
  FillLong(editor, history, middle ? kLongLine / 2 : 0);
  const double nanoseconds = NanosecondsPerKey([&] { pair(editor); }, kLongPairs);
  Report(name, middle ? "10MiB mid" : "10MiB start", history, nanoseconds, editor);
}

void TypePair(standin::Editor& e) {
  e.BeginStep(standin::StepKind::Typing);
  e.InsertByte('x');
  e.BeginStep();
  e.DeleteBackward();
}

void EnterPair(standin::Editor& e) {
  e.BeginStep();
  e.SplitLine();
  e.BeginStep();
  e.DeleteBackward();
}

// 1000 Enters at the long line's start, 1000 joins back, and every step
// undone.
void Joins() {
  standin::Editor editor;
  FillLong(editor, true, 0);
  const std::string before = editor.Text();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) {
    editor.BeginStep();
    editor.SplitLine();
  }
  for (int i = 0; i < 1000; ++i) {
    editor.BeginStep();
    editor.DeleteBackward();
  }
  editor.BeginStep();
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  const std::size_t bytes = editor.HistoryBytes(), steps = editor.UndoSteps();
  int undone = 0;
  while (editor.Undo()) ++undone;
  std::printf("\n1000 Enters and 1000 joins at the start of the 10 MiB line: %.0f ns a key,\n"
              "history %zu bytes in %zu steps; %d steps undone, the text %s\n",
              took.count() / 2000, bytes, steps, undone,
              editor.Text() == before ? "as it was" : "NOT as it was");
}

}  // namespace

int main() {
  std::printf("%-6s %11s %8s %12s %14s %10s\n", "keys", "lines", "history", "ns/key", "history bytes",
              "steps");
  for (const int lines : {1000, 10000, 100000, 1000000}) {
    for (const bool history : {true, false}) {
      Row("type", lines, history, TypePair);
      Row("enter", lines, history, EnterPair);
    }
    Row("undo", lines, true, [](standin::Editor& e) {
      e.Undo();
      e.Redo();
    }, [](standin::Editor& e) {
      e.BeginStep();
      e.SplitLine();
    });
  }
  for (const bool middle : {false, true}) {
    for (const bool history : {true, false}) {
      LongRow("type", middle, history, TypePair);
      LongRow("enter", middle, history, EnterPair);
    }
  }
  Joins();
  return 0;
}
