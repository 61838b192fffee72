#include "xray/xray_process.h"

#include <string>

#include "cores/core_lifecycle.h"

namespace nimbra::xray {
namespace {

constexpr cores::core_row xray_row{
    .executable = "xray",
    .log_target = "nimbra::xray",
    .start_line = "Run Xray: ",
    .create_failure = "ERROR: Could not create xray binary command: ",
    .spawn_failure = "ERROR: Could not spawn xray binary: ",
    .stop_line = "Stopping xray",
};

// A NUL would cut the path short where the system takes it, so it is refused with the separators.
bool names_a_file_in_the_folder(std::string_view server) {
  return server.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

}  // namespace

cores::core_start run_xray(cores::CoreProcess& xray, std::string_view server) {
  if (!names_a_file_in_the_folder(server)) {
    return unexpected(cores::AppError{cores::AppError::variant::Config,
                                      "ERROR: Invalid server name: " + std::string(server)});
  }
  const auto path = xray.config_path / (std::string(server) + ".json");
  return cores::start_core(xray, xray_row, {"run", "-c", path.string()}, server);
}

void stop_xray(cores::CoreProcess& xray) {
  cores::stop_core(xray, xray_row);
}

}  // namespace nimbra::xray
