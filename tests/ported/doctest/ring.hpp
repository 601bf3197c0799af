/*
 * Holds a ring buffer that overwrites its oldest item when full, and turns duration text into
 * milliseconds. Buffer keeps a fixed vector of slots with first_ as the oldest item's index and
 * size_ as the number in use; push and pop move these two and wrap around the end. parse_duration
 * walks the text in number and unit pairs and adds them up.
 */
#pragma once
// The code the ported doctest suite checks: a ring buffer of fixed capacity
// and a parser of durations ("1h30m", "250ms"). Small on purpose; what
// matters is how its suite is written.

#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace ring {

template <class T>
class Buffer {
 public:
  explicit Buffer(std::size_t capacity) : items_(capacity) {
    // A capacity of zero would make the remainders in push and pop divide by zero.
    if (capacity == 0) throw std::invalid_argument("a ring buffer needs room for one item");
  }

  void push(T item) {
    // When the buffer is full this index equals first_, so the new item replaces the oldest. With
    // 3 slots, first_ 0 and size_ 3, slot 0 is written and first_ becomes 1.
    items_[(first_ + size_) % items_.size()] = std::move(item);
    if (size_ == items_.size()) {
      first_ = (first_ + 1) % items_.size();
    } else {
      ++size_;
    }
  }

  T pop() {
    if (size_ == 0) throw std::out_of_range("pop from an empty ring buffer");
    T item = std::move(items_[first_]);
    first_ = (first_ + 1) % items_.size();
    --size_;
    return item;
  }

  // The reference points into the buffer, so a later push or pop can change what it shows; pop
  // returns the item by value.
  const T& front() const {
    if (size_ == 0) throw std::out_of_range("front of an empty ring buffer");
    return items_[first_];
  }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return items_.size(); }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == items_.size(); }

 private:
  std::vector<T> items_;
  std::size_t first_ = 0;
  std::size_t size_ = 0;
};

// "1h30m" is 5400000 milliseconds; units h, m, s and ms.
inline long long parse_duration(const std::string& text) {
  if (text.empty()) throw std::invalid_argument("an empty duration");
  long long total = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t digits = at;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // At least one digit is certain after this, so stoll does not get an empty string; it still
    // throws if the number is too large.
    if (digits == at) throw std::invalid_argument("no number at \"" + text.substr(at) + "\"");
    const long long number = std::stoll(text.substr(at, digits - at));
    // The unit runs to the next digit, so "ms" is read whole and not as "m". In "1h30m" the first
    // unit ends at index 2, where "30" begins.
    std::size_t unit_end = digits;
    while (unit_end < text.size() && (text[unit_end] < '0' || text[unit_end] > '9')) ++unit_end;
    const std::string unit = text.substr(digits, unit_end - digits);
    if (unit == "h") {
      total += number * 3600000;
    } else if (unit == "m") {
      total += number * 60000;
    } else if (unit == "s") {
      total += number * 1000;
    } else if (unit == "ms") {
      total += number;
    } else {
      throw std::invalid_argument("unknown unit \"" + unit + "\"");
    }
    at = unit_end;
  }
  return total;
}

inline double seconds(long long milliseconds) { return static_cast<double>(milliseconds) / 1000.0; }

}  // namespace ring
