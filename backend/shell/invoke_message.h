#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "commands/app_handle.h"

namespace nimbra::shell {

// The answer to one call from the page: its result value, or its error value.
struct invoke_answer {
  bool ok = false;
  nlohmann::json value;
};

// Answers a call exactly once: later answers are dropped, and a call dropped without an answer
// fails with an error text so that the page's promise always settles.
class reply_once {
 public:
  using sender = std::function<void(invoke_answer)>;

  explicit reply_once(sender send) : state_(std::make_shared<state>(std::move(send))) {}

  void operator()(invoke_answer answer) const { state_->send(std::move(answer)); }
  void ok(nlohmann::json value) const { (*this)({true, std::move(value)}); }
  void fail(nlohmann::json value) const { (*this)({false, std::move(value)}); }

 private:
  struct state {
    explicit state(sender s) : send_(std::move(s)) {}
    ~state() { send({false, "the command ended without an answer"}); }
    void send(invoke_answer answer) {
      if (!answered_.exchange(true) && send_) {
        send_(std::move(answer));
      }
    }
    sender send_;
    std::atomic<bool> answered_{false};
  };
  std::shared_ptr<state> state_;
};

// One call from the page: the command name, its argument object, the window that sent it (through
// which the application is reached) and the way to answer it.
struct invoke_message {
  std::string name;
  nlohmann::json args;
  std::string window;
  std::shared_ptr<commands::app_handle> app;
  reply_once reply;
};

}  // namespace nimbra::shell
