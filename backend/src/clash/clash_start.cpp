/*
 * Runs the Clash branch of start: it writes the configuration, turning a failure there into a
 * Config error, then starts mihomo on that file.
 */
#include "clash/clash_start.h"

#include "clash/clash_config.h"
#include "clash/mihomo_process.h"

namespace nimbra::clash {

cores::core_start start_clash(cores::CoreProcess& clash) {
  if (auto written = add_clash_config(clash.config_path); !written) {
    return unexpected(
        cores::AppError{cores::AppError::variant::Config, std::move(written).error()});
  }
  return start_mihomo(clash);
}

}  // namespace nimbra::clash
