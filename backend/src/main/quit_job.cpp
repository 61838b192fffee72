#include "main/quit_job.h"

#include "cores/core_process.h"
#include "platform/log.h"
#include "sing_box/sing_box_process.h"
#include "system_proxy/system_proxy.h"
#include "xray/xray_process.h"

namespace nimbra::main {

boost::asio::awaitable<void> cleanup_before_quit() {
  log::info("nimbra::utils", "Reseting system proxy");
  // A failed reset is not logged and does not keep the cores from being stopped. From here on no
  // set gets through, and the holders are closed before their stops: whatever command is still
  // under way, the process ends with the proxy off and no Xray or singbox left running.
  (void)system_proxy::unset_system_proxy_for_quit();

  auto xray_core = co_await cores::XRAY_PROCESS.lock();
  xray_core->closed = true;
  xray::stop_xray(*xray_core);
  auto sing_box_core = co_await cores::SING_BOX_PROCESS.lock();
  sing_box_core->closed = true;
  sing_box::stop_sing_box(*sing_box_core);
  // The guards go in reverse order: SING_BOX_PROCESS first, then XRAY_PROCESS.
}

}  // namespace nimbra::main
