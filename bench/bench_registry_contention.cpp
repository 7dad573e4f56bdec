// bench-registry-contention: many processes calling the stand-in registry
// at once on one database on the disk, as many editors started together
// would. Each process makes CALLS calls in turn of four kinds: it creates a
// key of its own and stores a value in it, stores its value in one shared
// key, and reads both back. Afterwards every key and every process's last
// value must be there. It prints the failed calls by result code, the time
// each call took (median, 99th percentile, longest) and the calls a second.
//
//   bench-registry-contention [PROCESSES [CALLS]]   (64 and 200 by default)
//
// The exit status is 0 only when no call failed and nothing is missing.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "abi/registry.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSharedKey = "Software\\Contention";

// What one process found, in memory shared with the parent.
struct Outcome {
  int failed;
  LONG firstCode;   // the first failure's result code
  int codes[4];     // failures by kind of call: create, set own, set shared, query
  int wrongReads;   // a read that succeeded with bytes other than written
};

std::string OwnKey(int process, int call) {
  return std::string(kSharedKey) + "\\P" + std::to_string(process) + "\\K" + std::to_string(call);
}

LONG Store(HKEY key, const char* name, const std::string& text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size()));
}

LONG Load(HKEY key, const char* name, std::string& text) {
  char data[64];
  DWORD size = sizeof data;
  DWORD type = 0;
  const LONG result =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  text.assign(data, result == ERROR_SUCCESS ? size : 0);
  return result;
}

// One process's calls; each call's time in microseconds into Times.
void Run(int process, int calls, Outcome& outcome, float* times) {
  const std::string name = "P" + std::to_string(process);
  HKEY shared = nullptr;
  HKEY own = nullptr;
  std::string lastShared;
  auto note = [&](int kind, LONG result) {
    if (result == ERROR_SUCCESS) return;
    if (outcome.failed++ == 0) outcome.firstCode = result;
    ++outcome.codes[kind];
  };
  for (int call = 0; call < calls; ++call) {
    const std::string number = std::to_string(call);
    const auto start = Clock::now();
    std::string read;
    switch (call % 4) {
      case 0: {  // a key of its own, made anew
        if (own != nullptr) RegCloseKey(own);
        own = nullptr;
        const LONG made = RegCreateKeyA(HKEY_CURRENT_USER, OwnKey(process, call).c_str(), &own);
        note(0, made);
        if (made != ERROR_SUCCESS) own = nullptr;
        break;
      }
      case 1:  // its value in that key
        if (own == nullptr) break;
        note(1, Store(own, "Value", number));
        break;
      case 2:  // its value in the shared key
        if (shared == nullptr) {
          const LONG opened = RegCreateKeyA(HKEY_CURRENT_USER, kSharedKey, &shared);
          note(0, opened);
          if (opened != ERROR_SUCCESS) {
            shared = nullptr;
            break;
          }
        }
        note(2, Store(shared, name.c_str(), number));
        lastShared = number;
        break;
      case 3:  // both read back
        if (shared != nullptr) {
          const LONG result = Load(shared, name.c_str(), read);
          note(3, result);
          if (result == ERROR_SUCCESS && read != lastShared) ++outcome.wrongReads;
        }
        break;
    }
    times[call] = std::chrono::duration<float, std::micro>(Clock::now() - start).count();
  }
  if (own != nullptr) RegCloseKey(own);
  if (shared != nullptr) RegCloseKey(shared);
}

// What is missing after the run: keys and values each process stored last.
int Missing(int processes, int calls) {
  int missing = 0;
  HKEY shared = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, kSharedKey, &shared) != ERROR_SUCCESS) return -1;
  for (int process = 0; process < processes; ++process) {
    const std::string name = "P" + std::to_string(process);
    int last = -1;
    for (int call = 2; call < calls; call += 4) last = call;
    std::string read;
    const bool stored = Load(shared, name.c_str(), read) == ERROR_SUCCESS;
    if (last >= 0 && (!stored || read != std::to_string(last))) ++missing;
    for (int call = 0; call + 1 < calls; call += 4) {
      HKEY own = nullptr;
      if (RegCreateKeyA(HKEY_CURRENT_USER, OwnKey(process, call).c_str(), &own) != ERROR_SUCCESS) {
        ++missing;
        continue;
      }
      if (Load(own, "Value", read) != ERROR_SUCCESS || read != std::to_string(call + 1)) ++missing;
      RegCloseKey(own);
    }
  }
  RegCloseKey(shared);
  return missing;
}

