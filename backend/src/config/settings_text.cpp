#include "config/settings_text.h"

#include <algorithm>
#include <array>
#include <string>

#include "config/json_events.h"
#include "text/log_masks.h"

namespace nimbra::config {
namespace {

using nlohmann::json;

// Where the JSON reader stands, as it counts: lines from 1, and in a line the bytes since the line
// feed before it.
struct reader_position {
  std::size_t line;
  std::size_t column;
};

// Returns where the reader stands once it has read `read` bytes of `text` (reading the end of the
// text counts as one more).
reader_position position_after(std::string_view text, std::size_t read) {
  const auto before = text.substr(0, std::min(read, text.size()));
  const auto line_feed = before.rfind('\n');
  return {1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')),
          line_feed == std::string_view::npos ? read : read - line_feed - 1};
}

std::string position_text(reader_position at) {
  return " at line " + std::to_string(at.line) + " column " + std::to_string(at.column);
}

// Returns the fault's description without the lead that the reader writes before it: the fault's
// kind and number, and for a syntax error its line and column, which are told here in a form of
// their own. The lead is the one that the reader makes for the same fault at the same place.
std::string_view description(const json::exception& fault, bool syntax, std::size_t position,
                             reader_position at) {
  const nlohmann::detail::position_t place{position, at.column, at.line - 1};
  const std::string lead = syntax ? json::parse_error::create(fault.id, place, "", nullptr).what()
                                  : json::out_of_range::create(fault.id, "", nullptr).what();
  const std::string_view what = fault.what();
  return what.starts_with(lead) ? what.substr(lead.size()) : what;
}

// The reader's words right before the piece of the text that a description quotes.
constexpr std::array<std::string_view, 2> quote_leads = {"; last read: '",
                                                         "number overflow parsing '"};

// Returns the description with the piece of the text that it quotes, `piece`, shown by its length
// in place of the quoted piece: in a text that does not parse any piece may be the subscription or
// a link with its user id, so what stays shown is always the reader's own text.
std::string masked(std::string_view description, std::string_view piece) {
  for (const auto lead : quote_leads) {
    const auto at = description.find(lead);
    if (at == std::string_view::npos) {
      continue;
    }
    const auto piece_begin = at + lead.size();
    const auto after = std::min(piece_begin + piece.size() + 1, description.size());
    return std::string(description.substr(0, piece_begin - 1))
        .append(text::mask_base64(piece))
        .append(description.substr(after));
  }
  return std::string(description);
}

// Builds the document with the reader's own builder, as its parse does, and stops at the first
// fault: a text that does not parse, a number beyond the range of a double, or a level too deep.
class settings_reader final : public json_events {
 public:
  explicit settings_reader(std::string_view text) : text_(text) {}

  expected<json> run() {
    if (!read(text_)) {
      return unexpected(std::move(fault_));
    }
    return std::move(document_);
  }

  bool null() override { return builder_.null(); }
  bool boolean(bool value) override { return builder_.boolean(value); }
  bool number_integer(number_integer_t value) override { return builder_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) override { return builder_.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& as_read) override {
    return builder_.number_float(value, as_read);
  }
  bool string(string_t& value) override { return builder_.string(value); }
  bool binary(binary_t& value) override { return builder_.binary(value); }
  bool key(string_t& value) override { return builder_.key(value); }
  bool start_object(std::size_t size) override { return deeper() && builder_.start_object(size); }
  bool end_object() override {
    --depth_;
    return builder_.end_object();
  }
  bool start_array(std::size_t size) override { return deeper() && builder_.start_array(size); }
  bool end_array() override {
    --depth_;
    return builder_.end_array();
  }

  bool parse_error(std::size_t position, const std::string& piece,
                   const json::exception& fault) override {
    // The other fault that reaches here is a number beyond the range of a double, told without
    // its place.
    const bool syntax = dynamic_cast<const json::parse_error*>(&fault) != nullptr;
    auto at = position_after(text_, position);
    // The reader reads the byte after a number to find its end and then puts it back; a line feed
    // put back leaves it at column 0 of the number's line.
    if (taken() == position + 1 && text_[position] == '\n') {
      at.column = 0;
    }
    fault_ = masked(description(fault, syntax, position, at), piece);
    if (syntax) {
      fault_.append(position_text(at));
    }
    return false;
  }

 private:
  // Goes one level deeper, unless that is deeper than the bound. The reader has just taken the
  // bracket that opens the level.
  bool deeper() {
    if (++depth_ <= max_settings_depth) {
      return true;
    }
    fault_ = "nesting deeper than " + std::to_string(max_settings_depth) + " levels" +
             position_text(position_after(text_, taken()));
    return false;
  }

  std::string_view text_;
  json document_;
  nlohmann::detail::json_sax_dom_parser<json> builder_{document_, false};
  int depth_ = 0;
  std::string fault_;
};

}  // namespace

expected<nlohmann::json> parse_settings_text(std::string_view text) {
  return settings_reader(text).run();
}

}  // namespace nimbra::config
