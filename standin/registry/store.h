// The database that holds the stand-in registry: one SQLite file in WAL
// mode, checked and opened afresh at every registry call and read in a
// transaction of its own, so that what another process wrote is seen at
// once. The connection lasts one call: no process holds the file open
// between calls, so SQLite's "-wal" and "-shm" files beside it are there
// only while some process is in a call (the last to close folds the WAL
// into the file and removes both), and a file replaced meanwhile is never
// mixed with what an earlier connection kept.
//
// Tables (readable with the sqlite3 shell):
//   keys(path)                          full key paths, "" for HKEY_CURRENT_USER
//   key_values(key, name, type, data)   "" is a key's default value
// Paths and names compare without ASCII case (COLLATE NOCASE) and keep the
// spelling they were first stored with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "abi/registry.h"

struct sqlite3;

namespace standin_registry {

// The database's SQLite application id, "Dntr": a database with another one
// is not the registry's and is never written.
constexpr std::uint32_t kApplicationId = 0x446e7472;

// Where the database is: $DENTARO_REGISTRY, else
// $XDG_CONFIG_HOME/dentaro/registry.db, else $HOME/.config/dentaro/registry.db.
// Empty if none of these variables is set.
std::string DatabasePath();

// The registry's database for one call, closed when the Store goes.
// Callers hold the registry's lock from Open() until the Store is gone.
class Store {
 public:
  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // Opens the database at Path, making it (and its folders) when missing.
  // Path must be a regular file, or a symbolic link to one, or absent; else
  // ERROR_ACCESS_DENIED. A file that is not an SQLite database of this
  // registry gives ERROR_BADDB. Neither is ever written, and the checks run
  // before SQLite opens anything, so that a pipe or a device is never waited
  // on or read. A file without write permission (for anyone, root too), or
  // in a folder that takes no new file, is opened read-only: writes then
  // give ERROR_ACCESS_DENIED.
  LONG Open(const std::string& path);

  // Runs Work as one transaction, committed when it gives ERROR_SUCCESS and
  // rolled back otherwise. A writing transaction takes the write lock at its
  // start and waits up to a minute for another writer to let go of it; a
  // reading one reads the last committed state and waits for no writer.
  template <typename Work>
  LONG Transaction(bool write, Work work) {
    if (const LONG begun = Begin(write); begun != ERROR_SUCCESS) return begun;
    const LONG result = work();
    return Finish(result);
  }

  // Inside a transaction:

  // Whether the key with this full path (any spelling) exists.
  LONG KeyExists(std::string_view path, bool& exists);
  // Follows Parts below the existing key Parent (in its kept spelling) and
  // gives the full path in kept spelling in Kept. Missing keys are added when
  // Create holds; otherwise *Missing tells that one is missing.
  LONG MakeKey(std::string_view parent, const std::vector<std::string_view>& parts, bool create,
                std::string& kept, bool& missing);
  // The value Name of the key Path; Found false if there is none.
  LONG GetValue(std::string_view path, std::string_view name, bool& found, DWORD& type,
                 std::vector<BYTE>& data);
  // Stores a value; a name already there keeps its first spelling.
  LONG PutValue(std::string_view path, std::string_view name, DWORD type, const BYTE* data,
                 DWORD size);

 private:
  LONG Begin(bool write);
  LONG Finish(LONG result);
  LONG PrepareSchema();
  LONG Execute(const char* sql);

  sqlite3* db_ = nullptr;
};

}  // namespace standin_registry
