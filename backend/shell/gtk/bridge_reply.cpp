#include "shell/gtk/bridge_reply.h"

#include <memory>
#include <string>

#include "shell/gtk/scheme_response.h"
#include "shell/gtk/ui_thread.h"
#include "text/json_text.h"

namespace nimbra::shell::gtk {
namespace {

using nlohmann::json;

// One bridge call waiting for its answer. Its reference is dropped on the event-loop thread
// whichever thread lets it go.
class pending_request {
 public:
  explicit pending_request(WebKitURISchemeRequest* request)
      : request_(static_cast<WebKitURISchemeRequest*>(g_object_ref(request))) {}
  pending_request(const pending_request&) = delete;
  pending_request& operator=(const pending_request&) = delete;
  ~pending_request() {
    auto release = [request = request_] { g_object_unref(request); };
    if (on_ui_thread()) {
      release();
    } else {
      post(release);
    }
  }

  // Must run on the event-loop thread.
  void finish(const invoke_answer& answer) {
    const json envelope = {{"ok", answer.ok}, {"value", answer.value}};
    finish_with_json(request_, text::compact_json(envelope));
  }

 private:
  WebKitURISchemeRequest* request_;
};

}  // namespace

reply_once reply_to_request(WebKitURISchemeRequest* request) {
  auto pending = std::make_shared<pending_request>(request);
  return reply_once([pending](invoke_answer answer) {
    post([pending, answer = std::move(answer)] { pending->finish(answer); });
  });
}

}  // namespace nimbra::shell::gtk
