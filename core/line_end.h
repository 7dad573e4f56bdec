// A copy of a line's end as the host handed it out with the line, to be
// passed back when the line is set: hosts reuse the buffers they hand out,
// and a line set without its own end may get another one.
#pragma once

namespace dentaro {

template <class Unit>
class LineEnd {
 public:
  // The longest end kept: hosts name "", "\n", "\r" and "\r\n"; a few units
  // more leave room for ends a host may add.
  static constexpr int kMaxLength = 7;

  // Copies `end`, NUL-terminated. False for a null end or one longer than
  // kMaxLength units: the line's end is then unknown.
  bool Assign(const Unit* end) {
    known_ = false;
    if (end == nullptr) return false;
    for (int i = 0; i <= kMaxLength; ++i) {
      units_[i] = end[i];
      if (end[i] == Unit(0)) return known_ = true;
    }
    return false;
  }

  // The end as copied, NUL-terminated; null while it is unknown.
  const Unit* Text() const { return known_ ? units_ : nullptr; }

 private:
  Unit units_[kMaxLength + 1] = {};
  bool known_ = false;
};

}  // namespace dentaro
