// The stored CopySpaces value in its text form, as the 1.70 module keeps it
// in the registry: a REG_SZ whose text is "1" for on and "0" for off.
#pragma once

#include <cstddef>
#include <cstring>

namespace dentaro {

// Whether stored bytes mean on: the text ends at the first NUL (or with the
// bytes), and only exactly "1" is on; every other text, the empty one
// included, is off. `size` bytes of `data` must be readable.
inline bool StoredTextIsOn(const unsigned char* data, std::size_t size) {
  const void* nul = std::memchr(data, '\0', size);
  const std::size_t length =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data)
                     : size;
  return length == 1 && data[0] == '1';
}

}  // namespace dentaro
