// The code the ported GoogleTest suite checks: a small inventory of items
// with text helpers, written as a library under test would be.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace inventory {

// Stateless helpers trim, split, upper-case and parse text or average numbers, while Stock maps
// item names to counts and Ring queues values up to a capacity. Input that parse_count, Stock or
// pop refuses ends in a standard exception; a full ring is reported by push returning false
// instead. Stock and Ring take no locks, so threads that share one must guard it themselves.
inline std::string trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
  return std::string(text.substr(begin, end - begin));
}

inline std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    // For the last part end is npos, so end - start is huge and substr cuts it to what is left.
    // With "a," start becomes 2, the size of the text, which find and substr both accept, and an
    // empty second part follows.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

inline std::string to_upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

inline int parse_count(std::string_view text) {
  if (text.empty()) throw std::invalid_argument("empty count");
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') throw std::invalid_argument("not a count: " + std::string(text));
    value = value * 10 + (c - '0');
    // Checked after each digit, so value is at most 100000 before the next multiplication and
    // cannot pass 1000009, well within a 32-bit int.
    if (value > 100000) throw std::out_of_range("count too large");
  }
  return value;
}

class Stock {
 public:
  void add(const std::string& item, int count) {
    // Refused before counts_[item] can create an entry of zero.
    if (count <= 0) throw std::invalid_argument("count must be positive");
    counts_[item] += count;
  }
  void take(const std::string& item, int count) {
    auto found = counts_.find(item);
    if (found == counts_.end() || found->second < count) throw std::out_of_range("not enough " + item);
    found->second -= count;
    // An item taken down to zero leaves the map, so empty() and items() tell only of what is in
    // stock.
    if (found->second == 0) counts_.erase(found);
  }
  int count(const std::string& item) const {
    auto found = counts_.find(item);
    return found == counts_.end() ? 0 : found->second;
  }
  bool empty() const { return counts_.empty(); }
  std::vector<std::string> items() const {
    std::vector<std::string> names;
    for (const auto& [name, count] : counts_) names.push_back(name);
    return names;
  }

 private:
  std::map<std::string, int> counts_;
};

// A fixed-capacity ring of values, for the typed tests.
template <class T>
class Ring {
 public:
  explicit Ring(std::size_t capacity) : capacity_(capacity) {}
  bool push(const T& value) {
    if (values_.size() == capacity_) return false;
    values_.push_back(value);
    return true;
  }
  T pop() {
    if (values_.empty()) throw std::logic_error("pop from an empty ring");
    T front = values_.front();
    // Erasing the first element shifts the others down: the oldest value stays in front, and a pop
    // costs time in proportion to the size.
    values_.erase(values_.begin());
    return front;
  }
  std::size_t size() const { return values_.size(); }
  bool full() const { return values_.size() == capacity_; }

 private:
  std::size_t capacity_;
  std::vector<T> values_;
};

inline double average(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  double sum = 0.0;
  for (const double value : values) sum += value;
  return sum / static_cast<double>(values.size());
}

}  // namespace inventory
