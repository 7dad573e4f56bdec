// The shared table's 8-bit texts in the wider units of a Unicode host (each
// byte one unit), and the call log of a handled BackSpace in such a host, for
// the test programs of the wide host generations.
#pragma once

#include <string>
#include <vector>

namespace wide_text {

template <class Text>
Text Widen(const std::string& bytes) {
  Text units;
  for (unsigned char byte : bytes) units += static_cast<typename Text::value_type>(byte);
  return units;
}

template <class Text>
std::vector<Text> Widen(const std::vector<std::string>& lines) {
  std::vector<Text> wide;
  for (const std::string& line : lines) wide.push_back(Widen<Text>(line));
  return wide;
}

// Each unit's low byte: only for texts widened from bytes.
template <class Text>
std::string Narrow(const Text& units) {
  std::string bytes;
  for (auto unit : units) bytes += static_cast<char>(unit);
  return bytes;
}

// The lines as a failure shows them, each escaped by `escape`.
template <class Text, class Escape>
std::string Show(const std::vector<Text>& lines, Escape escape) {
  std::string shown;
  for (const Text& line : lines) shown += "  \"" + escape(line) + "\"\n";
  return shown;
}

// The editor commands of a handled BackSpace around the search's: the line
// set and the cursor move as one undo step, the line keeping its own end
// (none for the last line), then the redraw.
template <class Text, class Escape>
std::vector<std::string> Handled(std::vector<std::string> search, bool setsLine,
                                 const Text& newLine, const Text& end, int column,
                                 Escape escape) {
  std::vector<std::string> calls{"GETINFO", "GETSTRING -1"};
  calls.insert(calls.end(), search.begin(), search.end());
  const std::string move = "SETPOSITION " + std::to_string(column);
  if (setsLine) {
    calls.insert(calls.end(),
                 {"UNDO BEGIN",
                  "SETSTRING -1 \"" + escape(newLine) + "\" end \"" + escape(end) + "\"",
                  move, "UNDO END"});
  } else {
    calls.push_back(move);
  }
  calls.push_back("REDRAW");
  return calls;
}

}  // namespace wide_text
