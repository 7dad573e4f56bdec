// The text file earlier versions kept the registry in, read once so that its
// values move into the database. Nothing writes this form any more.
//
//   ; a comment
//   [Software\Far\Plugins\Dentaro]
//   "CopySpaces" = 1 : 30
//   "" = 3 : 00 ff
//
// - A line that starts with ';' or '#' is a comment, a blank line is nothing.
//   Spaces and tabs around a line, and a '\r' before its '\n', don't count.
// - "[path]" starts a key: its full path below HKEY_CURRENT_USER; "[]" is
//   HKEY_CURRENT_USER itself.
// - '"name" = type : bytes' is a value of the key above it: '\\' stands for
//   '\' and '\"' for '"' in the name; the type is decimal; the data is
//   two-digit hex bytes separated by spaces.
// - A key is listed once and a value once within its key, names compared
//   without ASCII case. Anything else makes the whole file malformed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "abi/registry.h"

namespace standin_registry {

struct OldValue {
  std::string name;  // "" is the default value
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct OldKey {
  std::string path;  // full path below HKEY_CURRENT_USER, parts joined by '\'
  std::vector<OldValue> values;
};

// The keys the text lists, in the order listed; false if it is malformed.
bool parse_old_text(std::string_view text, std::vector<OldKey>& keys);

// Reads and parses the old file at Path; false if it is missing, is no
// regular file, is larger than any registry of the old form would be, or is
// malformed. Never blocks and never writes.
bool read_old_text(const std::string& path, std::vector<OldKey>& keys);

}  // namespace standin_registry
