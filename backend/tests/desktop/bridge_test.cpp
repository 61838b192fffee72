/*
 * Exercises the page-to-native command bridge end to end: scripts run in the real main window call
 * window.__NIMBRA__.invoke, and the tests check answers, errors, the pairing of late worker
 * replies with their calls, and that requests not made through that object reach no command. The
 * bridge fixture wraps invoke in a try/catch, so each result comes back as a two-element array
 * tagged "ok" or "err". bridge_gate instead builds raw fetch, form and image requests to the
 * bridge's address. It compares what the page sees, and what invoked_ recorded, against the
 * expected refusals.
 */
#include "desktop_fixture.h"

#include <webkit2/webkit2.h>

#include "shell/gtk/bridge_script.h"

namespace nimbra::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class bridge : public desktop_test {
 protected:
  // Calls a command from the page and returns ["ok", result] or ["err", error].
  json call(const std::string& name, const json& args = json::object()) {
    // The name and args are inserted as JSON literals from dump, so quotes or script-like text in
    // them stay data inside the generated script instead of becoming code.
    return page_script("main", "try { return ['ok', await window.__NIMBRA__.invoke(" +
                                   json(name).dump() + ", " + args.dump() +
                                   ")]; } catch (e) { return ['err', e]; }");
  }
};

TEST_F(bridge, a_command_goes_through_the_table_and_back) {
  // is_tun reads false before enable_tun and true after it, so the last check shows state kept
  // between commands within one fixture.
  EXPECT_EQ(call("is_tun"), json({"ok", false}));
  EXPECT_EQ(call("is_supported"), json({"ok", true}));
  EXPECT_EQ(call("enable_tun"), json({"ok", nullptr}));
  EXPECT_EQ(call("is_tun"), json({"ok", true}));
}

TEST_F(bridge, refusals_and_failures_reject_with_their_error_value) {
  EXPECT_EQ(call("nope"), json({"err", "command nope not found"}));
  // A float where the command expects an i32 fails argument decoding, and the full error text,
  // naming the field and the command, reaches the page unchanged as the rejection value.
  EXPECT_EQ(call("test_servers", {{"timeout", 2.5}}),
            json({"err",
                  "invalid args `timeout` for command `test_servers`: invalid type: floating "
                  "point `2.5`, expected i32"}));
  // get_sub fails on an empty subscription; its error value is data, whatever its form.
  const json failed = call("get_sub");
  // Only the tag is checked, since this test does not fix the error's shape.
  EXPECT_EQ(failed[0], "err");
}

TEST_F(bridge, a_text_that_looks_like_script_comes_back_as_data) {
  // The text closes a script tag, opens another that would set window.ran, and ends with a quote
  // and a backslash. It is sent both as an unknown command name and as echoed data, and the last
  // check shows window.ran was never set.
  const std::string text = "alert(\"x\")</script><script>window.ran = true</script>'\\";
  EXPECT_EQ(call(text), json({"err", "command " + text + " not found"}));
  EXPECT_EQ(call("echo_from_worker", {{"text", text}}), json({"ok", text}));
  EXPECT_EQ(page_script("main", "return window.ran === undefined;"), true);
}

// 'é' is one UTF-16 unit and the emoji two (a surrogate pair), so the expected length is 2 * 1024
// * 1024 + 2, even though the UTF-8 bytes differ.
TEST_F(bridge, a_long_text_travels_whole_both_ways) {
  // As long as a pasted subscription may be, with characters of several UTF-8 lengths.
  EXPECT_EQ(page_script("main", R"(
      const text = 'é'.repeat(2 * 1024 * 1024) + '😀';
      const back = await window.__NIMBRA__.invoke('echo_from_worker', {text});
      return [back.length, back === text];)"),
            json({2 * 1024 * 1024 + 2, true}));
}

TEST_F(bridge, answers_from_worker_threads_reach_their_own_calls) {
  // Call i sleeps (20 - i) * 5 ms, so call 0 waits 100 ms and call 19 waits 5 ms, and replies
  // arrive in reverse order. A mapped result of 0..19 shows each answer resolves its own call's
  // promise and not merely the oldest pending one.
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
  // The page's data folder must equal data_dir_, which SetUp derives from the XDG_DATA_HOME it
  // set. The servers subfolder already exists there once the main page has loaded.
  EXPECT_EQ(page_script("main", "return await window.__NIMBRA__.appDataDir();"),
            data_dir_.string());
  EXPECT_TRUE(std::filesystem::exists(data_dir_ / "servers"));
}

