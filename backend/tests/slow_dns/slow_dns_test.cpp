// The connect tests behind a resolver of their own (with_slow_dns), which answers slowly or never,
// and answers the reserved example domain with the loopback.
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/async_runtime.h"
#include "platform/name_lookup.h"
#include "servers/loopback.h"
#include "support/test_support.h"
#include "utils/connect_test.h"

namespace nimbra::commands {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr int many = 64;

// One call of test_servers over `many` servers named by `name_of` and what it must answer.
struct call {
  std::string (*name_of)(int);
  int timeout;
  // Every speed within [fastest, slowest]; -1 for both when every server must be unreachable.
  int fastest;
  int slowest;
  // How long the call takes: a generous bound, as the speeds show any queueing first.
  std::chrono::milliseconds shortest;
  std::chrono::milliseconds longest;
};

std::string slow_name(int i) {
  return "300ms-n" + std::to_string(i) + ".slow.test";
}
// Piece by piece: GCC 12 takes "n" + a temporary string for an overlapping copy (-Wrestrict).
std::string numbered_name(int i, const char* tail) {
  std::string name = "n";
  name += std::to_string(i);
  name += tail;
  return name;
}
std::string hanging_name(int i) {
  return numbered_name(i, ".hang.test");
}
std::string absent_name(int i) {
  return numbered_name(i, ".absent.test");
}

class slow_dns : public testing::started_app {
 protected:
  void SetUp() override {
    if (std::getenv("NIMBRA_SLOW_DNS") == nullptr) {
      // ctest's entries run behind with_slow_dns and say so: there a missing resolver is a fault.
      if (std::getenv("NIMBRA_SLOW_DNS_REQUIRED") != nullptr) {
        FAIL() << "the entry's runner, with_slow_dns, did not give its resolver";
      }
      GTEST_SKIP() << "needs the resolver of with_slow_dns";
    }
    started_app::SetUp();
  }
  void run(const call& c) {
    // Connections are never accepted: each one waits in the queue, so it must hold them all.
    testing::loopback_listener listener(many);
    json servers = json::array();
    for (int i = 0; i < many; ++i) {
      servers.push_back(
          {{"DE " + std::to_string(i), {{"domain", c.name_of(i)}, {"port", listener.port()}}}});
    }
    testing::write_file(config_file(), json{{"servers", servers}}.dump());
    const auto start = std::chrono::steady_clock::now();
    const auto answer = invoke("test_servers", {{"timeout", c.timeout}});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(answer.ok) << answer.value;
    ASSERT_EQ(answer.value.size(), static_cast<std::size_t>(many));
    for (const auto& server : answer.value) {
      const auto speed = server["speed"].get<int>();
      EXPECT_GE(speed, c.fastest) << server["domain"];
      EXPECT_LE(speed, c.slowest) << server["domain"];
    }
    EXPECT_GE(took, c.shortest);
    EXPECT_LE(took, c.longest);
  }
};

// Every lookup of a call runs at once and ends with its test, so neither a server's place in the
// list nor an earlier call shows in its speed.
TEST_F(slow_dns, calls_in_a_row) {
  struct row {
    const char* name;
    std::vector<call> calls;
  };
  // A reachable server reads its lookup's 300 ms plus the connect and the machine's delays; a
  // lookup queued behind others reads a second or more. Under wine each lookup is started
  // through its server, which on a busy machine takes milliseconds, and one cannot be cancelled:
  // it runs to its end beside the next call's.
  const int slowest = testing::running_under_wine() ? 1500 : 1000;
  const call slow_in_1s{slow_name, 1, 300, slowest, 300ms, 2000ms};
  const call slow_in_5s{slow_name, 5, 300, slowest, 300ms, 2000ms};
  const std::vector<row> rows = {
      {"more slow names than any pool of threads, within a second", {slow_in_1s}},
      {"the page's sequence: a test of one second, then one of five", {slow_in_1s, slow_in_5s}},
      {"names that never resolve end at the time-out, and the next call is not slowed",
       {{hanging_name, 1, -1, -1, 1000ms, 2000ms}, slow_in_5s}},
      {"lookups cut off by time-out 0 do not slow the next call",
       {{slow_name, 0, -1, -1, 0ms, 1000ms}, slow_in_5s}},
      {"names that do not exist are unreachable at once", {{absent_name, 5, -1, -1, 0ms, 2000ms}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (const auto& c : r.calls) {
      run(c);
    }
  }
}

std::int16_t speed(std::string domain, std::uint16_t port, std::int32_t timeout) {
  return platform::block_on(utils::measure_speed(std::move(domain), port, timeout));
}

TEST_F(slow_dns, the_reserved_example_domain_would_reach_the_loopback) {
  const auto found = platform::block_on(platform::look_up_tcp("example.com", 443));
  ASSERT_TRUE(found) << found.error();
  ASSERT_FALSE(found->empty());
  EXPECT_TRUE(found->front().address().is_loopback());
}

TEST_F(slow_dns, measure_speed_never_contacts_the_reserved_example_domain) {
  struct row {
    const char* name;
    std::string domain;
    std::int32_t timeout;
    bool contacted;
  };
  const std::vector<row> rows = {
      {"with the longest time-out", "example.com", std::numeric_limits<std::int32_t>::max(), false},
      {"without a limit", "example.com", -1, false},
      {"the name is compared case-sensitively", "Example.com", 5, true},
      {"a name that ends in a dot is another name", "example.com.", 5, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    testing::loopback_listener listener;
    const auto measured = speed(r.domain, listener.port(), r.timeout);
    EXPECT_EQ(listener.contacted(), r.contacted);
    if (r.contacted) {
      EXPECT_GE(measured, 0);
    } else {
      EXPECT_EQ(measured, -1);
    }
  }
}

TEST_F(slow_dns, measure_speed_tries_the_next_address_when_one_refuses) {
  const auto second = boost::asio::ip::make_address_v4("127.0.0.2");
  testing::loopback_listener listener(16, second);
  const auto found = platform::block_on(platform::look_up_tcp("refused-first.test", 1));
  ASSERT_TRUE(found) << found.error();
  ASSERT_EQ(found->size(), 2u);
  // Nothing listens at the first address: the second must be tried.
  ASSERT_EQ(found->at(0).address(), boost::asio::ip::make_address("127.0.0.1"));
  ASSERT_EQ(found->at(1).address(), second);
  EXPECT_GE(speed("refused-first.test", listener.port(), 5), 0);
  EXPECT_TRUE(listener.contacted());
}

TEST_F(slow_dns, test_servers_lists_the_expiry_entry_unreachable_without_contacting_it) {
  testing::loopback_listener expiry;
  testing::loopback_listener other;
  json servers = json::array();
  servers.push_back({{"Expires 2030-01-01", {{"domain", "example.com"}, {"port", expiry.port()}}}});
  servers.push_back({{"DE up", {{"domain", "Example.com"}, {"port", other.port()}}}});
  testing::write_file(config_file(), json{{"servers", servers}}.dump());
  const auto answer = invoke("test_servers", json::parse(R"({"timeout":5})"));
  ASSERT_TRUE(answer.ok) << answer.value;
  ASSERT_EQ(answer.value.size(), 2u);
  EXPECT_EQ(answer.value[0]["name"], "DE up");
  EXPECT_GE(answer.value[0]["speed"], 0);
  EXPECT_EQ(answer.value[1]["name"], "Expires 2030-01-01");
  EXPECT_EQ(answer.value[1]["speed"], -1);
  EXPECT_FALSE(expiry.contacted());
  EXPECT_TRUE(other.contacted());
}

// The time-out that the page sends is the one each test keeps: a name answered after 1.5 s is
// reached within a time-out of 3 s and within no limit, and never within 0 or 1 s.
TEST_F(slow_dns, test_servers_keeps_the_time_out_it_was_sent) {
  struct row {
    const char* timeout;
    bool reached;
  };
  const std::vector<row> rows = {
      {"0", false}, {"1", false},         {"3", true},
      {"-1", true}, {"2147483647", true}, {"-2147483648", true},
  };
  testing::loopback_listener listener;
  const json slow = {{"DE slow", {{"domain", "1500ms-t.slow.test"}, {"port", listener.port()}}}};
  testing::write_file(config_file(), json{{"servers", json::array({slow})}}.dump());
  for (const auto& r : rows) {
    SCOPED_TRACE(r.timeout);
    // As the bridge hands the call over: parsed from the page's text.
    const auto answer =
        invoke("test_servers", json::parse(std::string(R"({"timeout":)") + r.timeout + "}"));
    ASSERT_TRUE(answer.ok) << answer.value;
    ASSERT_EQ(answer.value.size(), 1u);
    EXPECT_EQ(answer.value[0]["speed"] >= 0, r.reached) << answer.value;
    EXPECT_EQ(listener.contacted(), r.reached);
  }
}

}  // namespace
}  // namespace nimbra::commands
