// What a stand-in host's Message service was handed, kept for the tests:
// every host's service takes the same things, in its own text units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

template <class Text>
struct MessageCall {
  std::uint64_t flags;
  Text helpTopic;           // "<null>" for a null topic
  std::vector<Text> items;  // the title, the lines, then the buttons; "<null>" for null
  long long buttons;        // how many of the last items are buttons
};

// A copy of what the service was handed; a negative count copies nothing.
template <class Text, class Char>
MessageCall<Text> CopyMessage(std::uint64_t flags, const Char* helpTopic,
                              const Char* const* items, long long count, long long buttons) {
  const auto text = [](const Char* units) {
    if (units != nullptr) return Text(units);
    const std::string null = "<null>";
    return Text(null.begin(), null.end());
  };
  MessageCall<Text> call{flags, text(helpTopic), {}, buttons};
  for (long long i = 0; items != nullptr && i < count; ++i) call.items.push_back(text(items[i]));
  return call;
}

}  // namespace standin
