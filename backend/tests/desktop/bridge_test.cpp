#include "desktop_fixture.h"

namespace nimbra::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class bridge : public desktop_test {
 protected:
  // Calls a command from the page and returns ["ok", result] or ["err", error].
  json call(const std::string& name, const json& args = json::object()) {
    return page_script("main", "try { return ['ok', await window.__NIMBRA__.invoke(" +
                                   json(name).dump() + ", " + args.dump() +
                                   ")]; } catch (e) { return ['err', e]; }");
  }
};

TEST_F(bridge, a_command_goes_through_the_table_and_back) {
  EXPECT_EQ(call("is_supported"), json({"ok", true}));
  EXPECT_EQ(call("enable_tun"), json({"ok", nullptr}));
  EXPECT_EQ(call("is_tun"), json({"ok", true}));
}

TEST_F(bridge, refusals_and_failures_reject_with_their_error_value) {
  EXPECT_EQ(call("nope"), json({"err", "command nope not found"}));
  EXPECT_EQ(call("test_servers", {{"timeout", 2.5}}),
            json({"err",
                  "invalid args `timeout` for command `test_servers`: invalid type: floating "
                  "point `2.5`, expected i32"}));
  // get_sub fails on an empty subscription; its error value is data, whatever its form.
  const json failed = call("get_sub");
  EXPECT_EQ(failed[0], "err");
}

TEST_F(bridge, a_text_that_looks_like_script_comes_back_as_data) {
  const std::string text = "alert(\"x\")</script><script>window.ran = true</script>'\\";
  EXPECT_EQ(call(text), json({"err", "command " + text + " not found"}));
  EXPECT_EQ(call("echo_from_worker", {{"text", text}}), json({"ok", text}));
  EXPECT_EQ(page_script("main", "return window.ran === undefined;"), true);
}

TEST_F(bridge, answers_from_worker_threads_reach_their_own_calls) {
  const json got = page_script("main", R"(
      const calls = [];
      for (let i = 0; i < 20; ++i) {
        calls.push(window.__NIMBRA__.invoke('echo_from_worker', {text: {i}, delay_ms: (20 - i) * 5}));
      }
      return (await Promise.all(calls)).map((answer) => answer.i);)");
  json expected = json::array();
  for (int i = 0; i < 20; ++i) {
    expected.push_back(i);
  }
  EXPECT_EQ(got, expected);
}

TEST_F(bridge, the_data_folder_is_the_one_of_the_start_up_job) {
  EXPECT_EQ(page_script("main", "return await window.__NIMBRA__.appDataDir();"),
            data_dir_.string());
  EXPECT_TRUE(std::filesystem::exists(data_dir_ / "servers"));
}

TEST_F(bridge, the_bridge_cannot_be_replaced_by_the_page) {
  EXPECT_EQ(page_script("main", R"(
      try { window.__NIMBRA__ = {invoke: () => 'fake'}; } catch (e) {}
      try { window.__NIMBRA__.invoke = () => 'fake'; } catch (e) {}
      return await window.__NIMBRA__.invoke('is_supported', {});)"),
            true);
}

}  // namespace
}  // namespace nimbra::testing
