#include "platform/name_lookup.h"

// Asio's headers bring in winsock2.h before windows.h.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/windows/object_handle.hpp>

#include <ws2tcpip.h>

#include <cstring>
#include <memory>
#include <utility>

#include "platform/strand_call.h"
#include "platform/windows/wide_text.h"

// MinGW-w64 12's ws2tcpip.h declares neither function (ws2_32's import library has both) and
// points ADDRINFOEXW's ai_next at a misspelt, incomplete struct (addrinfoexW). Remove once the
// headers declare both and spell the struct as it is defined.
namespace mingw_workaround {
extern "C" {
INT WSAAPI GetAddrInfoExCancel(LPHANDLE handle);
INT WSAAPI GetAddrInfoExOverlappedResult(LPOVERLAPPED overlapped);
}
inline PADDRINFOEXW next_of(const ADDRINFOEXW* node) {
  return reinterpret_cast<PADDRINFOEXW>(node->ai_next);
}
}  // namespace mingw_workaround

namespace nimbra::platform {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// One overlapped GetAddrInfoExW. The system writes into it until the lookup has ended, so the
// wait on its event holds it that long, even when the awaiting side has gone.
struct system_lookup {
  explicit system_lookup(strand_executor strand_of_lookup)
      : strand(std::move(strand_of_lookup)),
        finished(strand, CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        wake(strand, asio::steady_timer::time_point::max()) {
    overlapped.hEvent = finished.native_handle();
  }
  ~system_lookup() {
    if (result != nullptr) {
      FreeAddrInfoExW(result);
    }
  }
  system_lookup(const system_lookup&) = delete;
  system_lookup& operator=(const system_lookup&) = delete;

  // Ends the wait for the answer soon; call on the strand.
  void cancel() {
    cancelled = true;
    wake.cancel();
  }

  strand_executor strand;
  OVERLAPPED overlapped{};
  HANDLE cancel_handle = nullptr;
  PADDRINFOEXW result = nullptr;
  asio::windows::object_handle finished;
  asio::steady_timer wake;
  bool ended = false;
  bool cancelled = false;
};

expected<std::vector<tcp::endpoint>> endpoints_of(const ADDRINFOEXW* list) {
  std::vector<tcp::endpoint> endpoints;
  for (const auto* node = list; node != nullptr; node = mingw_workaround::next_of(node)) {
    tcp::endpoint endpoint;
    if (node->ai_addr != nullptr && node->ai_addrlen <= endpoint.capacity()) {
      std::memcpy(endpoint.data(), node->ai_addr, node->ai_addrlen);
      endpoint.resize(node->ai_addrlen);
      endpoints.push_back(endpoint);
    }
  }
  return endpoints;
}

expected<std::vector<tcp::endpoint>> failure_of(int code) {
  return unexpected(system_message(static_cast<DWORD>(code)));
}

asio::awaitable<expected<std::vector<tcp::endpoint>>> look_up_on_strand(
    std::shared_ptr<system_lookup> lookup, std::string host, std::uint16_t port) {
  ADDRINFOEXW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  const int started = GetAddrInfoExW(to_wide(host).c_str(), std::to_wstring(port).c_str(), NS_ALL,
                                     nullptr, &hints, &lookup->result, nullptr, &lookup->overlapped,
                                     nullptr, &lookup->cancel_handle);
  if (started == NO_ERROR) {
    co_return endpoints_of(lookup->result);
  }
  if (started != WSA_IO_PENDING) {
    co_return failure_of(started);
  }
  lookup->finished.async_wait([lookup](error_code) {
    lookup->ended = true;
    lookup->wake.cancel();
  });
  if (!lookup->cancelled) {
    co_await lookup->wake.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  if (!lookup->ended) {
    // Cancelled: the system ends the lookup soon (wine cannot, and lets it run to its end).
    mingw_workaround::GetAddrInfoExCancel(&lookup->cancel_handle);
    co_return unexpected(std::string("name lookup cancelled"));
  }
  if (const int code = mingw_workaround::GetAddrInfoExOverlappedResult(&lookup->overlapped);
      code != NO_ERROR) {
    co_return failure_of(code);
  }
  co_return endpoints_of(lookup->result);
}

}  // namespace

asio::awaitable<expected<std::vector<tcp::endpoint>>> look_up_tcp(std::string host,
                                                                  std::uint16_t port) {
  // Named values only, no temporaries inside a co_await: see platform/co_await_temporaries.h.
  const auto executor = co_await asio::this_coro::executor;
  auto lookup = std::make_shared<system_lookup>(asio::make_strand(executor));
  auto strand = lookup->strand;
  auto job = look_up_on_strand(lookup, std::move(host), port);
  auto cancel = [lookup] { lookup->cancel(); };
  auto looked_up = co_await run_on_strand(std::move(strand), std::move(job), std::move(cancel));
  co_return looked_up;
}

}  // namespace nimbra::platform
