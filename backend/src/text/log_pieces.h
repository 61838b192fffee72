#pragma once

#include <concepts>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "platform/expected.h"
#include "platform/https_client.h"

namespace nimbra::cores {
struct AppError;
}  // namespace nimbra::cores

// The pieces a log line is made of (text/log_line.h), and so the list of what the log hides. A
// value from outside reaches a line only as one of the kinds below, and its kind decides how it is
// written: masked, escaped (text::log_safe), or as it stands. A piece holds a view of its value,
// made for the one call that logs it. Whatever a line holds, the sink writes each byte of an
// ill-formed UTF-8 sequence as \xNN (platform/log_sink.cpp).
namespace nimbra::log {

// A text known when the program is built (a literal or a constant), written as it stands.
class fixed_text {
 public:
  template <std::size_t N>
  consteval fixed_text(const char (&text)[N]) : fixed_text(std::string_view(text, N - 1)) {}
  consteval explicit fixed_text(std::string_view text) : text_(text) {
    // Reading every character keeps a text that only exists at run time out.
    for (const char c : text_) {
      if (c == '\0') {
        fixed_text_holds_no_nul();
      }
    }
  }
  constexpr std::string_view text() const { return text_; }

 private:
  static void fixed_text_holds_no_nul();
  std::string_view text_;
};

// A value of one of the kinds below that holds a single text.
template <class Kind>
class text_piece {
 public:
  explicit text_piece(std::string_view value) : value_(value) {}
  std::string_view value() const { return value_; }

 private:
  std::string_view value_;
};

// Masked: what the log never shows in full.

// A subscription (address or pasted text): a web address as its scheme and host, anything else by
// its length; escaped.
using subscription = text_piece<struct subscription_kind>;
// A share link, or a text that may hold one: its user id and every credential masked; escaped.
using share_link = text_piece<struct share_link_kind>;
// Decoded subscription text, each of its lines masked as a share link; escaped.
using link_lines = text_piece<struct link_lines_kind>;
// Base64 content, shown by its length alone.
using base64_length = text_piece<struct base64_length_kind>;

// A server's entry ({name: {"domain": host, "port": port}}) in its saved form, every name masked
// as a server's name; escaped in full (written by xray/server_entry_log.cpp).
class server_entry {
 public:
  explicit server_entry(const nlohmann::json& entry) : entry_(entry) {}
  const nlohmann::json& entry() const { return entry_; }

 private:
  const nlohmann::json& entry_;
};

// The settings text a load read: with "sub", "manual_servers" and the servers' names masked when
// it parsed as a JSON object, else by its length alone (written by config/settings_log_pieces.cpp).
class settings_text {
 public:
  settings_text(std::string_view text, const expected<nlohmann::json>& document)
      : text_(text), document_(document) {}
  std::string_view text() const { return text_; }
  const expected<nlohmann::json>& document() const { return document_; }

 private:
  std::string_view text_;
  const expected<nlohmann::json>& document_;
};

// An HTTPS failure of text::fetch_text, whose text holds the address only as its scheme and host;
// escaped together with the fixed text that leads it, if any, as one value.
class https_failure {
 public:
  explicit https_failure(const platform::https_failure& failure, fixed_text lead = fixed_text(""))
      : failure_(failure), lead_(lead) {}
  const platform::https_failure& failure() const { return failure_; }
  fixed_text lead() const { return lead_; }

 private:
  const platform::https_failure& failure_;
  fixed_text lead_;
};

// Escaped: outside values that hold no credential, shown with their control characters escaped.

// A server's host: the domain a share link names, or the one the page sends to pick a server.
using domain = text_piece<struct domain_kind>;
// What the settings reader says of a text it cannot parse (the token it quotes is masked there).
using settings_error = text_piece<struct settings_error_kind>;
// A stored subscription too short to be one (its JSON text under six bytes), shown to say why.
using short_sub = text_piece<struct short_sub_kind>;
// The version that the update endpoint answers.
using version_answer = text_piece<struct version_answer_kind>;

// As it stands: values declared shown on purpose.

// A path of the program's own: the data folder, the settings file or its backup.
class path {
 public:
  explicit path(const std::filesystem::path& value) : value_(value) {}
  const std::filesystem::path& value() const { return value_; }

 private:
  const std::filesystem::path& value_;
};

// An error text of the program's own or of the system's (a file, process, window or decoder
// failure), holding no outside value.
using failure_text = text_piece<struct failure_text_kind>;

// A flag of the settings as the document holds it: its compact JSON text, null when absent
// (written by config/settings_log_pieces.cpp).
class settings_flag {
 public:
  settings_flag(const nlohmann::json& document, std::string_view key)
      : document_(document), key_(key) {}
  const nlohmann::json& document() const { return document_; }
  std::string_view key() const { return key_; }

 private:
  const nlohmann::json& document_;
  std::string_view key_;
};

// The result of a core's start in its multi-line diagnostic form, whose text is quoted there
// (written by cores/start_result_log.cpp).
class start_result {
 public:
  explicit start_result(const expected<void, cores::AppError>& result) : result_(result) {}
  const expected<void, cores::AppError>& result() const { return result_; }

 private:
  const expected<void, cores::AppError>& result_;
};

// A count or a position: any integer type but bool and the character types, in decimal.
template <class T>
concept number =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
    !std::same_as<T, signed char> && !std::same_as<T, unsigned char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

template <class T, class... Kinds>
concept one_of = (std::same_as<T, Kinds> || ...);

// What a log line may hold: fixed text, numbers and the kinds above; no plain string.
template <class T>
concept log_piece =
    number<T> || one_of<T, fixed_text, subscription, share_link, link_lines, base64_length,
                        server_entry, settings_text, https_failure, domain, settings_error,
                        short_sub, version_answer, path, failure_text, settings_flag, start_result>;

// Each kind's writing: appends the piece to a line as its kind says.
void append(std::string& line, fixed_text piece);
void append(std::string& line, const subscription& piece);
void append(std::string& line, const share_link& piece);
void append(std::string& line, const link_lines& piece);
void append(std::string& line, const base64_length& piece);
void append(std::string& line, const server_entry& piece);
void append(std::string& line, const settings_text& piece);
void append(std::string& line, const https_failure& piece);
void append(std::string& line, const domain& piece);
void append(std::string& line, const settings_error& piece);
void append(std::string& line, const short_sub& piece);
void append(std::string& line, const version_answer& piece);
void append(std::string& line, const path& piece);
void append(std::string& line, const failure_text& piece);
void append(std::string& line, const settings_flag& piece);
void append(std::string& line, const start_result& piece);
template <number N>
void append(std::string& line, N piece) {
  line.append(std::to_string(piece));
}

}  // namespace nimbra::log
