#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace querno {

// The output strings of one step of the command stream, in the order they
// are sent. Each one goes to SendToPrinter by itself: after a time-out with
// status 17 the whole current string is sent again, so the grouping is part
// of what the printer receives. The buffers are kept for reuse.
class OutputStrings {
 public:
  void Clear() {
    bytes_.clear();
    ends_.clear();
  }
  // One string made of the pieces; an empty string sends nothing and is left out.
  void Add(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    if (a.size() + b.size() + c.size() == 0) return;
    bytes_.append(a);
    bytes_.append(b);
    bytes_.append(c);
    ends_.push_back(bytes_.size());
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  std::vector<std::string> ToVector() const {
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < size(); ++i) strings.emplace_back((*this)[i]);
    return strings;
  }
  // All strings one after the other, as the printer receives them.
  const std::string& Joined() const { return bytes_; }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

}  // namespace querno
