// bench-registry: SetStartupInfo, which reads CopySpaces from the registry,
// with 2 000, 8 000 and 16 000 other keys (each with a value) in the
// stand-in registry's database. The database is filled through the registry
// functions in memory (/dev/shm, where syncing costs nothing) and then copied
// to the temporary folder, so that the timed calls read a file on the disk.
// The module is loaded by its name and called through its export.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/registry.h"
#include "standin/editor.h"
#include "standin/host.h"
#include "standin/loaded_module.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRootKey = "Software\\Dentaro Bench\\Plugins";

standin::LoadedModule* module = nullptr;
standin::Host* host = nullptr;
fs::path folder;

// A database with Keys keys besides the module's, each with a value.
fs::path MakeDatabase(int keys) {
  const fs::path memory = fs::exists("/dev/shm") ? fs::path("/dev/shm") : folder;
  const fs::path filled = memory / ("bench-registry-" + std::to_string(::getpid()) + ".db");
  fs::remove(filled);
  ::setenv("DENTARO_REGISTRY", filled.c_str(), 1);
  for (int i = 0; i < keys; ++i) {
    const std::string path = "Software\\Other " + std::to_string(i % 100) + "\\Key " + std::to_string(i);
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &key) != ERROR_SUCCESS) std::abort();
    const BYTE value[] = {'v', 'a', 'l', 'u', 'e'};
    RegSetValueExA(key, "Setting", 0, REG_SZ, value, sizeof value);
    RegCloseKey(key);
  }
  const fs::path copy = folder / ("registry-" + std::to_string(keys) + ".db");
  fs::copy_file(filled, copy, fs::copy_options::overwrite_existing);
  fs::remove(filled);
  return copy;
}

void StartUp(benchmark::State& state) {
  const fs::path database = MakeDatabase(static_cast<int>(state.range(0)));
  ::setenv("DENTARO_REGISTRY", database.c_str(), 1);
  const PluginStartupInfo info = host->StartupInfo(kRootKey, module->Path());
  module->SetStartupInfo(&info);  // the first start stores the default
  for (auto _ : state) module->SetStartupInfo(&info);
  state.counters["keys"] = static_cast<double>(state.range(0));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  standin::LoadedModule loaded;
  if (!loaded.IsLoaded()) {
    std::fprintf(stderr, "bench-registry: %s\n", loaded.Error().c_str());
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "bench-registry-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  folder = pattern;
  standin::Editor document;
  standin::Host served(document);
  served.SetCallLogging(false);
  module = &loaded;
  host = &served;

  benchmark::RegisterBenchmark("SetStartupInfo", StartUp)
      ->Arg(2000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(folder);
  return 0;
}
