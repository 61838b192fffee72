/*
 * Lists or tests the servers found in the settings. gather_servers reads the "servers" array and
 * starts one detached task per readable entry on the current executor. It then collects the tasks'
 * records through a server_gathering channel sized to the array. Listing keeps the order in which
 * records arrive, while testing, which passes a timeout, sorts them by speed. Both answer with the
 * records as a JSON array.
 */
#include "commands/server_commands.h"

#include <optional>
#include <string_view>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>

#include "commands/server_channel.h"
#include "commands/server_entry.h"
#include "commands/server_order.h"
#include "commands/server_tasks.h"
#include "config/settings_document.h"
#include "config/settings_store.h"
#include "text/log_line.h"

namespace nimbra::commands {
namespace {

namespace asio = boost::asio;
using nlohmann::json;

constexpr std::string_view log_target = "nimbra::commands";

// Starts one task per server entry; `timeout` is set for the connect test.
void start_tasks(const json& servers, std::optional<std::int32_t> timeout,
                 const asio::any_io_executor& executor, const sending_end& own) {
  for (std::size_t i = 0; i < servers.size(); ++i) {
    auto entry = read_server_entry(servers[i]);
    // Unreadable entries are skipped but ids still follow array positions, so ids can have gaps:
    // with only entries 0 and 2 valid, the ids are 0 and 2.
    if (!entry) {
      continue;
    }
    const auto id = static_cast<std::int32_t>(i);
    if (timeout) {
      asio::co_spawn(executor,
                     test_server_task(id, std::move(entry->name), std::move(entry->domain),
                                      entry->port, *timeout, own),
                     asio::detached);
    } else {
      asio::co_spawn(
          executor,
          list_server_task(id, std::move(entry->name), std::move(entry->domain), entry->port, own),
          asio::detached);
    }
  }
}

asio::awaitable<expected<json>> gather_servers(log::fixed_text first_line,
                                               std::optional<std::int32_t> timeout) {
  log::info(log_target, "{}", first_line);
  auto document = config::load_config();
  if (!document) {
    co_return unexpected(std::move(document).error());
  }
  const json servers = config::member(*document, "servers");
  // A missing or non-array "servers" member is logged and answered with an empty list, not with an
  // error.
  if (!servers.is_array()) {
    log::error(log_target, "No servers in config found");
    co_return json::array();
  }
  // An empty array returns at once, before any channel or task is made.
  if (servers.empty()) {
    co_return json::array();
  }
  const auto executor = co_await asio::this_coro::executor;
  // The capacity equals the entry count, one record per task, so a task's send does not normally
  // wait for room.
  server_gathering gathering(executor, servers.size());
  // The sending end passed here is a temporary. Once start_tasks returns, only the tasks' copies
  // keep the channel open, so receive_all ends when the last task finishes, or at once if every
  // entry was skipped.
  start_tasks(servers, timeout, executor, gathering.first_sending_end());

  auto received = co_await gathering.receive_all();
  // Only a test sorts; a plain listing keeps the order in which the tasks finished.
  if (timeout) {
    sort_servers_by_speed(received);
  }
  json answer = json::array();
  for (const auto& server : received) {
    answer.push_back(serialize_server(server));
  }
  co_return answer;
}

}  // namespace

asio::awaitable<expected<json>> get_servers() {
  co_return co_await gather_servers("Getting servers", std::nullopt);
}

asio::awaitable<expected<json>> test_servers(std::int32_t timeout) {
  co_return co_await gather_servers("Testing servers", timeout);
}

}  // namespace nimbra::commands