TEST_F(bridge, the_bridge_cannot_be_replaced_by_the_page) {
  // Both replacing the object and replacing its invoke are tried, with errors swallowed, so an
  // assignment that throws and one silently ignored both count as refused. The real bridge still
  // answering true shows neither took effect.
  EXPECT_EQ(page_script("main", R"(
      try { window.__NIMBRA__ = {invoke: () => 'fake'}; } catch (e) {}
      try { window.__NIMBRA__.invoke = () => 'fake'; } catch (e) {}
      return await window.__NIMBRA__.invoke('is_supported', {});)"),
            true);
}

// Requests to the bridge's path that the page's script did not make through window.__NIMBRA__.
class bridge_gate : public bridge {
 protected:
  // Runs `body` in the main window's page with `path` (the bridge's full address) and `message`
  // (an invoke of "is_supported" as JSON text) in scope.
  json request(const std::string& body) {
    const std::string address = "nimbra://localhost" + std::string(shell::gtk::bridge_path);
    return page_script("main", "const path = " + json(address).dump() +
                                   "; const message = " + json(invoke_text).dump() + ";\n" + body);
  }

  // Posts `text` as the bridge's script does and returns the answer's JSON.
  json post_json(const std::string& text) {
    // The JSON content type matches the real bridge script's requests, so any refusal seen here
    // comes from reading the body, not from the request's form.
    return request(
        "return await (await fetch(path, {method: 'POST', headers: {'Content-Type': "
        "'application/json'}, body: " +
        json(text).dump() + "})).json();");
  }

  WebKitWebView* main_view() {
    // Yields null unless exactly one window has the main title, so a missing or duplicated window
    // fails the caller's ASSERT instead of picking one.
    const auto windows = windows_titled("Nimbra VPN");
    return windows.size() == 1 ? WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(windows[0]))) : nullptr;
  }

  static constexpr const char* invoke_text = R"({"kind":"invoke","name":"is_supported","args":{}})";
};

TEST_F(bridge_gate, only_a_json_post_from_the_page_reaches_a_command) {
  const json refused = {{"ok", false}, {"value", "the bridge takes only JSON messages"}};
  struct row {
    std::string name;
    std::string body;
    json seen;
  };
  // Only a POST with a JSON content type is taken as a call: other methods get the host page, and
  // other bodies are refused. The form's field name and value are built so text/plain's name=value
  // encoding gives valid JSON, {"kind":"invoke",...,"args":{},"x":"="}, showing a body that parses
  // as an invoke is still refused without the JSON content type.
  const std::vector<row> rows = {
      {"a GET gets the host page like any other path",
       "return (await fetch(path)).headers.get('Content-Type');", "text/html"},
      {"a PUT of a JSON message gets the host page",
       "return (await fetch(path, {method: 'PUT', headers: {'Content-Type': 'application/json'}, "
       "body: message})).headers.get('Content-Type');",
       "text/html"},
      {"a POST of plain text, as a beacon sends it, is refused",
       "return await (await fetch(path, {method: 'POST', body: message})).json();", refused},
      {"an image is no call", R"(
          const image = new Image();
          return await new Promise((done) => {
            image.onload = () => done('loaded');
            image.onerror = () => done('not an image');
            image.src = path;
          });)",
       "not an image"},
      {"a form posted into a frame is refused", R"(
          const frame = document.createElement('iframe');
          frame.name = 'sink';
          document.body.append(frame);
          const form = document.createElement('form');
          Object.assign(form, {method: 'post', enctype: 'text/plain', action: path, target: 'sink'});
          const field = document.createElement('input');
          field.name = message.slice(0, -1) + ',"x":"';
          field.value = '"}';
          form.append(field);
          document.body.append(form);
          await new Promise((done) => { frame.onload = done; form.submit(); });
          return JSON.parse(frame.contentDocument.body.textContent);)",
       refused},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(request(r.body), r.seen);
  }
  // Pumps the loop so that any request still in flight reaches the shell before invoked_ is
  // checked.
  run_for(100ms);
  EXPECT_EQ(invoked_, std::vector<std::string>{});

  // A real call afterwards shows the bridge still works and that invoked_ does record calls, which
  // gives the empty record above its meaning.
  EXPECT_EQ(call("is_supported"), json({"ok", true}));
  EXPECT_EQ(invoked_, std::vector<std::string>{"is_supported"});
}

