// A sequence with a gap at the place of the last insertion or removal, so
// that a run of insertions or removals at one place costs the same whatever
// the sequence's length: only moving the place costs, by the distance moved.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace standin {

// `Item` must be cheap to move; slots in the gap hold moved-from items.
template <class Item>
class GapBuffer {
 public:
  std::size_t size() const { return items_.size() - GapLength(); }

  Item& operator[](std::size_t index) { return items_[Slot(index)]; }
  const Item& operator[](std::size_t index) const { return items_[Slot(index)]; }

  // Room for `count` items in all, so that filling it moves nothing.
  void reserve(std::size_t count) {
    if (count > items_.size()) Grow(count - items_.size());
  }

  void insert(std::size_t index, Item item) {
    MoveGap(index);
    if (GapLength() == 0) Grow(items_.size() / 8 + 64);
    items_[gapStart_++] = std::move(item);
  }

  // Removes the item at `index` and gives it back.
  Item erase(std::size_t index) {
    MoveGap(index + 1);
    return std::move(items_[--gapStart_]);
  }

  void clear() {
    items_.clear();
    gapStart_ = gapEnd_ = 0;
  }

  // Calls `visit` for each item, in order.
  template <class Visit>
  void ForEach(Visit visit) {
    for (std::size_t i = 0; i < gapStart_; ++i) visit(items_[i]);
    for (std::size_t i = gapEnd_; i < items_.size(); ++i) visit(items_[i]);
  }

 private:
  std::size_t GapLength() const { return gapEnd_ - gapStart_; }
  std::size_t Slot(std::size_t index) const {
    return index < gapStart_ ? index : index + GapLength();
  }

  // Moves the gap so that it starts at `index`.
  void MoveGap(std::size_t index) {
    if (index < gapStart_) {
      const std::size_t count = gapStart_ - index;
      std::move_backward(items_.begin() + index, items_.begin() + gapStart_,
                         items_.begin() + gapEnd_);
      gapStart_ -= count;
      gapEnd_ -= count;
    } else if (index > gapStart_) {
      const std::size_t count = index - gapStart_;
      std::move(items_.begin() + gapEnd_, items_.begin() + gapEnd_ + count,
                items_.begin() + gapStart_);
      gapStart_ += count;
      gapEnd_ += count;
    }
  }

  // Widens the gap by `extra` slots: the items after it go to the new end.
  void Grow(std::size_t extra) {
    const std::size_t tail = items_.size() - gapEnd_;
    items_.reserve(items_.size() + extra);  // exactly: no doubling
    items_.resize(items_.size() + extra);
    std::move_backward(items_.begin() + gapEnd_, items_.begin() + gapEnd_ + tail,
                       items_.end());
    gapEnd_ += extra;
  }

  std::vector<Item> items_;
  std::size_t gapStart_ = 0, gapEnd_ = 0;
};

}  // namespace standin
