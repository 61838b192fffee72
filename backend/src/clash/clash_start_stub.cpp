#include "clash/clash_start.h"
#include "platform/log.h"

namespace nimbra::clash {

// Stands in until the Clash configuration is built; replace this file with the real branch.
xray::core_start start_clash(xray::CoreProcess&) {
  constexpr std::string_view text = "ERROR: Clash mode is not available in this build";
  log::error("nimbra::clash", text);
  return unexpected(xray::AppError{xray::AppError::variant::Main, std::string(text)});
}

}  // namespace nimbra::clash
