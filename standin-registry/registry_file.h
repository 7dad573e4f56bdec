// The keys and values of the stand-in registry, the text form they are kept
// in, and reading and replacing the file that holds that text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "standin-registry/registry.h"

namespace standin_registry {

struct Value {
  std::string name;  // spelling it was first stored with; "" is the default value
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  // Full path below HKEY_CURRENT_USER in the spelling each part was first
  // created with, parts joined by '\'; "" is HKEY_CURRENT_USER itself.
  std::string path;
  std::vector<Value> values;

  Value* find_value(std::string_view name);
};

// Longest key name part, as on Windows.
constexpr std::size_t kMaxKeyPart = 255;

// Splits a relative key path into its parts. An empty path has no parts.
// A leading, trailing or doubled '\' gives ERROR_BAD_PATHNAME; an overlong
// part or a control character gives ERROR_INVALID_PARAMETER.
LONG split_key_path(std::string_view path, std::vector<std::string_view>& parts);

// True when Name holds no control characters, which neither key nor value
// names may contain.
bool is_valid_name(std::string_view name);

// Compares names the way the registry does: ASCII letters without case.
bool same_name(std::string_view a, std::string_view b);

class Registry {
 public:
  Registry();  // holds only HKEY_CURRENT_USER

  // The key with this full path, in any spelling; null if there is none.
  Key* find(std::string_view path);

  // Makes sure the keys Parts below the existing key Parent exist, creating
  // the missing ones. Returns the full path of the last one in its kept
  // spelling; *Created tells whether any key was added.
  std::string create(std::string_view parent, const std::vector<std::string_view>& parts,
                     bool* created);

  // The registry as text, the inverse of parse().
  std::string format() const;

  // Reads text written by format() or by hand; false if it is malformed.
  bool parse(std::string_view text);

 private:
  std::vector<Key> keys_;  // keys_[0] is HKEY_CURRENT_USER
};

// Where the registry file is: $DENTARO_REGISTRY, else
// $XDG_CONFIG_HOME/dentaro/registry, else $HOME/.config/dentaro/registry.
// Empty if none of these variables is set.
std::string registry_file_path();

// Loads the registry from the file at Path. A missing file is an empty
// registry; an unreadable one gives ERROR_ACCESS_DENIED, a malformed one
// ERROR_BADDB.
LONG load(const std::string& path, Registry& registry);

// Replaces the file at Path with Registry, creating missing folders. The new
// text goes to a temporary file next to it that is then renamed over the old
// one, so the file holds either the old or the new registry, whole. Gives
// ERROR_ACCESS_DENIED, the old file untouched, if that cannot be done.
LONG save(const std::string& path, const Registry& registry);

}  // namespace standin_registry
