// fuzz-registry: the stand-in registry through its four functions, a random
// run of calls with random key paths, names, types and sizes, each checked
// against a plain in-memory model of what the registry should hold. Every
// input starts from an empty registry.
//
// Input layout, repeated until the input ends: one operation byte, whose low
// three bits pick the call (0-1 open a key, 2-3 set a value, 4-5 query a
// value, 6 query with a short or no buffer, 7 close a key) and whose high
// bits pick the handle the call uses (0 is HKEY_CURRENT_USER, others the
// handles opened so far, in order). Then, by call:
//   open:  a name text (the key path)
//   set:   a name text, a type (dword), a length byte, that many data bytes
//   query: a name text
//   short: a name text, a buffer size byte
// A name text is a length byte and that many bytes; a length of 255 stands
// for a null name.
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "abi/registry.h"

namespace {

using fuzz::Check;

std::string registryFile;

// A name as the registry compares it: ASCII letters in lower case.
std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

struct ModelValue {
  DWORD type;
  std::string data;
};

// Keys by their folded full path; values by their folded name.
using Model = std::map<std::string, std::map<std::string, ModelValue>>;

// What opening Path below the key Parent gives: the result code, and the
// folded full paths of the keys on the way when it succeeds.
LONG ModelOpen(const std::string& parent, const std::string& path,
               std::vector<std::string>& keys) {
  keys.clear();
  if (path.empty()) return ERROR_SUCCESS;
  std::string full = parent;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    for (const char c : part)
      if (static_cast<unsigned char>(c) < 32) return ERROR_INVALID_PARAMETER;
    if (part.size() > 255) return ERROR_INVALID_PARAMETER;
    full += (full.empty() ? "" : "\\") + Folded(part);
    keys.push_back(full);
    if (end == path.size()) return ERROR_SUCCESS;
    start = end + 1;
  }
}

bool HasControl(const std::string& name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

// A name text from the input; nothing for a null name. Bytes are drawn from
// a small alphabet now and then, so that names meet again in other cases.
std::optional<std::string> Name(fuzz::Input& in) {
  const std::uint8_t length = in.Byte();
  if (length == 255) return std::nullopt;
  std::string name = in.Bytes(length);
  if (length % 2 == 0) {
    static const char kAlphabet[] = "aAbB\\\\c";
    for (char& c : name) c = kAlphabet[static_cast<unsigned char>(c) % 7];
  }
  return name;
}

struct Handle {
  HKEY key;
  std::string path;  // folded full path
  bool closed = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registryFile = fuzz::UseOwnRegistryFile();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::remove(registryFile.c_str());
  fuzz::Input in(data, size);
  Model model{{"", {}}};
  std::vector<Handle> handles{{HKEY_CURRENT_USER, ""}};

  for (int calls = 0; !in.Empty() && calls < 64; ++calls) {
    const std::uint8_t operation = in.Byte();
    Handle& handle = handles[(operation >> 3) % handles.size()];
    const std::optional<std::string> name = Name(in);
    const char* const text = name ? name->c_str() : nullptr;
    // An embedded NUL ends the name, as the registry sees it.
    const std::string seen = name ? std::string(text) : "";
    if (handle.closed) {
      // Only the handle is looked at: anything else in the input is read
      // as the names of later calls.
      HKEY key = nullptr;
      DWORD length = 0;
      Check(RegCreateKeyA(handle.key, "k", &key) == ERROR_INVALID_HANDLE &&
                RegSetValueExA(handle.key, text, 0, REG_NONE, nullptr, 0) == ERROR_INVALID_HANDLE &&
                RegQueryValueExA(handle.key, text, nullptr, nullptr, nullptr, &length) ==
                    ERROR_INVALID_HANDLE &&
                RegCloseKey(handle.key) == ERROR_INVALID_HANDLE,
            "a closed handle is refused");
      continue;
    }

    switch (operation & 7) {
      case 0:
      case 1: {
        HKEY key = nullptr;
        const LONG result = RegCreateKeyA(handle.key, text, &key);
        std::vector<std::string> keys;
        const LONG expected = !name ? ERROR_INVALID_PARAMETER : ModelOpen(handle.path, seen, keys);
        Check(result == expected, "opening a key gives the model's result");
        if (result != ERROR_SUCCESS) {
          Check(key == nullptr, "a failed open gives no handle");
          break;
        }
        for (const std::string& path : keys) model[path];
        handles.push_back({key, keys.empty() ? handle.path : keys.back()});
        break;
      }
      case 2:
      case 3: {
        const DWORD type = in.Dword();
        const std::string bytes = in.Bytes(in.Byte());
        const LONG result = RegSetValueExA(handle.key, text, 0, type,
                                           reinterpret_cast<const BYTE*>(bytes.data()),
                                           static_cast<DWORD>(bytes.size()));
        const LONG expected = HasControl(seen) ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
        Check(result == expected, "setting a value gives the model's result");
        if (result == ERROR_SUCCESS) model[handle.path][Folded(seen)] = {type, bytes};
        break;
      }
      case 4:
      case 5:
      case 6: {
        const bool small = (operation & 7) == 6;
        const std::uint8_t room = small ? in.Byte() : 255;
        std::vector<BYTE> buffer(room + 1u, 0xa5);
        DWORD type = 0xdead;
        DWORD length = room;
        const bool noBuffer = small && room % 4 == 0;
        const LONG result = RegQueryValueExA(handle.key, text, nullptr, &type,
                                             noBuffer ? nullptr : buffer.data(), &length);
        const auto& values = model[handle.path];
        const auto found = values.find(Folded(seen));
        LONG expected = ERROR_SUCCESS;
        if (HasControl(seen)) expected = ERROR_INVALID_PARAMETER;
        else if (found == values.end()) expected = ERROR_FILE_NOT_FOUND;
        else if (!noBuffer && found->second.data.size() > room) expected = ERROR_MORE_DATA;
        Check(result == expected, "querying a value gives the model's result");
        Check(buffer[room] == 0xa5, "nothing is written past the buffer");
        if (expected != ERROR_SUCCESS && expected != ERROR_MORE_DATA) break;
        const ModelValue& value = found->second;
        Check(type == value.type && length == value.data.size(),
              "a value has the model's type and size");
        if (result == ERROR_SUCCESS && !noBuffer)
          Check(std::memcmp(buffer.data(), value.data.data(), value.data.size()) == 0,
                "a value has the model's bytes");
        break;
      }
      case 7: {
        const LONG result = RegCloseKey(handle.key);
        Check(result == ERROR_SUCCESS, "an open handle closes");
        if (handle.key != HKEY_CURRENT_USER) {
          // Its address may come back for a new handle; this stands for a
          // handle that is no longer open.
          handle.key = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
          handle.closed = true;
        }
        break;
      }
    }
  }
  for (const Handle& handle : handles)
    if (!handle.closed) RegCloseKey(handle.key);
  return 0;
}
