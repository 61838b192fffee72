#include "clash/clash_start.h"

#include "clash/clash_config.h"
#include "clash/mihomo_process.h"

namespace nimbra::clash {

xray::core_start start_clash(xray::CoreProcess& clash) {
  if (auto written = add_clash_config(clash.config_path); !written) {
    return unexpected(xray::AppError{xray::AppError::variant::Config, std::move(written).error()});
  }
  return start_mihomo(clash);
}

}  // namespace nimbra::clash
