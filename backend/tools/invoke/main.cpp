// nimbra-invoke: runs the real start-up job, then answers one JSON line of output for every JSON
// line {"cmd": "<name>", "args": {...}} read from standard input, through the command table.
// With --quit it runs the quit job after the last line, as the program does before it ends.

#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "main/command_table.h"
#include "main/init_app.h"
#include "main/quit_job.h"
#include "platform/async_runtime.h"
#include "shell/app_handle.h"

namespace {

using nimbra::shell::invoke_answer;
using nlohmann::json;

json answer_line(const std::string& line, const std::shared_ptr<nimbra::shell::app_handle>& app) {
  json request = json::parse(line, nullptr, false);
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    return {{"err", "expected a line {\"cmd\": <name>, \"args\": {...}}"}};
  }
  std::promise<invoke_answer> answered;
  auto answer = answered.get_future();
  nimbra::main::dispatch_command({request["cmd"].get<std::string>(),
                                  request.value("args", json::object()), "main", app,
                                  nimbra::shell::reply_once([&answered](invoke_answer a) {
                                    answered.set_value(std::move(a));
                                  })});
  invoke_answer got = answer.get();
  return {{got.ok ? "ok" : "err", std::move(got.value)}};
}

}  // namespace

int main(int argc, char** argv) {
  bool quit = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--quit") {
      quit = true;
      continue;
    }
    std::cerr << "nimbra-invoke: unknown option " << argv[i] << "\n";
    return 2;
  }
  auto app = std::make_shared<nimbra::shell::headless_app>("com.nimbra.dev");
  if (auto started = nimbra::platform::block_on(nimbra::main::init_app(app)); !started) {
    std::cerr << started.error() << "\n";
    return 1;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) {
      continue;
    }
    std::cout << answer_line(line, app).dump() << std::endl;
  }
  if (quit) {
    nimbra::platform::block_on(nimbra::main::cleanup_before_quit());
  }
  return 0;
}
