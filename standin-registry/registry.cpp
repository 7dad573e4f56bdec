// The four registry functions over the registry file. Every call reads the
// file afresh, so what another process wrote is seen at once; calls that
// change the registry write the whole file anew. A handle is a heap object
// that holds the full path of its key.

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "standin-registry/registry.h"
#include "standin-registry/registry_file.h"

struct StandinRegistryKey {
  std::string path;  // full path below HKEY_CURRENT_USER
};

namespace standin_registry {
namespace {

struct State {
  // One call at a time: each one reads, and may replace, the whole file.
  std::mutex mutex;
  // Handles given out and not yet closed, so that anything else is refused
  // instead of followed.
  std::unordered_set<HKEY> handles;
  // Codes the operations fail with on purpose; 0 for none.
  LONG open_fails = 0;
  LONG query_fails = 0;
  LONG set_fails = 0;
};

// Never destroyed, so that calls made while the process exits still work.
State& state() {
  static State* const instance = new State;
  return *instance;
}

// Runs Call, turning any exception into a result code.
template <typename Call>
LONG guarded(Call call) noexcept {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  } catch (...) {
    return ERROR_BADDB;
  }
}

// The full path of the key Key stands for; false if Key is no open handle.
bool key_path(const State& s, HKEY key, std::string& path) {
  if (key == HKEY_CURRENT_USER) {
    path.clear();
    return true;
  }
  if (s.handles.count(key) == 0) return false;
  path = key->path;
  return true;
}

// Reads the registry and finds the key Key stands for in it.
LONG load_key(const State& s, HKEY key, std::string& file, Registry& registry, Key*& found) {
  std::string path;
  if (!key_path(s, key, path)) return ERROR_INVALID_HANDLE;
  file = registry_file_path();
  if (file.empty()) return ERROR_ACCESS_DENIED;
  if (const LONG result = load(file, registry); result != ERROR_SUCCESS) return result;
  found = registry.find(path);
  return found != nullptr ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// A value's key, read afresh from the file, and the value's name (a null
// name is the key's default value, "").
struct ValueAccess {
  std::string file;
  Registry registry;
  Key* key = nullptr;
  std::string_view name;
};

LONG open_value(const State& s, HKEY key, const char* value_name, ValueAccess& access) {
  access.name = value_name != nullptr ? value_name : "";
  if (!is_valid_name(access.name)) return ERROR_INVALID_PARAMETER;
  return load_key(s, key, access.file, access.registry, access.key);
}

}  // namespace
}  // namespace standin_registry

using namespace standin_registry;

LONG RegCreateKeyA(HKEY Key, const char* SubKey, HKEY* Result) noexcept {
  return guarded([&]() -> LONG {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.open_fails != ERROR_SUCCESS) return s.open_fails;
    std::string parent;
    if (!key_path(s, Key, parent)) return ERROR_INVALID_HANDLE;
    if (SubKey == nullptr || Result == nullptr) return ERROR_INVALID_PARAMETER;
    std::vector<std::string_view> parts;
    if (const LONG result = split_key_path(SubKey, parts); result != ERROR_SUCCESS) return result;

    std::string file;
    Registry registry;
    standin_registry::Key* found = nullptr;
    if (const LONG result = load_key(s, Key, file, registry, found); result != ERROR_SUCCESS) {
      return result;
    }
    bool created = false;
    auto handle = std::make_unique<StandinRegistryKey>();
    handle->path = registry.create(found->path, parts, &created);
    s.handles.insert(handle.get());
    if (created) {
      if (const LONG result = save(file, registry); result != ERROR_SUCCESS) {
        s.handles.erase(handle.get());
        return result;
      }
    }
    *Result = handle.release();
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValueExA(HKEY Key, const char* ValueName, DWORD* Reserved, DWORD* Type,
                      BYTE* Data, DWORD* DataSize) noexcept {
  return guarded([&]() -> LONG {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.query_fails != ERROR_SUCCESS) return s.query_fails;
    if (Key != HKEY_CURRENT_USER && s.handles.count(Key) == 0) return ERROR_INVALID_HANDLE;
    if (Reserved != nullptr || (Data != nullptr && DataSize == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    ValueAccess access;
    if (const LONG result = open_value(s, Key, ValueName, access); result != ERROR_SUCCESS) {
      return result;
    }
    const Value* value = access.key->find_value(access.name);
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;

    const auto size = static_cast<DWORD>(value->data.size());
    if (Type != nullptr) *Type = value->type;
    if (DataSize == nullptr) return ERROR_SUCCESS;
    if (Data != nullptr) {
      if (*DataSize < size) {
        *DataSize = size;
        return ERROR_MORE_DATA;
      }
      if (size != 0) std::memcpy(Data, value->data.data(), size);
    }
    *DataSize = size;
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueExA(HKEY Key, const char* ValueName, DWORD Reserved, DWORD Type,
                    const BYTE* Data, DWORD DataSize) noexcept {
  return guarded([&]() -> LONG {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.set_fails != ERROR_SUCCESS) return s.set_fails;
    if (Key != HKEY_CURRENT_USER && s.handles.count(Key) == 0) return ERROR_INVALID_HANDLE;
    if (Reserved != 0 || (Data == nullptr && DataSize != 0)) return ERROR_INVALID_PARAMETER;
    ValueAccess access;
    if (const LONG result = open_value(s, Key, ValueName, access); result != ERROR_SUCCESS) {
      return result;
    }
    std::vector<BYTE> data(Data, Data + DataSize);
    if (Value* value = access.key->find_value(access.name)) {
      value->type = Type;  // the name keeps its first spelling
      value->data = std::move(data);
    } else {
      access.key->values.push_back(Value{std::string(access.name), Type, std::move(data)});
    }
    return save(access.file, access.registry);
  });
}

LONG RegCloseKey(HKEY Key) noexcept {
  return guarded([&]() -> LONG {
    if (Key == HKEY_CURRENT_USER) return ERROR_SUCCESS;  // a root key is never opened
    State& s = state();
    const std::lock_guard lock(s.mutex);
    if (s.handles.erase(Key) == 0) return ERROR_INVALID_HANDLE;
    delete Key;
    return ERROR_SUCCESS;
  });
}

void StandinRegistryFail(const char* Operation, LONG Code) noexcept {
  guarded([&]() -> LONG {
    if (Operation == nullptr) return ERROR_INVALID_PARAMETER;
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const std::string_view operation = Operation;
    if (operation == "open") s.open_fails = Code;
    if (operation == "query") s.query_fails = Code;
    if (operation == "set") s.set_fails = Code;
    return ERROR_SUCCESS;
  });
}
