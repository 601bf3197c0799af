/*
 * Keeps item counts in one name-ordered map inside Inventory and turns them into text and back.
 * add refuses counts below one and remove erases an entry that reaches zero, so the queries can
 * read the map as it stands. save writes one name,count line per entry; load cuts such lines with
 * split, which trims its parts, and passes them to add, so a file meets the same checks as a
 * direct call.
 */
#pragma once
// The code the ported Catch2 suite checks: a stock list of items with
// counts, saved to and loaded from a text file, and the text helpers it
// parses with. Small on purpose; what matters is how its suite is written.

#include <cstddef>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace shop {

inline std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Text of nothing but blanks ends here; otherwise substr would get npos as its start and throw.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  // getline gives no part after a final separator, so "apple," yields one part and "" yields none.
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(trim(part));
  return parts;
}

struct Item {
  std::string name;
  int count = 0;
  bool operator==(const Item& other) const { return name == other.name && count == other.count; }
};

inline std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << item.name << " x" << item.count;
}

class Inventory {
 public:
  void add(const std::string& name, int count) {
    if (name.empty()) throw std::invalid_argument("an item needs a name");
    if (count <= 0) throw std::out_of_range("cannot add " + std::to_string(count) + " of " + name);
    // A new name starts at zero here, so first and later additions take the same path.
    items_[name] += count;
  }

  void remove(const std::string& name, int count) {
    const auto found = items_.find(name);
    if (found == items_.end()) throw std::runtime_error("no " + name + " in stock");
    // The check comes before the subtraction, so a refused removal leaves the count as it was.
    if (found->second < count)
      throw std::out_of_range("only " + std::to_string(found->second) + " of " + name);
    found->second -= count;
    if (found->second == 0) items_.erase(found);
  }

  int count(const std::string& name) const {
    const auto found = items_.find(name);
    return found == items_.end() ? 0 : found->second;
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  std::vector<Item> items() const {
    std::vector<Item> all;
    for (const auto& [name, count] : items_) all.push_back({name, count});
    return all;
  }

  std::string summary() const {
    std::string text;
    for (const auto& [name, count] : items_) {
      // Stored names are not empty, so text is empty just before the first entry.
      if (!text.empty()) text += ", ";
      text += name + "=" + std::to_string(count);
    }
    return text;
  }

  void save(const std::string& path) const {
    std::ofstream out(path);
    for (const auto& [name, count] : items_) out << name << ',' << count << '\n';
  }

  static Inventory load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    Inventory inventory;
    std::string line;
    while (std::getline(in, line)) {
      const auto parts = split(line, ',');
      // A blank line gives no parts and is refused too. A name found on two lines has its counts
      // added together.
      if (parts.size() != 2) throw std::runtime_error("bad line: " + line);
      inventory.add(parts[0], std::stoi(parts[1]));
    }
    return inventory;
  }

 private:
  std::map<std::string, int> items_;
};

// A price kept in cents, printed by the suite's own StringMaker.
struct Price {
  long cents = 0;
  bool operator==(const Price& other) const { return cents == other.cents; }
};

inline double average(const std::vector<double>& values) {
  double sum = 0;
  for (const double value : values) sum += value;
  // Zero for no values, where the division would give NaN.
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

}  // namespace shop
