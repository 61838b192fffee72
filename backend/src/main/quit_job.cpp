#include "main/quit_job.h"

#include "platform/log.h"
#include "sing_box/sing_box_process.h"
#include "system_proxy/system_proxy.h"
#include "xray/core_process.h"
#include "xray/xray_process.h"

namespace nimbra::main {

boost::asio::awaitable<void> cleanup_before_quit() {
  log::info("nimbra::utils", "Reseting system proxy");
  // A failed reset is not logged and does not keep the cores from being stopped.
  (void)system_proxy::unset_system_proxy();

  auto xray_core = co_await xray::XRAY_PROCESS.lock();
  xray::stop_xray(*xray_core);
  auto sing_box_core = co_await xray::SING_BOX_PROCESS.lock();
  sing_box::stop_sing_box(*sing_box_core);
  // The guards go in reverse order: SING_BOX_PROCESS first, then XRAY_PROCESS.
}

}  // namespace nimbra::main
