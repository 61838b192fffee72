/*
 * Answers the page's bridge calls that arrive on the application's scheme. A call is refused
 * unless its web view belongs to a known window whose current page lies on the application's
 * origin, its Content-Type is JSON and its body parses as JSON. After that, its "kind" member
 * picks invoke, app_data_dir or open_link. Every outcome, refusals included, goes through the one
 * reply_once made when the call arrives. make_bridge holds the application only weakly, and
 * install_bridge_script adds the page-side script to each window's content manager.
 */
#include "shell/gtk/page_bridge.h"

#include <iostream>
#include <optional>
#include <string>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "shell/gtk/bridge_reply.h"
#include "shell/gtk/bridge_script.h"
#include "shell/link_pattern.h"

namespace nimbra::shell::gtk {
namespace {

using nlohmann::json;

constexpr std::string_view not_own_page = "the bridge answers only the application's own pages";
constexpr std::string_view not_json_type = "the bridge takes only JSON messages";
constexpr std::string_view not_json_text = "the bridge's message is not JSON";
constexpr std::string_view unknown_message = "the bridge does not know this message";
constexpr std::string_view app_ended = "the application has ended";

// Compares the requesting view with each window's view by pointer; a null view matches none, so a
// call without a view fails as not from an own page.
const app_window* window_of(const desktop_app::impl& app, WebKitWebView* view) {
  for (const auto& [label, window] : app.windows) {
    if (view != nullptr && window->view == view) {
      return window.get();
    }
  }
  return nullptr;
}

// A form or an <img> cannot send this type: only script can.
bool carries_json(WebKitURISchemeRequest* request) {
  // Without headers the type is null and the call is refused.
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* type =
      headers != nullptr ? soup_message_headers_get_content_type(headers, nullptr) : nullptr;
  // libsoup returns the type without its parameters, so "Application/JSON; charset=utf-8" passes
  // as "Application/JSON" and matches ignoring case.
  return type != nullptr && g_ascii_strcasecmp(type, "application/json") == 0;
}

std::optional<json> read_message(WebKitURISchemeRequest* request) {
  // A call with no body reads as "not JSON", the same as unparsable text.
  g_object_ptr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
  if (!body) {
    return std::nullopt;
  }
  std::string text;
  // Reads the whole body in 16 KiB chunks until end of stream; one failed read drops the entire
  // message.
  char buffer[16 * 1024];
  for (;;) {
    const gssize got = g_input_stream_read(body.get(), buffer, sizeof buffer, nullptr, nullptr);
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // Parsing with exceptions off turns invalid text into a discarded value instead of throwing.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    return std::nullopt;
  }
  return parsed;
}

// An absent or non-string member reads as empty, e.g. {"url": 5} gives "".
std::string text_member(const json& message, const char* key) {
  const auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void open_link(desktop_app::impl& app, const json& message, const reply_once& reply) {
  const std::string url = text_member(message, "url");
  // An empty or missing url is checked against the pattern like any other text.
  if (!link_matches(app.settings.link_pattern, url)) {
    std::cerr << "link " << url << " refused: it does not match the link pattern" << std::endl;
    reply.ok(false);
    return;
  }
  app.open_link(url);
  reply.ok(true);
}

void dispatch(desktop_app::impl& app, const std::string& label, const json& message,
              const reply_once& reply) {
  // A non-object message, e.g. an array, gets an empty kind and so fails as unknown.
  const std::string kind = message.is_object() ? text_member(message, "kind") : "";
  if (kind == "invoke" && message.contains("name") && message["name"].is_string()) {
    // A missing "args" becomes an empty object; the reply goes along with the call, so the invoke
    // handler answers it.
    app.on_invoke(invoke_message{message["name"].get<std::string>(),
                                 message.value("args", json::object()), label, app.handle, reply});
  } else if (kind == "app_data_dir") {
    auto folder = app.handle->app_data_dir();
    if (folder) {
      reply.ok(folder->string());
    } else {
      reply.fail(folder.error());
    }
  } else if (kind == "open_link") {
    open_link(app, message, reply);
  } else {
    reply.fail(unknown_message);
  }
}

void answer_call(desktop_app::impl& app, WebKitURISchemeRequest* request) {
  const reply_once reply = reply_to_request(request);
  const app_window* window = window_of(app, webkit_uri_scheme_request_get_web_view(request));
  // Checks the window's current URI, so a view that has left the origin cannot call, even through
  // a scheme request.
  if (window == nullptr || !is_app_origin(webkit_web_view_get_uri(window->view))) {
    reply.fail(not_own_page);
    return;
  }
  if (!carries_json(request)) {
    reply.fail(not_json_type);
    return;
  }
  const auto message = read_message(request);
  if (!message) {
    reply.fail(not_json_text);
    return;
  }
  dispatch(app, window->label, *message, reply);
}

}  // namespace

void install_bridge_script(app_window& window) {
  const std::string source(bridge_script);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(window.content.get(), script);
  // The content manager keeps its own reference, so ours is dropped at once.
  webkit_user_script_unref(script);
}

bridge_handler make_bridge(std::weak_ptr<desktop_app::impl> app) {
  // The weak pointer keeps the handler, held by the web context, from keeping the application
  // alive.
  return [app = std::move(app)](WebKitURISchemeRequest* request) {
    if (auto running = app.lock()) {
      answer_call(*running, request);
    } else {
      reply_to_request(request).fail(app_ended);
    }
  };
}

}  // namespace nimbra::shell::gtk
