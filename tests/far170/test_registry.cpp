#include "tests/far170/test_registry.h"

#include <ostream>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "standin/far170/host.h"

namespace testing_registry {

void PrintTo(const StoredValue& value, std::ostream* out) {
  *out << "type " << value.type << " \"" << standin::Escape(value.bytes) << "\"";
}

void Write(const std::string& keyPath, const std::string& name, DWORD type,
           const std::string& bytes) {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, keyPath.c_str(), &key) != 0) return;
  RegSetValueExA(key, name.c_str(), 0, type,
                 reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
  RegCloseKey(key);
}

std::optional<StoredValue> Read(const std::string& keyPath,
                                const std::string& name) {
  HKEY key = nullptr;
#ifdef _WIN32
  // Opening only: a read must not create the key it looks for.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != 0)
    return std::nullopt;
#else
  if (RegCreateKeyA(HKEY_CURRENT_USER, keyPath.c_str(), &key) != 0)
    return std::nullopt;
#endif
  DWORD type = 0;
  DWORD size = 0;
  std::optional<StoredValue> value;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == 0) {
    std::string bytes(size, '\0');
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(bytes.data()), &size) == 0) {
      bytes.resize(size);
      value = StoredValue{type, bytes};
    }
  }
  RegCloseKey(key);
  return value;
}

void Remove(const std::string& keyPath) {
  // Never anything but the tests' own keys: an empty path would name all of
  // HKEY_CURRENT_USER.
  if (keyPath.rfind(kTestKeys, 0) != 0 || keyPath.size() == kTestKeys.size())
    return;
#ifdef _WIN32
  RegDeleteTreeA(HKEY_CURRENT_USER, keyPath.c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str());
#else
  // The stand-in's file belongs to this test process alone: removing it
  // removes every key, this one included.
  (void)keyPath;
  if (const char* path = std::getenv("DENTARO_REGISTRY")) std::remove(path);
#endif
}

void UseScratchRegistry() {
#ifndef _WIN32
  // One folder for the process, removed with its file when the process ends.
  static char folder[] = "/tmp/dentaro-test-XXXXXX";
  static const std::string path = [] {
    if (mkdtemp(folder) == nullptr) return std::string("/tmp/dentaro-test-registry");
    std::atexit([] {
      for (const char* name : {"/registry", "/registry-journal", "/registry-wal", "/registry-shm"})
        std::remove((std::string(folder) + name).c_str());
      rmdir(folder);
    });
    return std::string(folder) + "/registry";
  }();
  setenv("DENTARO_REGISTRY", path.c_str(), 1);
#endif
}

}  // namespace testing_registry
