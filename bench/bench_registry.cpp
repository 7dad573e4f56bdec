// bench-registry: SetStartupInfo, which reads CopySpaces from the registry,
// with 2 000, 8 000 and 16 000 other keys (each with a value) in the
// stand-in registry's database. The database is filled through the registry
// functions in memory (/dev/shm, where syncing costs nothing) and then copied
// to the temporary folder, so that the timed calls read a file on the disk.
// The module is loaded by its name and called through its export; each row
// is the median of 21 rounds of 200 calls.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "abi/registry.h"
#include "standin/editor/editor.h"
#include "standin/far170/host.h"
#include "standin/far170/loaded_module.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRootKey = "Software\\Dentaro Bench\\Plugins";
constexpr int kRounds = 21;
constexpr int kCallsPerRound = 200;

// A database in Folder with Keys keys besides the module's, each with a
// value; empty if it cannot be made.
fs::path MakeDatabase(const fs::path& folder, int keys) {
  const fs::path memory = fs::exists("/dev/shm") ? fs::path("/dev/shm") : folder;
  const fs::path filled = memory / ("bench-registry-" + std::to_string(::getpid()) + ".db");
  fs::remove(filled);
  ::setenv("DENTARO_REGISTRY", filled.c_str(), 1);
  for (int i = 0; i < keys; ++i) {
    const std::string path =
        "Software\\Other " + std::to_string(i % 100) + "\\Key " + std::to_string(i);
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &key) != ERROR_SUCCESS) return {};
    const BYTE value[] = {'v', 'a', 'l', 'u', 'e'};
    RegSetValueExA(key, "Setting", 0, REG_SZ, value, sizeof value);
    RegCloseKey(key);
  }
  const fs::path copy = folder / ("registry-" + std::to_string(keys) + ".db");
  fs::copy_file(filled, copy, fs::copy_options::overwrite_existing);
  fs::remove(filled);
  return copy;
}

}  // namespace

int main() {
  standin_far170::LoadedModule module;
  if (!module.IsLoaded()) {
    std::fprintf(stderr, "bench-registry: %s\n", module.Error().c_str());
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "bench-registry-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path folder = pattern;
  standin::Editor document;
  standin_far170::Host host(document);
  host.SetCallLogging(false);
  const PluginStartupInfo info = host.StartupInfo(kRootKey, module.Path());

  std::printf("| keys | SetStartupInfo, median us |\n|---:|---:|\n");
  for (const int keys : {2000, 8000, 16000}) {
    const fs::path database = MakeDatabase(folder, keys);
    if (database.empty()) {
      std::fprintf(stderr, "bench-registry: the database cannot be filled\n");
      return 1;
    }
    ::setenv("DENTARO_REGISTRY", database.c_str(), 1);
    module.SetStartupInfo(&info);  // the first start stores the default
    std::vector<double> perCall;
    for (int round = 0; round < kRounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      for (int call = 0; call < kCallsPerRound; ++call) module.SetStartupInfo(&info);
      const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
      perCall.push_back(took.count() / kCallsPerRound);
    }
    std::nth_element(perCall.begin(), perCall.begin() + kRounds / 2, perCall.end());
    std::printf("| %d | %.0f |\n", keys, perCall[kRounds / 2]);
  }
  fs::remove_all(folder);
  return 0;
}
