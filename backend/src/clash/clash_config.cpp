/*
 * Builds mihomo's configuration from the subscription. fetch_clash_config reads the "sub" address
 * from the settings and downloads its answer with a Clash User-Agent. store_auto_support records
 * in the settings whether that answer offers load balancing. clash_file_text puts a fixed head
 * before the answer and removes two GEOIP direct rules from it. add_clash_config runs these steps
 * in that order and writes the file only when load balancing is offered.
 */
#include "clash/clash_config.h"

#include "config/settings_document.h"
#include "config/settings_store.h"
#include "platform/file_replace.h"
#include "text/https_text.h"
#include "text/log_line.h"
#include "xray/text_pieces.h"

namespace nimbra::clash {
namespace {

constexpr std::string_view log_target = "nimbra::clash";
// The head sets the mixed port and rule mode, and its blank line divides it from the appended
// answer.
constexpr std::string_view file_head = "mixed-port: 61000\nmode: rule\n\n";

// Replaces the file as a whole, so that a killed program or a full disk never leaves mihomo a
// configuration in part.
expected<void> write_clash_file(const std::filesystem::path& config_path, std::string_view text) {
  // replace_file reports which step failed, so a failure to create the file can get its own
  // message.
  auto replaced = platform::replace_file(config_path, text);
  if (replaced) {
    return {};
  }
  // Only a failure to create the file is logged here; a failure at any other step returns its
  // description unlogged.
  if (replaced.error().at == platform::replace_failure::step::create) {
    return unexpected(log::error(log_target, "ERROR: Could not create file: {}",
                                 log::failure_text(replaced.error().description)));
  }
  return unexpected(std::move(replaced.error().description));
}

}  // namespace

expected<std::string> fetch_clash_config(std::string_view target) {
  auto settings = config::load_config();
  if (!settings) {
    return unexpected(std::move(settings).error());
  }
  const auto sub = config::member(*settings, "sub");
  if (!sub.is_string()) {
    return unexpected("ERROR: sub is not a text");
  }
  auto answer =
      text::fetch_text(sub.get<std::string>(), platform::https_header{"User-Agent", "Clash"});
  if (!answer) {
    const auto& failure = answer.error();
    // The lead separates a failed request from a failed body read; the returned text is the lead
    // followed by the failure's own text.
    const log::fixed_text lead =
        failure.at == platform::https_failure::stage::request
            ? log::fixed_text("ERROR: Could not get the sub: ")
            : log::fixed_text("ERROR: Could not unwrap clash response text");
    log::error(target, "{}", log::https_failure(failure, lead));
    return unexpected(std::string(lead.text()) + failure.text);
  }
  return std::move(*answer);
}

bool offers_load_balance(std::string_view answer) {
  return answer.find("load-balance") != std::string_view::npos;
}

expected<bool> store_auto_support(std::string_view answer) {
  // The flag is stored whether it is true or false, so an answer without load balancing clears an
  // earlier true.
  const bool offered = offers_load_balance(answer);
  auto saved = config::edit_config([&](nlohmann::json& settings) {
    return config::set_member(settings, "auto_support", offered);
  });
  if (!saved) {
    return unexpected(std::move(saved).error());
  }
  return offered;
}

std::string clash_file_text(std::string_view answer) {
  std::string text(file_head);
  // Only the exact rule text is removed; the indentation before it and the line break after it
  // stay in the file.
  text.append(xray::replace_all(xray::replace_all(answer, "- GEOIP, CN, DIRECT", ""),
                                "- GEOIP, RU, DIRECT", ""));
  return text;
}

expected<void> add_clash_config(const std::filesystem::path& config_path) {
  log::info(log_target, "Add Clash config");
  auto answer = fetch_clash_config(log_target);
  if (!answer) {
    return unexpected(std::move(answer).error());
  }
  auto offered = store_auto_support(*answer);
  if (!offered) {
    return unexpected(std::move(offered).error());
  }
  // Without load balancing nothing is written and the call succeeds, and a file already at the
  // path is left as it was.
  if (!*offered) {
    return {};
  }
  return write_clash_file(config_path, clash_file_text(*answer));
}

}  // namespace nimbra::clash
