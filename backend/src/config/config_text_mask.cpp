#include "config/config_text_mask.h"

#include <nlohmann/json.hpp>

#include "config/json_events.h"
#include "text/log_masks.h"
#include "text/utf8.h"

namespace nimbra::config {
namespace {

std::string as_string_token(const std::string& text) {
  return nlohmann::json(text).dump();
}

// Copies a settings text, putting masks in place of some of its texts as the JSON reader's events
// tell them apart. Only the top level's keys need telling apart from values: once a key is "sub"
// or "manual_servers", every text up to the next top-level key is masked, whatever shape its value
// has. The servers' names (the keys of the entries in "servers") are masked as server names.
class masker final : public json_events {
 public:
  explicit masker(std::string_view text) : text_(text) {}

  std::string run() {
    if (!read(text_)) {
      return describe_settings_text_by_length(text_);
    }
    // The reader ends the text at a NUL byte after the document; what follows is never read, so it
    // is shown by its length alone.
    out_.append(text_.substr(copied_, taken() - copied_));
    if (taken() < text_.size()) {
      out_.append(text::mask_base64(text_.substr(taken())));
    }
    return std::move(out_);
  }

 private:
  bool key(string_t& key) override {
    if (depth_ == 1) {
      key_ = key;
      passed();
    } else if (key_ == "servers" && depth_ == 3) {
      append_server_name(key);
    } else {
      string(key);
    }
    return true;
  }

  bool string(string_t& value) override {
    if (key_ == "sub") {
      replace(text::mask_subscription(value));
    } else if (key_ == "manual_servers") {
      replace(text::mask_manual_link(value));
    } else {
      passed();
    }
    return true;
  }

  bool start_object(std::size_t) override { return deeper(1); }
  bool end_object() override { return deeper(-1); }
  bool start_array(std::size_t) override { return deeper(1); }
  bool end_array() override { return deeper(-1); }

  bool deeper(int levels) {
    depth_ += levels;
    return true;
  }

  // A server's name stays exactly as read unless its mask hides something.
  void append_server_name(const std::string& name) {
    if (const auto shown = text::mask_server_name(name); shown != name) {
      replace(shown);
    } else {
      passed();
    }
  }

  // The text that the reader has just read ends where it stands; between the end of one text and
  // the quote that opens the next stand only blanks, brackets, commas, colons, numbers and words.
  void replace(const std::string& shown) {
    const auto begin = text_.find('"', token_search_);
    out_.append(text_.substr(copied_, begin - copied_)).append(as_string_token(shown));
    copied_ = token_search_ = taken();
  }

  void passed() { token_search_ = taken(); }

  std::string_view text_;
  std::string out_;
  std::size_t copied_ = 0;
  std::size_t token_search_ = 0;
  int depth_ = 0;
  std::string key_;
};

}  // namespace

std::string mask_settings_text(std::string_view json_object_text) {
  return masker(json_object_text).run();
}

std::string describe_settings_text_by_length(std::string_view text) {
  const auto count = text::count_characters(text);
  std::string out = "[";
  out.append(std::to_string(count))
      .append(count == 1 ? " character, not a JSON object]" : " characters, not a JSON object]");
  return out;
}

}  // namespace nimbra::config
