/*
 * Routes a named command from the page to its handler through a fixed table of rows. A row holds
 * either a coroutine body or an at-once body. Coroutine bodies run detached on the application
 * runtime's executor through run_task. At-once bodies answer on the calling thread. Template
 * wrappers read at most one argument and turn the command's result into an answer with to_answer,
 * so a failed read refuses before the command runs. An exception on either path becomes a failed
 * answer whose text comes from failure_text.
 */
#include "main/command_table.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "commands/app_commands.h"
#include "commands/clash_commands.h"
#include "commands/core_commands.h"
#include "commands/mode_commands.h"
#include "commands/server_commands.h"
#include "commands/subscription_commands.h"
#include "commands/window_commands.h"
#include "main/command_answer.h"
#include "main/command_args.h"
#include "platform/async_runtime.h"
#include "utils/clear_command.h"
#include "utils/proxy_commands.h"

namespace nimbra::main {
namespace {

namespace asio = boost::asio;
using nlohmann::json;
using shell::invoke_answer;
using app_ptr = std::shared_ptr<commands::app_handle>;

using task_body = asio::awaitable<invoke_answer> (*)(json args, app_ptr app);
using at_once_body = invoke_answer (*)(const json& args);

// A command name usable as a template argument, so that each row's reader knows it.
template <std::size_t N>
struct name_text {
  // Copies the whole literal, terminator included, so N counts it: for "start", N is 6.
  constexpr name_text(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT: implicit
  // Drops the terminator: for "start", N - 1 gives 5 characters.
  constexpr std::string_view view() const { return {chars, N - 1}; }
  char chars[N]{};
};

// Wraps a command that takes nothing. The JSON and the app handle are ignored.
template <auto Body>
asio::awaitable<invoke_answer> without_args(json, app_ptr) {
  co_return to_answer(co_await Body());
}

// Command and Key are fixed in each instantiation, so each row's reader carries its own names for
// the refusal.
template <class Arg, name_text Command, name_text Key, auto Body>
asio::awaitable<invoke_answer> with_arg(json args, app_ptr) {
  auto arg = read_arg<Arg>(args, Command.view(), Key.view());
  // A failed read answers false with the reader's refusal text, and Body is never called.
  if (!arg) {
    co_return invoke_answer{false, std::move(arg).error()};
  }
  co_return to_answer(co_await Body(std::move(*arg)));
}

// This is the only table row that hands the app handle on; it is moved into the command.
asio::awaitable<invoke_answer> open_settings_task(json, app_ptr app) {
  co_return to_answer(co_await commands::open_settings(std::move(app)));
}

// Answers true at once, whatever the arguments.
invoke_answer is_supported_now(const json&) {
  return {true, true};
}

invoke_answer get_manual_servers_now(const json&) {
  return to_answer(commands::get_manual_servers());
}

// The "server" argument is read as an index, and a failed read is refused before anything is
// deleted.
invoke_answer delete_manual_server_now(const json& args) {
  auto index = read_usize_arg(args, "delete_manual_server", "server");
  if (!index) {
    return {false, std::move(index).error()};
  }
  return to_answer(commands::delete_manual_server(*index));
}

// In the table each row sets exactly one of task and at_once. Dispatch tests at_once first.
struct row {
  std::string_view name;
  task_body task = nullptr;
  at_once_body at_once = nullptr;
};

// Lookup scans the rows in this order, so the first row with a given name wins.
constexpr std::array<row, 28> command_table = {{
    {"start", &with_arg<std::string, "start", "server", &commands::start>},
    {"stop", &without_args<&commands::stop>},
    {"set_proxy", &without_args<&commands::set_proxy>},
    {"unset_proxy", &without_args<&commands::unset_proxy>},
    {"is_clash", &without_args<&commands::is_clash>},
    {"enable_clash", &without_args<&commands::enable_clash>},
    {"disable_clash", &without_args<&commands::disable_clash>},
    {"is_tun", &without_args<&commands::is_tun>},
    {"enable_tun", &without_args<&commands::enable_tun>},
    {"disable_tun", &without_args<&commands::disable_tun>},
    {"check_auto_support", &without_args<&commands::check_auto_support>},
    {"get_servers", &without_args<&commands::get_servers>},
    {"test_servers", &with_arg<std::int32_t, "test_servers", "timeout", &commands::test_servers>},
    {"add_sub", &with_arg<std::string, "add_sub", "sub", &commands::add_sub>},
    {"get_sub", &without_args<&commands::get_sub>},
    {"update_sub", &without_args<&commands::update_sub>},
    {"add_server", &with_arg<std::string, "add_server", "s", &commands::add_server>},
    {"set_selected_server",
     &with_arg<std::string, "set_selected_server", "server", &commands::set_selected_server>},
    {"get_selected_server", &without_args<&commands::get_selected_server>},
    {"get_manual_servers", nullptr, &get_manual_servers_now},
    {"delete_manual_server", nullptr, &delete_manual_server_now},
    {"check_update_required", &without_args<&commands::check_update_required>},
    {"get_logs", &without_args<&commands::get_logs>},
    {"get_new", &without_args<&commands::get_new>},
    {"check_permissions", &without_args<&commands::check_permissions>},
    {"clear", &without_args<&commands::clear>},
    {"open_settings", &open_settings_task},
    {"is_supported", nullptr, &is_supported_now},
}};

// Returns null for a name no row has.
const row* find_row(std::string_view name) {
  const auto it = std::find_if(command_table.begin(), command_table.end(),
                               [&](const row& r) { return r.name == name; });
  return it == command_table.end() ? nullptr : &*it;
}

// Rethrows the captured exception only to read it. A std::exception adds its what() after the
// prefix; anything else gives the bare prefix.
std::string failure_text(std::exception_ptr failure) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const std::exception& e) {
    return std::string("the command failed: ") + e.what();
  } catch (...) {
    return "the command failed";
  }
}

asio::awaitable<void> run_task(task_body body, json args, app_ptr app, shell::reply_once reply) {
  std::exception_ptr failure;
  try {
    // The body takes ownership of args and app, and the answer it co_returns goes straight to the
    // reply.
    reply(co_await body(std::move(args), std::move(app)));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    reply({false, failure_text(failure)});
  }
}

}  // namespace

void dispatch_command(shell::invoke_message message) {
  const row* selected = find_row(message.name);
  if (selected == nullptr) {
    // For an unknown name such as "foo", the reply fails with "command foo not found".
    message.reply.fail("command " + message.name + " not found");
    return;
  }
  // Rows that set at_once run here on the caller's thread, and any exception becomes a failed
  // reply.
  if (selected->at_once != nullptr) {
    try {
      message.reply(selected->at_once(message.args));
    } catch (...) {
      message.reply.fail(failure_text(std::current_exception()));
    }
    return;
  }
  // args, app and reply are moved into the detached task, which owns them until it answers, so
  // message must not be used after this.
  asio::co_spawn(platform::app_runtime().executor(),
                 run_task(selected->task, std::move(message.args), std::move(message.app),
                          std::move(message.reply)),
                 asio::detached);
}

}  // namespace nimbra::main
