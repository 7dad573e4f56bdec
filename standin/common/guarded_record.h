// A record as a host hands it to a module: exactly as many bytes as the
// host's own build declares (fewer than the module's declaration for an
// older host), followed by guard bytes that no module may change.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace standin {

class GuardedRecord {
 public:
  static constexpr std::size_t kGuardSize = 32;
  static constexpr unsigned char kGuardByte = 0xa5;

  // The first `size` bytes of `record` (which must hold at least that
  // many), then the guard. Bytes of `record` past `size` are not copied.
  template <class Record>
  GuardedRecord(const Record& record, std::size_t size)
      : bytes_(size + kGuardSize, kGuardByte), size_(size) {
    std::memcpy(bytes_.data(), &record, size < sizeof record ? size : sizeof record);
  }
  // `size` zero bytes, then the guard: a record the host zeroes before the
  // module fills it.
  explicit GuardedRecord(std::size_t size) : bytes_(size + kGuardSize, kGuardByte), size_(size) {
    std::fill(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size), 0);
  }

  // The record, as the host passes it. The module's declaration may be
  // longer than the bytes behind it.
  template <class Record>
  Record* As() {
    return reinterpret_cast<Record*>(bytes_.data());
  }
  // Whether every byte after the record is as it was made.
  bool GuardIntact() const {
    for (std::size_t at = size_; at < bytes_.size(); ++at)
      if (bytes_[at] != kGuardByte) return false;
    return true;
  }
  const std::vector<unsigned char>& Bytes() const { return bytes_; }

 private:
  // Allocated, so aligned as a host's record is.
  std::vector<unsigned char> bytes_;
  std::size_t size_;
};

}  // namespace standin
