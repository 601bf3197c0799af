#pragma once
// Fields taken one after another from a fuzz input. Past the end every
// field reads as zeros or empty, so any input is a valid one.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace fuzz {

class ByteReader {
 public:
  explicit ByteReader(std::string_view data) : data_(data) {}

  bool empty() const { return data_.empty(); }

  std::uint8_t byte() {
    if (data_.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(data_.front());
    data_.remove_prefix(1);
    return value;
  }

  // A field of a length given by the byte in front of it.
  std::string_view counted() { return bytes(byte()); }

  std::string_view bytes(std::size_t count) {
    const std::string_view taken = data_.substr(0, count);
    data_.remove_prefix(taken.size());
    return taken;
  }

  std::string_view rest() { return bytes(data_.size()); }

  // Eight bytes in memory order, zero-filled when the input runs out.
  template <class T>
  T eight_bytes() {
    static_assert(sizeof(T) == 8);
    char buffer[8] = {};
    const std::string_view taken = bytes(8);
    std::memcpy(buffer, taken.data(), taken.size());
    T value;
    std::memcpy(&value, buffer, sizeof value);
    return value;
  }

 private:
  std::string_view data_;
};

}  // namespace fuzz
