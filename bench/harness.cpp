/*
 * Times a subject's module against its floor on documents of several sizes and indents, and prints
 * a table row for each. Run prepares a document, sizes the batches from one probe event, then
 * alternates module and floor batches and reduces the rounds to medians and extremes. RunBatch
 * times and counts the events and relies on the subject's restore, so that each event meets the
 * same text. A document that cannot be prepared or a row marked unhandled turns the exit status to
 * 1, but the remaining rows still run.
 */
#include "bench/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace bench {
namespace {

// Now, in nanoseconds, from the system's monotonic counter.
double Now() {
#ifdef _WIN32
  // The counter's frequency is fixed while the system runs, so it is asked for once; 10 MHz, for
  // example, gives 100 ns a tick.
  static const double nanosecondsPerTick = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1e9 / static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER ticks;
  QueryPerformanceCounter(&ticks);
  return static_cast<double>(ticks.QuadPart) * nanosecondsPerTick;
#else
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e9 + now.tv_nsec;
#endif
}

struct Batch {
  double nanoseconds = 0;  // the events' own time, each timed alone
  long long allocations = 0;
  bool handled = true;
};

// `events` BackSpaces through `backSpace`, each timed alone, the document
// restored between them outside the timing.
Batch RunBatch(const Subject& subject, const std::function<int()>& backSpace,
               int events) {
  Batch batch;
  const long long allocationsBefore = Allocations();
  for (int i = 0; i < events; ++i) {
    // Counting goes on before the first clock reading and off after the second, which keeps the
    // switching out of the time and the check and restore out of the count.
    SetCounting(true);
    const double start = Now();
    const int result = backSpace();
    const double end = Now();
    SetCounting(false);
    batch.nanoseconds += end - start;
    // Checked before restore, which puts the deep line back and would hide the result.
    if (result != 1 || !subject.outdented()) batch.handled = false;
    subject.restore();
  }
  batch.allocations = Allocations() - allocationsBefore;
  return batch;
}

// Takes a copy, so sorting leaves the caller's rounds in order. The list must not be empty; 2, 4,
// 6, 10 gives 5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

Options OptionsFrom(int argc, char** argv) {
  Options options;
  if (argc > 1) {
    const int maxLines = std::atoi(argv[1]);
    std::erase_if(options.lineCounts, [&](int lines) { return lines > maxLines; });
  }
  return options;
}

int Run(const std::vector<Subject>& subjects, const Options& options) {
  int failures = 0;
  for (const Subject& subject : subjects) {
    std::printf("\n%s\n", subject.name.c_str());
    if (!WatchAllocations(subject.moduleFile))
      std::printf("  (allocations of %s cannot be counted)\n", subject.moduleFile.c_str());
    std::printf("  %9s %6s %14s %14s %9s %9s %11s %8s\n", "lines", "indent",
                "module ns/ev", "floor ns/ev", "ratio", "min", "max", "allocs");
    for (const int lines : options.lineCounts) {
      for (const int indent : options.indents) {
        if (!subject.prepare(lines, indent)) {
          std::printf("  %9d %6d  no such document\n", lines, indent);
          ++failures;
          continue;
        }
        // One event of each to warm up and to size the batches (about 50
        // ms of events each).
        const Batch probe = RunBatch(subject, subject.module, 1);
        RunBatch(subject, subject.floor, 1);
        // 5e7 ns is the 50 ms: a probe of 20000 ns gives 2500 events, one of 1000 ns is cut from
        // 50000 to 10000. The floor of 1.0 avoids dividing by zero when the clock did not advance.
        const int events =
            std::clamp(static_cast<int>(5e7 / std::max(probe.nanoseconds, 1.0)), 1, 10000);

        std::vector<double> moduleTimes, floorTimes, ratios;
        long long moduleAllocations = 0, floorAllocations = 0;
        bool handled = probe.handled;
        for (int round = 0; round < options.rounds; ++round) {
          // Alternately first, so that neither always meets a warmer machine.
          Batch module, floor;
          if (round % 2 == 0) {
            module = RunBatch(subject, subject.module, events);
            floor = RunBatch(subject, subject.floor, events);
          } else {
            floor = RunBatch(subject, subject.floor, events);
            module = RunBatch(subject, subject.module, events);
          }
          handled = handled && module.handled && floor.handled;
          moduleTimes.push_back(module.nanoseconds / events);
          floorTimes.push_back(floor.nanoseconds / events);
          // Both batches hold the same number of events, so their totals divide directly. The
          // median of these ratios can differ from the ratio of the two medians printed beside it.
          ratios.push_back(module.nanoseconds / floor.nanoseconds);
          moduleAllocations += module.allocations;
          floorAllocations += floor.allocations;
        }
        // The probe's allocations are not in the sums, so only the rounds' events count here.
        const double totalEvents = static_cast<double>(events) * options.rounds;
        std::printf("  %9d %6d %14.0f %14.0f %9.3f %9.3f %11.3f %8.2f%s\n", lines, indent,
                    Median(moduleTimes), Median(floorTimes), Median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()),
                    (moduleAllocations - floorAllocations) / totalEvents,
                    handled ? "" : "  NOT HANDLED");
        std::fflush(stdout);
        if (!handled) ++failures;
      }
    }
  }
  std::printf("\nratio: the median over %d rounds of module time / floor time, each\n"
              "round both measured in turn; min and max: the extremes of the rounds.\n"
              "allocs: the module's allocations per event, the floor's taken off.\n",
              options.rounds);
  return failures == 0 ? 0 : 1;
}

}  // namespace bench
