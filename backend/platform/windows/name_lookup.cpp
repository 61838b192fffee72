#include "platform/name_lookup.h"

#include <memory>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nimbra::platform {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

constexpr std::size_t lookup_threads = 16;

asio::thread_pool& lookup_pool() {
  // Never destroyed: a lookup may still be running while static destructors run at exit.
  static auto* pool = new asio::thread_pool(lookup_threads);
  return *pool;
}

using answer_channel =
    asio::experimental::concurrent_channel<void(error_code, std::vector<tcp::endpoint>)>;

}  // namespace

asio::awaitable<expected<std::vector<tcp::endpoint>>> look_up_tcp(std::string host,
                                                                  std::uint16_t port) {
  auto answer = std::make_shared<answer_channel>(co_await asio::this_coro::executor, 1);
  asio::post(lookup_pool(), [answer, host = std::move(host), port] {
    tcp::resolver resolver(lookup_pool().get_executor());
    error_code failure;
    const auto results = resolver.resolve(host, std::to_string(port), failure);
    std::vector<tcp::endpoint> endpoints;
    for (const auto& result : results) {
      endpoints.push_back(result.endpoint());
    }
    answer->try_send(failure, std::move(endpoints));
  });
  auto [failure, endpoints] = co_await answer->async_receive(asio::as_tuple(asio::use_awaitable));
  if (failure) {
    co_return unexpected(failure.message());
  }
  co_return std::move(endpoints);
}

}  // namespace nimbra::platform
