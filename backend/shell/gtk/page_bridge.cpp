#include "shell/gtk/page_bridge.h"

#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/gtk/bridge_script.h"
#include "shell/gtk/page_scheme.h"
#include "shell/gtk/ui_thread.h"
#include "shell/link_pattern.h"

namespace nimbra::shell::gtk {
namespace {

using nlohmann::json;

// The page's side of one call, kept until it is answered. Its references are dropped on the
// event-loop thread whichever thread lets it go.
class pending_reply {
 public:
  pending_reply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(static_cast<JSCContext*>(g_object_ref(context))) {}
  pending_reply(const pending_reply&) = delete;
  pending_reply& operator=(const pending_reply&) = delete;
  ~pending_reply() {
    auto release = [reply = reply_, context = context_] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (on_ui_thread()) {
      release();
    } else {
      post(release);
    }
  }

  // Must run on the event-loop thread.
  void answer(const invoke_answer& answer) {
    const json envelope = {{"ok", answer.ok}, {"value", answer.value}};
    const std::string text = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_from_json(context_, text.c_str());
    if (value == nullptr) {
      webkit_script_message_reply_return_error_message(reply_, "the answer is not JSON");
      return;
    }
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

reply_once answer_on_ui_thread(WebKitScriptMessageReply* reply, JSCValue* message) {
  auto pending = std::make_shared<pending_reply>(reply, jsc_value_get_context(message));
  return reply_once([pending](invoke_answer answer) {
    post([pending, answer = std::move(answer)] { pending->answer(answer); });
  });
}

json message_json(JSCValue* message) {
  char* text = jsc_value_to_json(message, 0);
  if (text == nullptr) {
    return nullptr;
  }
  json parsed = json::parse(text, nullptr, false);
  g_free(text);
  return parsed.is_discarded() ? json(nullptr) : parsed;
}

void open_link(app_window& window, const json& message, const reply_once& reply) {
  const std::string url = message.value("url", "");
  auto& app = *window.owner;
  if (!link_matches(app.settings.link_pattern, url)) {
    std::cerr << "link " << url << " refused: it does not match the link pattern" << std::endl;
    reply.ok(false);
    return;
  }
  app.open_link(url);
  reply.ok(true);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& window = *static_cast<app_window*>(data);
  const reply_once answer = answer_on_ui_thread(reply, value);
  if (window.view == nullptr || !is_app_origin(webkit_web_view_get_uri(window.view))) {
    answer.fail("the bridge answers only the application's own pages");
    return TRUE;
  }
  const json message = message_json(value);
  const std::string kind = message.is_object() ? message.value("kind", "") : "";
  auto& app = *window.owner;
  if (kind == "invoke" && message.contains("name") && message["name"].is_string()) {
    app.on_invoke(invoke_message{message["name"].get<std::string>(),
                                 message.value("args", json::object()), window.label, app.handle,
                                 answer});
  } else if (kind == "app_data_dir") {
    auto folder = app.handle->app_data_dir();
    if (folder) {
      answer.ok(folder->string());
    } else {
      answer.fail(folder.error());
    }
  } else if (kind == "open_link") {
    open_link(window, message, answer);
  } else {
    answer.fail("the bridge does not know this message");
  }
  return TRUE;
}

}  // namespace

void install_bridge(app_window& window) {
  const std::string name(bridge_handler_name);
  webkit_user_content_manager_register_script_message_handler_with_reply(window.content.get(),
                                                                         name.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(window.content.get(), signal.c_str(), G_CALLBACK(on_message), &window);

  const std::string source(bridge_script);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(window.content.get(), script);
  webkit_user_script_unref(script);
}

}  // namespace nimbra::shell::gtk
