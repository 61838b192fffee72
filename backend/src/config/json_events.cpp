#include "config/json_events.h"

#include <iterator>

namespace nimbra::config {
namespace {

// Walks a text byte by byte for the JSON reader, which takes one byte at a time, and counts the
// bytes it has passed.
class counting_iterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  counting_iterator(const char* at, std::size_t* passed) : at_(at), passed_(passed) {}

  reference operator*() const { return *at_; }
  counting_iterator& operator++() {
    ++at_;
    ++*passed_;
    return *this;
  }
  counting_iterator operator++(int) {
    auto before = *this;
    ++*this;
    return before;
  }
  bool operator==(const counting_iterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  std::size_t* passed_;
};

}  // namespace

bool json_events::read(std::string_view text) {
  taken_ = 0;
  const counting_iterator begin(text.data(), &taken_);
  const counting_iterator end(text.data() + text.size(), &taken_);
  return nlohmann::json::sax_parse(begin, end, this);
}

}  // namespace nimbra::config
