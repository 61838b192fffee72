#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "commands/server.h"
#include "platform/expected.h"

// The bounded channel over which one call of the server list gathers its tasks' records.
namespace nimbra::commands {

namespace detail {
struct server_channel_state;
}

// One sending end of a call's channel. A copy is a further sending end; the channel ends once the
// last sending end is gone.
class sending_end {
 public:
  // Sends one record. Fails with "Failed to send server result" when the call is gone.
  boost::asio::awaitable<expected<void>> send(Server server) const;

 private:
  friend class server_gathering;
  struct token;
  explicit sending_end(std::shared_ptr<token> shared) : token_(std::move(shared)) {}
  std::shared_ptr<token> token_;
};

// The receiving side, owned by the call. Senders fail once it is gone.
class server_gathering {
 public:
  server_gathering(boost::asio::any_io_executor executor, std::size_t capacity);
  ~server_gathering();
  server_gathering(const server_gathering&) = delete;
  server_gathering& operator=(const server_gathering&) = delete;

  // Returns the first sending end; further ones are its copies.
  sending_end first_sending_end();

  // Returns the records in their order of arrival, once no sending end is left.
  boost::asio::awaitable<std::vector<Server>> receive_all();

 private:
  std::shared_ptr<detail::server_channel_state> state_;
};

}  // namespace nimbra::commands
