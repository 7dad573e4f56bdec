// The editor commands a stand-in host is told to refuse: from a chosen call
// on, a command fails and leaves its record unfilled, as a host does that
// cannot serve it.
#pragma once

#include <vector>

namespace standin {

class Refusals {
 public:
  // From its (after + 1)-th call on, `command` is refused.
  void Add(int command, int after) { refusals_.push_back({command, after}); }
  // Every command is served again.
  void Clear() { refusals_.clear(); }

  // Whether this call of `command` is refused; counts the call.
  bool Refused(int command) {
    for (Refusal& refusal : refusals_) {
      if (refusal.command != command) continue;
      if (refusal.remaining == 0) return true;
      --refusal.remaining;
    }
    return false;
  }

 private:
  struct Refusal {
    int command;
    int remaining;
  };
  std::vector<Refusal> refusals_;
};

}  // namespace standin
