#include "config/config_text_mask.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "text/log_masks.h"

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
    const bool top_level = depth_.size() == 1 && depth_[0] == '{';
    if (top_level && followed_by_colon(text_, end)) {
      key_ = decode_string_token(token);
      out_.append(token);
      return;
    }
    if (top_level && key_ == "sub") {
      out_.append(as_string_token(text::mask_subscription(decode_string_token(token))));
      return;
    }
    if (in_manual_servers()) {
      out_.append(as_string_token(text::mask_manual_link(decode_string_token(token))));
      return;
    }
    out_.append(token);
  }

  void on_other(char c) {
    if (c == '{' || c == '[') {
      if (c == '[' && depth_.size() == 1 && key_ == "manual_servers") {
        manual_servers_open_ = true;
      }
      depth_.push_back(c);
    } else if ((c == '}' || c == ']') && !depth_.empty()) {
      depth_.pop_back();
      if (depth_.size() == 1) {
        manual_servers_open_ = false;
      }
    } else if (c == ',' && depth_.size() == 1) {
      key_.clear();
    }
  }

  bool in_manual_servers() const {
    return manual_servers_open_ && depth_.size() == 2 && depth_[1] == '[';
  }

  std::string_view text_;
  std::string out_;
  std::vector<char> depth_;
  std::string key_;
  bool manual_servers_open_ = false;
};

}  // namespace

std::string mask_settings_text(std::string_view text) {
  return masker(text).run();
}

}  // namespace nimbra::config
