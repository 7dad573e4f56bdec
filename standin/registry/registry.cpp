// The four registry functions over the registry's database. Every call
// checks the database's file afresh and reads or writes in transactions,
// each write in one, so that what another process wrote is seen at once,
// concurrent writers wait for each other instead of losing writes, and a
// reader waits for no writer (see store.h). A handle is a heap object that
// holds the full path of its key.

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "abi/registry.h"
#include "standin/registry/names.h"
#include "standin/registry/store.h"

struct StandinRegistryKey {
  std::string path;  // full path below HKEY_CURRENT_USER, in its kept spelling
};

namespace standin_registry {
namespace {

struct State {
  // One call at a time within the process.
  std::mutex mutex;
  // Handles given out and not yet closed, so that anything else is refused
  // instead of followed.
  std::unordered_set<HKEY> handles;
};

// Never destroyed, so that calls made while the process exits still work.
State& ProcessState() {
  static State* const instance = new State;
  return *instance;
}

// Runs Call, turning any exception into a result code.
template <typename Call>
LONG Guarded(Call call) noexcept {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  } catch (...) {
    return ERROR_BADDB;
  }
}

// The full path of the key Key stands for; false if Key is no open handle.
bool KeyPath(const State& s, HKEY key, std::string& path) {
  if (key == HKEY_CURRENT_USER) {
    path.clear();
    return true;
  }
  if (s.handles.count(key) == 0) return false;
  path = key->path;
  return true;
}

LONG OpenStore(Store& store) { return store.Open(DatabasePath()); }

// Gives ERROR_KEY_DELETED when the key at Path is gone.
LONG CheckKey(Store& store, const std::string& path) {
  bool exists = false;
  if (const LONG r = store.KeyExists(path, exists); r != ERROR_SUCCESS) return r;
  return exists ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

}  // namespace
}  // namespace standin_registry

using namespace standin_registry;

LONG RegCreateKeyA(HKEY Key, const char* SubKey, HKEY* Result) noexcept {
  return Guarded([&]() -> LONG {
    State& s = ProcessState();
    const std::lock_guard lock(s.mutex);
    std::string parent;
    if (!KeyPath(s, Key, parent)) return ERROR_INVALID_HANDLE;
    if (SubKey == nullptr || Result == nullptr) return ERROR_INVALID_PARAMETER;
    std::vector<std::string_view> parts;
    if (const LONG r = SplitKeyPath(SubKey, parts); r != ERROR_SUCCESS) return r;

    Store store;
    if (const LONG r = OpenStore(store); r != ERROR_SUCCESS) return r;
    auto handle = std::make_unique<StandinRegistryKey>();
    // Looked up first, so that opening keys that exist writes nothing.
    bool missing = false;
    auto make = [&](bool create) {
      return store.Transaction(create, [&]() -> LONG {
        if (const LONG r = CheckKey(store, parent); r != ERROR_SUCCESS) return r;
        return store.MakeKey(parent, parts, create, handle->path, missing);
      });
    };
    if (const LONG r = make(false); r != ERROR_SUCCESS) return r;
    if (missing) {
      if (const LONG r = make(true); r != ERROR_SUCCESS) return r;
    }
    s.handles.insert(handle.get());
    *Result = handle.release();
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValueExA(HKEY Key, const char* ValueName, DWORD* Reserved, DWORD* Type,
                      BYTE* Data, DWORD* DataSize) noexcept {
  return Guarded([&]() -> LONG {
    State& s = ProcessState();
    const std::lock_guard lock(s.mutex);
    std::string path;
    if (!KeyPath(s, Key, path)) return ERROR_INVALID_HANDLE;
    if (Reserved != nullptr || (Data != nullptr && DataSize == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    const std::string_view name = ValueName != nullptr ? ValueName : "";
    if (!IsValidName(name)) return ERROR_INVALID_PARAMETER;

    Store store;
    if (const LONG r = OpenStore(store); r != ERROR_SUCCESS) return r;
    bool found = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (const LONG r = store.Transaction(false, [&]() -> LONG {
          if (const LONG checked = CheckKey(store, path); checked != ERROR_SUCCESS) return checked;
          return store.GetValue(path, name, found, type, data);
        });
        r != ERROR_SUCCESS) {
      return r;
    }
    if (!found) return ERROR_FILE_NOT_FOUND;

    const auto size = static_cast<DWORD>(data.size());
    if (Type != nullptr) *Type = type;
    if (DataSize == nullptr) return ERROR_SUCCESS;
    if (Data != nullptr) {
      if (*DataSize < size) {
        *DataSize = size;
        return ERROR_MORE_DATA;
      }
      if (size != 0) std::memcpy(Data, data.data(), size);
    }
    *DataSize = size;
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueExA(HKEY Key, const char* ValueName, DWORD Reserved, DWORD Type,
                    const BYTE* Data, DWORD DataSize) noexcept {
  return Guarded([&]() -> LONG {
    State& s = ProcessState();
    const std::lock_guard lock(s.mutex);
    std::string path;
    if (!KeyPath(s, Key, path)) return ERROR_INVALID_HANDLE;
    if (Reserved != 0 || (Data == nullptr && DataSize != 0)) return ERROR_INVALID_PARAMETER;
    const std::string_view name = ValueName != nullptr ? ValueName : "";
    if (!IsValidName(name)) return ERROR_INVALID_PARAMETER;

    Store store;
    if (const LONG r = OpenStore(store); r != ERROR_SUCCESS) return r;
    return store.Transaction(true, [&]() -> LONG {
      if (const LONG r = CheckKey(store, path); r != ERROR_SUCCESS) return r;
      return store.PutValue(path, name, Type, Data, DataSize);
    });
  });
}

LONG RegCloseKey(HKEY Key) noexcept {
  return Guarded([&]() -> LONG {
    if (Key == HKEY_CURRENT_USER) return ERROR_SUCCESS;  // a root key is never opened
    State& s = ProcessState();
    const std::lock_guard lock(s.mutex);
    if (s.handles.erase(Key) == 0) return ERROR_INVALID_HANDLE;
    delete Key;
    return ERROR_SUCCESS;
  });
}
