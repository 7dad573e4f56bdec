// A small benchmark harness that builds for Linux and, with mingw, for
// Windows (run under Wine), so that the shipped DLL is measured the same way
// as its Linux twin: each module's BackSpace beside its floor, the two
// measured alternately in the same run, event by event.
//
// To measure another module, make a Subject for it and add it to the list
// that main() hands to Run.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// One module and its floor, over documents the subject makes itself.
struct Subject {
  std::string name;
  // Makes a document of `lines` lines whose first line, the only one
  // shallower than the cursor's, begins at column `indent`; every other
  // line is deeper, and the cursor stands on the last line's lead, so the
  // search examines every line above it. False if that cannot be done.
  std::function<bool(int lines, int indent)> prepare;
  // One BackSpace press through the module's export; its result.
  std::function<int()> module;
  // The same host calls through the same service pointer, made by the
  // plainest loop there is; its result.
  std::function<int()> floor;
  // True when the last BackSpace outdented the line as the rule says.
  std::function<bool()> outdented;
  // Undoes a handled BackSpace, so that every event does the same work.
  std::function<void()> restore;
  // Names the file of the module whose allocations are to be counted.
  std::string moduleFile;
};

// ---- The document ---------------------------------------------------------
// What every subject's prepare, restore and outdented serve and check, in
// the units of its host's lines (char, char16_t, wchar_t).

// The cursor's position and column: the lead of every line but the first.
inline constexpr int kDeepLead = 8;

// The cursor's line, "        y": deeper than the first line.
template <class Char>
std::basic_string<Char> DeepLine() {
  return std::basic_string<Char>(kDeepLead, Char(' ')) + Char('y');
}

// `lines` lines: the first `indent` spaces and "x", every other a deep line.
// Empty when `indent` would not be shallower than the deep lines.
template <class Char>
std::vector<std::basic_string<Char>> DocumentLines(int lines, int indent) {
  if (indent >= kDeepLead) return {};
  std::vector<std::basic_string<Char>> text{std::basic_string<Char>(indent, Char(' ')) +
                                            Char('x')};
  text.resize(lines, DeepLine<Char>());
  return text;
}

// The cursor's line after the outdent: the first line's indentation, "y".
template <class Char>
std::basic_string<Char> OutdentedLine(int indent) {
  return std::basic_string<Char>(indent, Char(' ')) + Char('y');
}

struct Options {
  std::vector<int> lineCounts{1000, 10000, 100000, 1000000};
  std::vector<int> indents{0, 4};
  int rounds = 21;
};

// The options of a benchmark's command line, `PROGRAM [MAX_LINES]`: the line
// counts go up to MAX_LINES.
Options OptionsFrom(int argc, char** argv);

// Measures every subject at every line count and indent, prints one table
// per subject to stdout; 0 when every BackSpace was handled as expected.
int Run(const std::vector<Subject>& subjects, const Options& options);

// ---- Counting allocations -------------------------------------------------
// The heap allocations (malloc, calloc, realloc) made while Counting is on.
// On Linux the program takes over those functions, so every allocation of
// the process counts, the host's included: Run takes the floor's count off.
// On Windows the counted functions are put into the named DLL's import
// table, so only that DLL's own calls count.

// Starts watching the module `fileName` (already loaded); false if its
// imports could not be patched.
bool WatchAllocations(const std::string& fileName);
void SetCounting(bool on);
long long Allocations();

}  // namespace bench
