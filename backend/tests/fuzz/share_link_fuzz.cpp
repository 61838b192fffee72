// The share-link conversion on any link, by both sets of cutting rules: a converted link names a
// file inside the servers folder, its document and entry can be saved and its entry logged. The
// masks for the log take any link, line or subscription as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/settings_document.h"
#include "text/log_masks.h"
#include "xray/server_entry_log.h"
#include "xray/share_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using nimbra::xray::LinkRules;
  const std::string_view link(reinterpret_cast<const char*>(data), size);
  (void)nimbra::text::mask_link_lines(link);
  (void)nimbra::text::mask_subscription(link);
  for (const auto rules : {LinkRules::Single, LinkRules::SubscriptionLine}) {
    const auto converted = nimbra::xray::share_link_to_outbound(link, rules);
    if (!converted) {
      continue;
    }
    const std::string_view file_name = converted->file_name;
    if (!file_name.ends_with(".json") ||
        file_name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
      std::abort();
    }
    (void)nimbra::config::saved_form(converted->document);
    (void)nimbra::config::saved_form(converted->entry);
    (void)nimbra::xray::server_entry_log_line(converted->entry);
  }
  return 0;
}
