// Reads and writes registry values for the tests: Wine's registry in the
// Windows build, the stand-in registry natively.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "abi/registry.h"

namespace testing_registry {

struct StoredValue {
  DWORD type;
  std::string bytes;
  bool operator==(const StoredValue&) const = default;
};
void PrintTo(const StoredValue& value, std::ostream* out);

// Stores a value under HKEY_CURRENT_USER\keyPath, creating the key.
void Write(const std::string& keyPath, const std::string& name, DWORD type,
           const std::string& bytes);

// The value, or nothing when the key or the value is missing.
std::optional<StoredValue> Read(const std::string& keyPath,
                                const std::string& name);

// The key below which every test's RootKey lies.
inline const std::string kTestKeys = "Software\\Dentaro Tests\\";

// Removes the key and all below it, provided it lies below kTestKeys.
void Remove(const std::string& keyPath);

// Points the stand-in registry at a file of this test process's own; does
// nothing on Windows, where each test has a RootKey of its own.
void UseScratchRegistry();

}  // namespace testing_registry
