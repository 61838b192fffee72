#include "config/config_text_mask.h"

#include <nlohmann/json.hpp>

#include "text/log_masks.h"
#include "text/utf8.h"

namespace nimbra::config {
namespace {

// Returns the end of the JSON string token that starts with the quote at `begin`.
std::size_t string_token_end(std::string_view text, std::size_t begin) {
  for (std::size_t i = begin + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return text.size();
}

std::string decode_string_token(std::string_view token) {
  try {
    return nlohmann::json::parse(token).get<std::string>();
  } catch (const nlohmann::json::exception&) {
    return std::string(token);
  }
}

std::string as_string_token(const std::string& text) {
  return nlohmann::json(text).dump();
}

bool followed_by_colon(std::string_view text, std::size_t at) {
  const auto next = text.find_first_not_of(" \t\r\n", at);
  return next != std::string_view::npos && text[next] == ':';
}

// Walks the tokens of a JSON text. Only the top level's keys need telling apart from values:
// once a key is "sub" or "manual_servers", every text up to the next top-level member is masked,
// whatever shape its value has. The servers' names (the keys of the entries in "servers") are
// masked as server names.
class masker {
 public:
  explicit masker(std::string_view text) : text_(text) {}

  std::string run() {
    for (std::size_t i = 0; i < text_.size();) {
      const char c = text_[i];
      if (c == '"') {
        const std::size_t end = string_token_end(text_, i);
        on_string(text_.substr(i, end - i), end);
        i = end;
        continue;
      }
      on_other(c);
      out_.push_back(c);
      ++i;
    }
    return std::move(out_);
  }

 private:
  void on_string(std::string_view token, std::size_t end) {
    if (depth_ == 1 && followed_by_colon(text_, end)) {
      key_ = decode_string_token(token);
      out_.append(token);
    } else if (depth_ >= 1 && key_ == "sub") {
      out_.append(as_string_token(text::mask_subscription(decode_string_token(token))));
    } else if (depth_ >= 1 && key_ == "manual_servers") {
      out_.append(as_string_token(text::mask_manual_link(decode_string_token(token))));
    } else if (key_ == "servers" && depth_ == 3 && followed_by_colon(text_, end)) {
      append_server_name(token);
    } else {
      out_.append(token);
    }
  }

  // A server's name stays exactly as read unless its mask hides something.
  void append_server_name(std::string_view token) {
    const auto name = decode_string_token(token);
    const auto shown = text::mask_server_name(name);
    out_.append(shown == name ? std::string(token) : as_string_token(shown));
  }

  void on_other(char c) {
    if (c == '{' || c == '[') {
      ++depth_;
    } else if (c == '}' || c == ']') {
      --depth_;
    } else if (c == ',' && depth_ == 1) {
      key_.clear();
    }
  }

  std::string_view text_;
  std::string out_;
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
