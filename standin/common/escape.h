// Bytes shown the way the stand-in host's call log and the tests show them.
#pragma once

#include <string>

namespace standin {

// Printable ASCII as is, \t, \\, \" and \xNN for the rest.
inline std::string Escape(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (unsigned char byte : bytes) {
    if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\\' || byte == '"') {
      shown += '\\';
      shown += static_cast<char>(byte);
    } else if (byte >= 32 && byte < 127) {
      shown += static_cast<char>(byte);
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    }
  }
  return shown;
}

}  // namespace standin
