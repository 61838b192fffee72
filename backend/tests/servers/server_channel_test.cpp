/*
 * Checks how server_gathering carries Server records from sending ends to the awaiting
 * receive_all. A gathering filled to capacity still delivers every record, in send order, once its
 * senders are gone. A send to a gathering that no longer exists fails with an error.
 */
#include <gtest/gtest.h>

#include <boost/asio/this_coro.hpp>

#include "commands/server_channel.h"
#include "platform/async_runtime.h"

namespace nimbra::commands {
namespace {

namespace asio = boost::asio;

Server numbered(std::int32_t id) {
  Server server;
  server.id = id;
  return server;
}

asio::awaitable<std::vector<Server>> fill_then_end(std::size_t capacity) {
  server_gathering gathering(co_await asio::this_coro::executor, capacity);
  {
    const auto own = gathering.first_sending_end();
    for (std::size_t i = 0; i < capacity; ++i) {
      const sending_end sender = own;
      EXPECT_TRUE(co_await sender.send(numbered(static_cast<std::int32_t>(i))));
    }
  }
  co_return co_await gathering.receive_all();
}

TEST(server_channel, a_full_channel_delivers_every_record_before_it_ends) {
  const auto received = platform::block_on(fill_then_end(3));
  ASSERT_EQ(received.size(), 3u);
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(received[static_cast<std::size_t>(i)].id, i);
  }
}

asio::awaitable<expected<void>> send_after_the_call_is_gone() {
  // Destroying the gathering while a sending end still exists is what makes the later send fail.
  auto gathering = std::make_unique<server_gathering>(co_await asio::this_coro::executor, 1);
  const auto sender = gathering->first_sending_end();
  gathering.reset();
  co_return co_await sender.send(numbered(0));
}

TEST(server_channel, a_record_for_a_call_that_is_gone_fails_to_send) {
  const auto sent = platform::block_on(send_after_the_call_is_gone());
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), "Failed to send server result");
}

}  // namespace
}  // namespace nimbra::commands