float Percentile(std::vector<float>& times, double share) {
  if (times.empty()) return 0;
  const auto at = static_cast<std::size_t>(share * static_cast<double>(times.size() - 1));
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(at), times.end());
  return times[at];
}

}  // namespace

int main(int argc, char** argv) {
  const int processes = argc > 1 ? std::atoi(argv[1]) : 64;
  const int calls = argc > 2 ? std::atoi(argv[2]) : 200;
  if (processes < 1 || calls < 4) {
    std::fprintf(stderr, "usage: bench-registry-contention [PROCESSES [CALLS]]\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "bench-contention-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path database = fs::path(pattern) / "registry.db";
  ::setenv("DENTARO_REGISTRY", database.c_str(), 1);

  const std::size_t timesSize = sizeof(float) * static_cast<std::size_t>(processes) * calls;
  const std::size_t outcomesSize = sizeof(Outcome) * static_cast<std::size_t>(processes);
  void* memory = ::mmap(nullptr, timesSize + outcomesSize, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 1;
  auto* outcomes = static_cast<Outcome*>(memory);
  auto* times = reinterpret_cast<float*>(static_cast<char*>(memory) + outcomesSize);

  // The parent makes no registry call until they are done, so that no
  // process starts with a connection of its parent's; they start together
  // when the pipe closes.
  int start[2];
  if (::pipe(start) != 0) return 1;
  std::vector<pid_t> children;
  for (int process = 0; process < processes; ++process) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(start[1]);
      char byte;
      while (::read(start[0], &byte, 1) > 0) {
      }
      Run(process, calls, outcomes[process], times + static_cast<std::size_t>(process) * calls);
      ::_exit(0);
    }
    if (pid < 0) {
      std::perror("fork");
      break;
    }
    children.push_back(pid);
  }
  const auto begun = Clock::now();
  ::close(start[1]);
  int crashed = 0;
  for (const pid_t pid : children) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      ++crashed;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();

  int failed = 0;
  int failedProcesses = 0;
  int wrongReads = 0;
  std::map<LONG, int> byFirstCode;
  int byKind[4] = {};
  for (int process = 0; process < static_cast<int>(children.size()); ++process) {
    const Outcome& outcome = outcomes[process];
    failed += outcome.failed;
    wrongReads += outcome.wrongReads;
    if (outcome.failed != 0) {
      ++failedProcesses;
      ++byFirstCode[outcome.firstCode];
    }
    for (int kind = 0; kind < 4; ++kind) byKind[kind] += outcome.codes[kind];
  }
  std::vector<float> all(times, times + static_cast<std::size_t>(children.size()) * calls);
  const int missing = Missing(static_cast<int>(children.size()), calls);
  const std::size_t total = all.size();

  std::printf("| processes | calls each | seconds | calls/s | failed calls | failing processes |"
              " missing values | median ms | p99 ms | longest ms |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  const float median = Percentile(all, 0.5) / 1000;
  const float p99 = Percentile(all, 0.99) / 1000;
  const float longest = all.empty() ? 0 : *std::max_element(all.begin(), all.end()) / 1000;
  std::printf("| %d | %d | %.1f | %.0f | %d | %d | %d | %.2f | %.1f | %.1f |\n",
              static_cast<int>(children.size()), calls, seconds,
              static_cast<double>(total) / seconds, failed, failedProcesses, missing,
              static_cast<double>(median), static_cast<double>(p99),
              static_cast<double>(longest));
  if (failed != 0) {
    std::printf("failed: %d creating a key, %d storing its own value, %d storing the shared "
                "value, %d reading;", byKind[0], byKind[1], byKind[2], byKind[3]);
    for (const auto& [code, count] : byFirstCode)
      std::printf(" code %ld first in %d", static_cast<long>(code), count);
    std::printf("\n");
  }
  if (wrongReads != 0) std::printf("reads that gave other bytes than written: %d\n", wrongReads);
  if (crashed != 0) std::printf("processes that did not end well: %d\n", crashed);

  std::error_code ignored;
  fs::remove_all(pattern, ignored);
  return failed == 0 && missing == 0 && wrongReads == 0 && crashed == 0 ? 0 : 1;
}