TEST_F(bridge_gate, a_message_the_bridge_cannot_read_is_answered_with_an_error) {
  const auto failed = [](const std::string& text) { return json{{"ok", false}, {"value", text}}; };
  struct row {
    std::string name;
    std::string body;
    json answer;
  };
  // Malformed messages get ok false with a reason. An open_link whose url is not a text is
  // answered ok true with value false, and opened_links_ stays empty.
  const std::vector<row> rows = {
      {"not JSON", "{\"kind\": ", failed("the bridge's message is not JSON")},
      {"not an object", "[\"invoke\"]", failed("the bridge does not know this message")},
      {"a kind that is not a text", R"({"kind": 5})",
       failed("the bridge does not know this message")},
      {"an invoke without a name", R"({"kind": "invoke", "args": {}})",
       failed("the bridge does not know this message")},
      {"a link that is not a text", R"({"kind": "open_link", "url": 5})",
       json{{"ok", true}, {"value", false}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(post_json(r.body), r.answer);
  }
  EXPECT_TRUE(invoked_.empty());
  EXPECT_TRUE(opened_links_.empty());
}

TEST_F(bridge_gate, a_page_of_another_origin_reaches_no_command) {
  WebKitWebView* view = main_view();
  ASSERT_NE(view, nullptr);
  // Lets the foreign page in, as if the window's navigation guard had failed.
  const guint decide_policy = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
  // g_signal_handler_find returns 0 once no decide-policy handler is left, which ends the loop;
  // every such handler on the view is removed, not only one.
  while (const gulong handler = g_signal_handler_find(view, G_SIGNAL_MATCH_ID, decide_policy, 0,
                                                      nullptr, nullptr, nullptr)) {
    g_signal_handler_disconnect(view, handler);
  }
  // The HTML is loaded with an example.org base URI, so the page's origin is that one.
  webkit_web_view_load_html(view, "<!doctype html><p>elsewhere</p>", "https://example.org/");
  // Loading is asynchronous, so the wait lasts until the view reports the new URI and is no longer
  // loading.
  ASSERT_TRUE(run_until([view] {
    const char* uri = webkit_web_view_get_uri(view);
    return uri != nullptr && std::string_view(uri) == "https://example.org/" &&
           !webkit_web_view_is_loading(view);
  }));
  EXPECT_EQ(request("return typeof window.__NIMBRA__;"), "undefined");
  // A cross-origin POST with a JSON content type either fails or succeeds; the expected 'refused'
  // means fetch rejected, so the foreign page gets no readable answer.
  EXPECT_EQ(request(R"(
      try {
        await fetch(path, {method: 'POST', headers: {'Content-Type': 'application/json'},
                           body: message});
        return 'answered';
      } catch (e) {
        return 'refused';
      })"),
            "refused");
  // In no-cors mode the fetch resolves with an opaque answer. The empty invoked_ after the pause
  // shows that even this request reached no command.
  EXPECT_EQ(request(R"(
      const answer = await fetch(path, {method: 'POST', mode: 'no-cors',
                                        headers: {'Content-Type': 'application/json'},
                                        body: message});
      return answer.type;)"),
            "opaque");
  run_for(100ms);
  EXPECT_TRUE(invoked_.empty());
}

TEST_F(bridge_gate, a_call_whose_page_or_window_goes_away_ends_quietly) {
  // Waits until echo_from_worker has been recorded count times, meaning the shell received the
  // call before its page or window goes.
  const auto called_back = [this](std::ptrdiff_t count) {
    return run_until([this, count] {
      return std::count(invoked_.begin(), invoked_.end(), "echo_from_worker") == count;
    });
  };
  // Each answer arrives after its page or window has gone.
  page_script("main",
              "window.__NIMBRA__.invoke('echo_from_worker', {delay_ms: 300}); location.reload(); "
              "return null;");
  // The reload is issued in the same script right after invoke. The 600 ms pause outlasts the 300
  // ms delay, so the reply is sent after the page it belonged to is gone.
  ASSERT_TRUE(called_back(1));
  run_for(600ms);

  EXPECT_EQ(call("open_settings"), json({"ok", nullptr}));
  ASSERT_TRUE(run_until([this] { return app_->page_loaded("settings"); }));
  page_script("settings",
              "window.__NIMBRA__.invoke('echo_from_worker', {delay_ms: 300}); return null;");
  ASSERT_TRUE(called_back(2));
  // The settings window is destroyed while its worker still sleeps, so the second reply targets a
  // window that no longer exists.
  for (GtkWindow* window : windows_titled("Nimbra VPN - Settings")) {
    gtk_widget_destroy(GTK_WIDGET(window));
  }
  run_for(600ms);

  // A later call answering normally shows the orphaned replies left the bridge working.
  EXPECT_EQ(call("is_supported"), json({"ok", true}));
}

}  // namespace
}  // namespace nimbra::testing
