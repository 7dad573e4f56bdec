// What the wide stand-in hosts (interface 3's UTF-16, far2l's UTF-32) do
// alike with a code point: show it in a call log entry, write it as UTF-8.
#pragma once

#include <string>

namespace standin {

// Appends `code` as the call logs show it, when it has a form of its own:
// printable ASCII as is, and \t, \r, \n, \\, \". False for any other code
// point, which each host shows in its own hexadecimal form.
inline bool AppendShownPlainly(std::string& shown, char32_t code) {
  if (code == '\t') shown += "\\t";
  else if (code == '\r') shown += "\\r";
  else if (code == '\n') shown += "\\n";
  else if (code == '\\' || code == '"') (shown += '\\') += static_cast<char>(code);
  else if (code >= 32 && code < 127) shown += static_cast<char>(code);
  else return false;
  return true;
}

// Appends `code` in UTF-8: one to four bytes, by its value alone (the
// caller has taken surrogate pairs and malformed units as it sees fit).
inline void AppendUtf8(std::string& bytes, char32_t code) {
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xc0 | code >> 6);
    bytes += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    bytes += static_cast<char>(0xe0 | code >> 12);
    bytes += static_cast<char>(0x80 | (code >> 6 & 0x3f));
    bytes += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    bytes += static_cast<char>(0xf0 | code >> 18);
    bytes += static_cast<char>(0x80 | (code >> 12 & 0x3f));
    bytes += static_cast<char>(0x80 | (code >> 6 & 0x3f));
    bytes += static_cast<char>(0x80 | (code & 0x3f));
  }
}

}  // namespace standin
