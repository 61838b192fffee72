/*
 * Fetches the subscription's Clash answer, stores whether it offers load balancing and answers
 * with that value; it writes no configuration file.
 */
#include "commands/clash_commands.h"

#include "clash/clash_config.h"

namespace nimbra::commands {

boost::asio::awaitable<expected<bool>> check_auto_support() {
  auto answer = clash::fetch_clash_config("nimbra::commands");
  if (!answer) {
    co_return unexpected(std::move(answer).error());
  }
  co_return clash::store_auto_support(*answer);
}

}  // namespace nimbra::commands
