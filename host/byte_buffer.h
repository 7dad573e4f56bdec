// An owned, growable run of bytes, always followed by a NUL, whose allocation
// failures are reported instead of thrown: the module is built without
// exceptions and must never crash its host when memory runs out.
#pragma once

#include <climits>
#include <cstdlib>
#include <cstring>

namespace dentaro {

class ByteBuffer {
 public:
  constexpr ByteBuffer() = default;
  ~ByteBuffer() { std::free(bytes_); }
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&& other) noexcept
      : bytes_(other.bytes_), length_(other.length_) {
    other.bytes_ = nullptr;
    other.length_ = 0;
  }
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    std::free(bytes_);
    bytes_ = other.bytes_;
    length_ = other.length_;
    other.bytes_ = nullptr;
    other.length_ = 0;
    return *this;
  }

  // The bytes with a NUL after them; an empty text when nothing was added.
  const char* Text() const { return bytes_ != nullptr ? bytes_ : ""; }
  int Length() const { return length_; }

  // Adds `count` bytes at the end. False when memory ran out; the buffer is
  // then as it was.
  bool Append(const char* bytes, int count) {
    if (count <= 0) return true;
    if (count > INT_MAX - 1 - length_) return false;  // the length stays an int
    char* grown = static_cast<char*>(
        std::realloc(bytes_, static_cast<std::size_t>(length_) + count + 1));
    if (grown == nullptr) return false;
    std::memcpy(grown + length_, bytes, count);
    length_ += count;
    grown[length_] = '\0';
    bytes_ = grown;
    return true;
  }

 private:
  char* bytes_ = nullptr;
  int length_ = 0;
};

}  // namespace dentaro
