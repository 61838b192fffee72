#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nimbra::config {

// A handler of the JSON reader's events that knows, at each event, how many bytes of the text the
// reader has taken from it: the events carry no position of their own. Each event but a fault
// lets the reading go on unless a handler says otherwise, so a handler names only the events it
// looks at.
class json_events : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Reads `text` as one JSON value with blanks around it, sending its events here. Returns
  // whether it was read without a fault (an event that stops the reading counts as one).
  bool read(std::string_view text);

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
    return false;
  }

 protected:
  // The bytes taken so far: at an event, the text up to the end of what the event tells, or one
  // byte further after a number, since the reader takes the byte after a number to find its end
  // (it then counts that byte as not yet read).
  std::size_t taken() const { return taken_; }

 private:
  std::size_t taken_ = 0;
};

}  // namespace nimbra::config
