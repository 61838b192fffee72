#include "commands/server_tasks.h"

#include <utility>

#include "utils/connect_test.h"
#include "utils/country_code.h"

namespace nimbra::commands {
namespace {

// A name without a country code is listed with the empty code rather than left out.
std::string country_code_of(const std::string& name) {
  return utils::get_country_code(name).value_or("");
}

}  // namespace

boost::asio::awaitable<expected<void>> list_server_task(std::int32_t id, std::string name,
                                                        std::string domain, std::uint16_t port,
                                                        sending_end sender) {
  auto country_code = country_code_of(name);
  // A named record, not a braced temporary in the co_await: see platform/co_await_temporaries.h.
  Server server{id, std::move(name), std::move(domain), port, 0, false, std::move(country_code)};
  auto sent = co_await sender.send(std::move(server));
  co_return sent;
}

boost::asio::awaitable<expected<void>> test_server_task(std::int32_t id, std::string name,
                                                        std::string domain, std::uint16_t port,
                                                        std::int32_t timeout, sending_end sender) {
  const auto speed = co_await utils::measure_speed(domain, port, timeout);
  auto country_code = country_code_of(name);
  Server server{id,    std::move(name), std::move(domain),      port,
                speed, false,           std::move(country_code)};
  auto sent = co_await sender.send(std::move(server));
  co_return sent;
}

}  // namespace nimbra::commands
