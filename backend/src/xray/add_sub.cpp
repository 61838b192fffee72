/*
 * Imports a subscription into the Xray servers folder and the settings. xray_add_sub creates the
 * servers folder under the app data directory while holding that directory's lock, then runs
 * import_content synchronously. import_content takes the subscription text, either fetched or as
 * given, decodes it from Base64 and checks that it is UTF-8. Only then does it store "sub" and
 * read "manual_servers" in one settings edit. It splits the decoded text into lines, adds the
 * manual links after them and imports each piece in order: it converts the piece, writes its file
 * and appends its entry to "servers" in a settings edit of its own.
 */
#include "xray/add_sub.h"

#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/app_data_dir.h"
#include "config/settings_document.h"
#include "platform/log.h"
#include "platform/private_folder.h"
#include "text/https_text.h"
#include "text/log_masks.h"
#include "text/log_text.h"
#include "text/utf8.h"
#include "utils/endpoints.h"
#include "xray/base64.h"
#include "xray/server_entry_log.h"
#include "xray/server_file.h"
#include "xray/share_link.h"

namespace nimbra::xray {
namespace {

using nlohmann::json;

constexpr std::string_view log_target = "nimbra::xray";

// Returns the Base64 content of the subscription: the answer of its address, or the text itself.
expected<std::string> subscription_content(const std::string& sub) {
  if (!sub.starts_with("https://")) {
    log::info(log_target, "Detected manual sub");
    return sub;
  }
  log::info(log_target, "sub starrts with https");
  auto body = text::fetch_text(sub);
  if (!body) {
    auto failure = std::move(body).error();
    // Only a failure at the request stage is logged here. A failure at any other stage is returned
    // with its text and no log line.
    if (failure.at == platform::https_failure::stage::request) {
      log::error(log_target, "ERROR: Could not get the sub: " + text::log_safe(failure.text));
    }
    return unexpected(std::move(failure.text));
  }
  log::info(log_target, "Got sub: " + text::mask_base64(*body));
  return std::move(*body);
}

expected<std::string> decoded_text(const std::string& content) {
  auto decoded = decode_base64(content);
  if (!decoded) {
    log::error(log_target, "ERROR: Could not decode from base64: " + decoded.error());
    // The decoder's own message, such as "Invalid input length 5.", is the failure returned.
    return decoded;
  }
  log::info(log_target, "decoded sub");
  // The UTF-8 check comes before store_sub, so text that decodes to invalid bytes fails without
  // touching the settings.
  if (!text::is_valid_utf8(*decoded)) {
    return unexpected("the decoded subscription is not UTF-8");
  }
  log::info(log_target, "Parsed sub: " + text::log_safe(text::mask_link_lines(*decoded)));
  return decoded;
}

// Returns the lines of the decoded text. A line break at its very end closes the last line and
// starts no line of its own; every other empty line stays, so that it fails the import.
std::vector<std::string> subscription_pieces(std::string_view text) {
  // Example: "a\nb\n" gives ["a", "b"] and "a\n\nb" gives ["a", "", "b"]. Empty text gives one
  // empty piece, which then fails conversion with "no "#" before the name".
  if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  std::vector<std::string> pieces;
  for (;;) {
    const auto end = text.find('\n');
    pieces.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      return pieces;
    }
    text.remove_prefix(end + 1);
  }
}

// Stores "sub" and returns "manual_servers" as the same reading of the settings holds it.
expected<json> store_sub(const std::string& sub) {
  json manual_servers;
  // "manual_servers" is read inside the same edit that writes "sub", so both come from one reading
  // of the settings. A failure of set_member or of the edit itself becomes the returned error.
  auto saved = config::edit_config([&](json& settings) -> expected<void> {
    manual_servers = config::member(settings, "manual_servers");
    if (auto set = config::set_member(settings, "sub", sub); !set) {
      return set;
    }
    log::info(log_target, "Updated sub in config");
    return {};
  });
  if (!saved) {
    return unexpected(std::move(saved).error());
  }
  log::info(log_target, "Updated config");
  return manual_servers;
}

expected<void> append_manual_links(const json& manual_servers, std::vector<std::string>& pieces) {
  // A missing or non-array "manual_servers" adds nothing. A single non-string element aborts the
  // whole import before any piece is imported.
  if (!manual_servers.is_array()) {
    return {};
  }
  for (const auto& link : manual_servers) {
    if (!link.is_string()) {
      return unexpected("ERROR: manual_servers holds a value that is not a link");
    }
    pieces.push_back(link.get<std::string>());
  }
  return {};
}

expected<void> import_piece(const std::string& piece, const std::filesystem::path& folder) {
  log::info(log_target, "Adding server xray: " + text::log_safe(text::mask_share_link(piece)));
  auto converted = share_link_to_outbound(piece, LinkRules::SubscriptionLine);
  if (!converted) {
    return unexpected(std::move(converted).error());
  }
  // The file is written before the settings edit. If that edit fails, the file stays in the folder
  // with no entry in "servers".
  if (auto written = write_server_file(folder, *converted); !written) {
    return written;
  }
  log::info(log_target, "Added server: " + text::log_safe(converted->host));
  // Each piece gets its own edit, so the entries of earlier pieces remain when a later piece
  // fails.
  auto saved = config::edit_config([&](json& settings) -> expected<void> {
    json servers = config::member(settings, "servers");
    if (!servers.is_array()) {
      return unexpected("ERROR: servers is not an array");
    }
    log::info(log_target, server_entry_log_line(converted->entry));
    servers.push_back(std::move(converted->entry));
    return config::set_member(settings, "servers", std::move(servers));
  });
  if (!saved) {
    return saved;
  }
  log::info(log_target, "FINAL config update" + std::string(utils::version_endpoint));
  return {};
}

expected<void> import_content(const std::string& sub, const std::filesystem::path& folder) {
  auto content = subscription_content(sub);
  if (!content) {
    return unexpected(std::move(content).error());
  }
  auto decoded = decoded_text(*content);
  if (!decoded) {
    return unexpected(std::move(decoded).error());
  }
  // "sub" is stored only after the content was obtained, decoded and found to be UTF-8. A fetch or
  // decode failure leaves the settings as they were.
  auto manual_servers = store_sub(sub);
  if (!manual_servers) {
    return unexpected(std::move(manual_servers).error());
  }
  auto pieces = subscription_pieces(*decoded);
  // The count covers only the subscription lines; the manual links are appended after it is
  // logged.
  log::info(log_target, "Got " + std::to_string(pieces.size()) + " servers");
  // The manual links come after the subscription lines and go through the same SubscriptionLine
  // rules in import_piece. Every call appends their entries to "servers" again.
  if (auto appended = append_manual_links(*manual_servers, pieces); !appended) {
    return appended;
  }
  for (const auto& piece : pieces) {
    if (auto imported = import_piece(piece, folder); !imported) {
      return imported;
    }
  }
  return {};
}

}  // namespace

boost::asio::awaitable<expected<void>> xray_add_sub(std::string sub, cores::CoreProcess& xray) {
  log::info(log_target, "Adding sub xray: " + text::log_safe(text::mask_subscription(sub)));
  {
    // The guard of the app data directory lives only inside this block, so it is released before
    // the import runs.
    auto data_dir = co_await config::APP_DATA_DIR.lock();
    platform::make_private_folders(*data_dir / "servers");
  }
  log::info(log_target, "created dir");
  log::info(log_target, "Created client");
  co_return import_content(sub, xray.config_path);
}

}  // namespace nimbra::xray
