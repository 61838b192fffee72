/*
 * Tests the add_server command, which turns a share link into a server file named after its host
 * and records the link in the settings twice: raw in manual_servers and as a name to domain and
 * port entry in servers. The tests check the exact log trail of a success and that repeated links
 * or links on the same host append entries while sharing one file. They also check that every
 * failure leaves the settings byte for byte unchanged. hold_xray keeps the XRAY_PROCESS lock from
 * another runtime, so the last test can see two calls queued and then run one at a time.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include "config/settings_document.h"
#include "import_fixture.h"

#include "cores/core_process.h"
#include "platform/async_runtime.h"
#include "support/fake_cores.h"
#include "xray/share_link.h"

namespace nimbra::xray {
namespace {

using nlohmann::json;

// Holds a password, a ws path with a percent escape and a %20 in the name, so masking and name
// decoding both show in the log and the entry.
const std::string link_a = "trojan://pass-a@a.example:443?security=tls&type=ws&path=%2Fws#Fast%20A";

// Holds the Xray holder's lock on a runtime of its own until `release` is set.
boost::asio::awaitable<void> hold_xray(std::promise<void>* locked,
                                       std::shared_future<void> release) {
  // set_value tells the test thread the lock is taken; release.wait() then blocks a thread of the
  // side runtime, holding the lock until the test releases it.
  auto held = co_await cores::XRAY_PROCESS.lock();
  locked->set_value();
  release.wait();
}

class add_server : public testing::app_fixture {
 protected:
  // add_server takes the link under the key s.
  shell::invoke_answer add(const std::string& link) { return invoke("add_server", {{"s", link}}); }
};

TEST_F(add_server, writes_the_file_the_link_and_the_entry_with_its_log_lines_in_order) {
  testing::write_file(config_file(), R"({"manual_servers":[],"servers":[],"sub":""})");
  // Drains earlier log lines so the comparison below sees only this call's lines.
  new_log_lines();
  const auto answer = add(link_a);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, true);

  // The password is replaced by *** in the logged link, and the same line is expected twice in a
  // row.
  const std::string masked =
      "Adding server xray: trojan://***@a.example:443?security=tls&type=ws&path=%2Fws#Fast%20A";
  const std::vector<std::string> expected = {
      masked,
      masked,
      "Reading " + config_file().string(),
      R"(CONFIG: {"manual_servers":[],"servers":[],"sub":""})",
      "Successfully read config",
      R"({"Fast A":{"domain":"a.example","port":443}})",
      "Writing " + config_file().string(),
      "Successfully wrote to config",
      "Added server: Ok(",
      "    true,",
      ")",
  };
  // The expected order is read, log the new entry, write, then the answer printed over three
  // lines.
  EXPECT_EQ(new_log_lines(), expected);

  // The server file must equal the saved form of what share_link_to_outbound makes with
  // LinkRules::Single.
  const auto converted = share_link_to_outbound(link_a, LinkRules::Single);
  EXPECT_EQ(testing::read_file(servers_dir() / "a.example.json"),
            config::saved_form(converted->document));
  // The raw link goes into manual_servers, and the entry named "Fast A" (decoded from Fast%20A)
  // goes into servers.
  EXPECT_EQ(testing::read_file(config_file()),
            R"({"manual_servers":[")" + link_a +
                R"("],"servers":[{"Fast A":{"domain":"a.example","port":443}}],"sub":""})");
}

TEST_F(add_server, keeps_every_link_and_entry_while_hosts_share_one_file) {
  testing::write_file(config_file(), R"({"servers":[]})");
  // Same host on another port: its entry is appended, but it rewrites a.example.json, as the port
  // 8443 checked below shows.
  const std::string later = "trojan://pass-b@a.example:8443#B";
  ASSERT_TRUE(add(link_a).ok);
  ASSERT_TRUE(add(link_a).ok);
  ASSERT_TRUE(add(later).ok);
  const json a = json::parse(R"({"Fast A":{"domain":"a.example","port":443}})");
  const json b = json::parse(R"({"B":{"domain":"a.example","port":8443}})");
  // Nothing is removed as a duplicate: adding link_a twice gives two equal entries and two equal
  // links.
  EXPECT_EQ(settings()["servers"], json::array({a, a, b}));
  EXPECT_EQ(settings()["manual_servers"], json::array({link_a, link_a, later}));
  EXPECT_EQ(server_files(), (std::vector<std::string>{"a.example.json"}));
  EXPECT_EQ(server_file("a.example.json")["outbounds"][0]["settings"]["servers"][0]["port"], 8443);
}

TEST_F(add_server, hand_added_links_start_an_array_where_there_was_none) {
  // A missing, string or object manual_servers is replaced by a new one-element array rather than
  // failing.
  for (const char* before : {R"({"servers":[]})", R"({"manual_servers":"x","servers":[]})",
                             R"({"manual_servers":{"a":1},"servers":[]})"}) {
    SCOPED_TRACE(before);
    testing::write_file(config_file(), before);
    ASSERT_TRUE(add(link_a).ok);
    EXPECT_EQ(settings()["manual_servers"], json::array({link_a}));
  }
}

TEST_F(add_server, the_link_is_stored_unchanged) {
  testing::write_file(config_file(), R"({"servers":[]})");
  // The leading blanks, the spaces around the host and the trailing line feed are kept in the
  // stored link, the host and the name, yet the file is still named a.example.json.
  const std::string raw = "  trojan://p@ a.example :443#N\n";
  ASSERT_TRUE(add(raw).ok);
  EXPECT_EQ(settings()["manual_servers"], json::array({raw}));
  EXPECT_EQ(settings()["servers"], json::parse(R"([{"N\n":{"domain":" a.example ","port":443}}])"));
  EXPECT_EQ(server_files(), (std::vector<std::string>{"a.example.json"}));
}

TEST_F(add_server, failures_and_what_they_leave) {
  struct row {
    const char* name;
    std::string settings;
    std::string link;
    bool remove_servers_dir;
    const char* error;
    std::vector<std::string> files;
  };
  // Kept as a std::string so the rows can point at its buffer through c_str while rows lives.
  const std::string port_text = "ERROR: Could not parse string to i32(integer)";
  // The first five rows fail before any server file is written. The last two write a.example.json
  // and then fail on the settings, which stay as they were, so the file is written before the
  // settings are checked.
  const std::vector<row> rows = {
      {"a malformed link",
       R"({"servers":[]})",
       "trojan://a.example:443",
       false,
       "ERROR: Malformed share link",
       {}},
      {"a port that is not a number",
       R"({"servers":[]})",
       "trojan://p@a.example:44x#n",
       false,
       port_text.c_str(),
       {}},
      {"a host that climbs out of the folder",
       R"({"servers":[]})",
       "trojan://p@../x:443#n",
       false,
       "ERROR: Malformed share link",
       {}},
      {"a host that names a Windows device",
       R"({"servers":[]})",
       "trojan://p@COM1:443#n",
       false,
       "ERROR: Malformed share link",
       {}},
      {"the servers folder is gone",
       R"({"servers":[]})",
       link_a,
       true,
       "ERROR: Could not create the server",
       {}},
      {"servers is not an array",
       R"({"servers":{}})",
       link_a,
       false,
       "ERROR: servers is not an array",
       {"a.example.json"}},
      {"settings that do not parse",
       "{broken",
       link_a,
       false,
       "ERROR: servers is not an array",
       {"a.example.json"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from a new, empty servers folder, or from none when the row removes it.
    std::filesystem::remove_all(servers_dir());
    if (!r.remove_servers_dir) {
      std::filesystem::create_directories(servers_dir());
    }
    testing::write_file(config_file(), r.settings);
    new_log_lines();
    const auto answer = add(r.link);
    ASSERT_FALSE(answer.ok);
    ASSERT_TRUE(answer.value.is_string());
    EXPECT_TRUE(answer.value.get<std::string>().starts_with(r.error)) << answer.value;
    EXPECT_EQ(testing::read_file(config_file()), r.settings);
    // The absence of an Added server line shows the command stopped before its success log.
    EXPECT_FALSE(has_line_starting(new_log_lines(), "Added server: "));
    if (!r.remove_servers_dir) {
      EXPECT_EQ(server_files(), r.files);
    }
  }
}

TEST_F(add_server, two_calls_sent_at_once_never_interleave) {
  testing::write_file(config_file(), R"({"servers":[]})");
  new_log_lines();
  std::vector<std::future<shell::invoke_answer>> answers;
  {
    // Both calls queue behind the Xray holder, then run one after the other.
    platform::async_runtime side(1);
    // locked reports that hold_xray owns the lock; release is shared so the held coroutine can
    // wait on it.
    std::promise<void> locked;
    std::promise<void> release;
    boost::asio::co_spawn(side.executor(), hold_xray(&locked, release.get_future().share()),
                          boost::asio::detached);
    // Waiting here ensures that both sends below find the lock already taken.
    locked.get_future().wait();
    answers.push_back(send("add_server", {{"s", "trojan://p@one.example:443#one"}}));
    answers.push_back(send("add_server", {{"s", "trojan://p@two.example:443#two"}}));
    // waiting() reaching 2 shows both commands are queued on the holder; eventually retries
    // because the sends are asynchronous.
    EXPECT_TRUE(testing::eventually([] { return cores::XRAY_PROCESS.waiting() == 2; }))
        << cores::XRAY_PROCESS.waiting() << " calls wait for the Xray holder";
    // Neither call has written its server file while the lock is held, so the file is written only
    // after the lock is taken.
    EXPECT_FALSE(std::filesystem::exists(servers_dir() / "one.example.json"));
    EXPECT_FALSE(std::filesystem::exists(servers_dir() / "two.example.json"));
    // Releasing lets hold_xray finish, and the queued calls proceed one at a time.
    release.set_value();
  }
  for (auto& answer : answers) {
    EXPECT_TRUE(answer.get().ok);
  }
  // Each import runs from its own (second) "Adding server xray" line to its "Added server" line.
  const auto lines = new_log_lines();
  struct span {
    std::size_t begin = 0, end = 0;
  };
  std::vector<span> spans;
  // For each host, the span begins at its second Adding line, because each add logs that line
  // twice, and ends at the first Added server: Ok( after it.
  for (const char* host : {"one.example", "two.example"}) {
    const std::string adding = std::string("Adding server xray: trojan://***@") + host;
    span s;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // ++seen runs only on matching lines, so begin is set exactly when the second match is
      // found.
      if (lines[i].starts_with(adding) && ++seen == 2) {
        s.begin = i;
      }
    }
    ASSERT_EQ(seen, 2u) << host;
    // find starts at the span's beginning, so an earlier Ok( line belonging to the other host is
    // not taken.
    s.end = static_cast<std::size_t>(std::find(lines.begin() + static_cast<std::ptrdiff_t>(s.begin),
                                               lines.end(), "Added server: Ok(") -
                                     lines.begin());
    ASSERT_LT(s.end, lines.size());
    spans.push_back(s);
  }
  // One span must end before the other begins; overlapping spans would mean the two adds' reads
  // and writes were mixed.
  EXPECT_TRUE(spans[0].end < spans[1].begin || spans[1].end < spans[0].begin);
  // Both entries are present, so neither write overwrote the other's.
  EXPECT_EQ(settings()["servers"].size(), 2u);
  EXPECT_EQ(settings()["manual_servers"].size(), 2u);
}

}  // namespace
}  // namespace nimbra::xray
