// An owned run of code units, always followed by a 0 unit, whose allocation
// failures are reported instead of thrown: the modules are built without
// exceptions and must never crash their host when memory runs out.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/outdent.h"

namespace dentaro {

template <class Unit>
class TextBuffer {
 public:
  using View = outdent::TextView<Unit>;

  // The longest text a buffer holds: every host record counts a line's
  // length in (at least) a 32-bit signed integer.
  static constexpr std::intptr_t kMaxLength = INT32_MAX - 1;

  constexpr TextBuffer() = default;
  ~TextBuffer() { std::free(units_); }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  TextBuffer(TextBuffer&& other) noexcept
      : units_(other.units_), length_(other.length_) {
    other.units_ = nullptr;
    other.length_ = 0;
  }
  TextBuffer& operator=(TextBuffer&& other) noexcept {
    if (this != &other) {
      std::free(units_);
      units_ = other.units_;
      length_ = other.length_;
      other.units_ = nullptr;
      other.length_ = 0;
    }
    return *this;
  }

  // The units with a 0 unit after them; an empty text when nothing is held.
  const Unit* Text() const { return units_ != nullptr ? units_ : kEmpty; }
  std::intptr_t Length() const { return length_; }
  View AsView() const { return {Text(), length_}; }

  // Makes the buffer hold `first` followed by `second`, in one allocation.
  // The pieces may view any memory, this buffer's own included: the new
  // storage is filled before the old is freed. A piece with a null pointer or
  // a length of 0 or less adds nothing. False when memory ran out or the
  // text would be longer than kMaxLength; the buffer is then as it was.
  bool Assign(View first, View second = {nullptr, 0}) {
    const std::intptr_t firstLength = first.length > 0 && first.data ? first.length : 0;
    const std::intptr_t secondLength = second.length > 0 && second.data ? second.length : 0;
    if (firstLength > kMaxLength || secondLength > kMaxLength - firstLength)
      return false;
    const std::intptr_t length = firstLength + secondLength;
    Unit* units = static_cast<Unit*>(
        std::malloc((static_cast<std::size_t>(length) + 1) * sizeof(Unit)));
    if (units == nullptr) return false;
    if (firstLength > 0)
      std::memcpy(units, first.data, firstLength * sizeof(Unit));
    if (secondLength > 0)
      std::memcpy(units + firstLength, second.data, secondLength * sizeof(Unit));
    units[length] = Unit(0);
    std::free(units_);
    units_ = units;
    length_ = length;
    return true;
  }

 private:
  static constexpr Unit kEmpty[1] = {};
  Unit* units_ = nullptr;
  std::intptr_t length_ = 0;
};

using ByteBuffer = TextBuffer<char>;

}  // namespace dentaro
