// fuzz-registry-file: random contents of the stand-in registry's file, read
// by the parser directly and through the registry functions. Nothing may
// crash; a text that parses formats to a text that parses to the same
// registry; a file that does not parse makes every call fail with
// ERROR_BADDB and is never rewritten.
//
// Input layout: byte 0 picks the key (bits 0-1), the value name (bits 2-3)
// and the stored type (bits 4-7); the rest is the file.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "standin-registry/registry.h"
#include "standin-registry/registry_file.h"

namespace {

using fuzz::Check;
using standin_registry::Registry;

std::string registryFile;

void WriteFile(const std::string& bytes) {
  std::FILE* file = std::fopen(registryFile.c_str(), "wb");
  if (file == nullptr) fuzz::Fail("the registry file cannot be written");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    fuzz::Fail("the registry file cannot be written");
  std::fclose(file);
}

std::string ReadFile() {
  std::string bytes;
  std::FILE* file = std::fopen(registryFile.c_str(), "rb");
  if (file == nullptr) fuzz::Fail("the registry file is gone");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

// A file the registry wrote is in its own form: it parses and formats back
// to itself.
void CheckWritten(const std::string& bytes) {
  Registry registry;
  Check(registry.parse(bytes), "a written file parses");
  Check(registry.format() == bytes, "a written file is in the formatted form");
}

// After a call: a failure for a malformed file leaves the file as it was.
void CheckCall(LONG result, bool parses, const std::string& before) {
  Check((result == ERROR_BADDB) == !parses, "ERROR_BADDB exactly for a malformed file");
  const std::string after = ReadFile();
  if (result == ERROR_BADDB) Check(after == before, "a malformed file is never rewritten");
  if (after != before) CheckWritten(after);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registryFile = fuzz::UseOwnRegistryFile();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t pick = in.Byte();
  const std::string text = in.Rest();
  static const char* const kKeys[] = {"", "Software\\Dentaro", "SOFTWARE\\dentaro\\Deeper",
                                      "a"};
  static const char* const kNames[] = {"CopySpaces", "", "copyspaces", "x y"};
  const char* const keyPath = kKeys[pick & 3];
  const char* const name = kNames[(pick >> 2) & 3];
  const DWORD type = pick >> 4;

  // ---- The parser, directly ---------------------------------------------------
  Registry parsed;
  const bool parses = parsed.parse(text);
  if (parses) {
    const std::string formatted = parsed.format();
    Registry again;
    Check(again.parse(formatted), "a formatted registry parses");
    Check(again.format() == formatted, "format and parse keep the registry");
  }

  // ---- Through the registry functions -----------------------------------------
  WriteFile(text);
  HKEY key = nullptr;
  const LONG opened = RegCreateKeyA(HKEY_CURRENT_USER, keyPath, &key);
  CheckCall(opened, parses, text);
  if (opened != ERROR_SUCCESS) key = HKEY_CURRENT_USER;  // the calls below still read the file

  // What the value was in the file as parsed: the API must agree.
  const standin_registry::Value* expected = nullptr;
  if (parses && opened == ERROR_SUCCESS) {
    if (standin_registry::Key* found = parsed.find(keyPath)) expected = found->find_value(name);
  }

  std::string before = ReadFile();
  DWORD storedType = 0;
  DWORD storedSize = 0;
  const LONG queried = RegQueryValueExA(key, name, nullptr, &storedType, nullptr, &storedSize);
  CheckCall(queried, parses, before);
  if (parses && opened == ERROR_SUCCESS) {
    Check((queried == ERROR_FILE_NOT_FOUND) == (expected == nullptr),
          "a value is found exactly when the file lists it");
    if (expected != nullptr) {
      std::vector<BYTE> bytes(storedSize);
      DWORD length = storedSize;
      Check(RegQueryValueExA(key, name, nullptr, &storedType, bytes.data(), &length) ==
                ERROR_SUCCESS,
            "a listed value reads");
      Check(storedType == expected->type && bytes == expected->data,
            "a value reads as the file lists it");
    }
  }

  before = ReadFile();
  static const BYTE kOne = '1';
  const LONG set = RegSetValueExA(key, name, 0, type, &kOne, 1);
  CheckCall(set, parses, before);
  if (set == ERROR_SUCCESS) {
    BYTE byte = 0;
    DWORD length = 1;
    DWORD readType = 0;
    Check(RegQueryValueExA(key, name, nullptr, &readType, &byte, &length) == ERROR_SUCCESS &&
              readType == type && length == 1 && byte == kOne,
          "a stored value reads back");
  }
  if (key != HKEY_CURRENT_USER) RegCloseKey(key);
  return 0;
}
