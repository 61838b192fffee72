// nimbra-invoke: runs the real start-up job, then answers one JSON line of output for every JSON
// line {"cmd": "<name>", "args": {...}} read from standard input, through the command table.
// Options: --ca FILE adds the certificates in FILE (PEM) to the roots the HTTPS client trusts, for
// test servers; --quit runs the quit job after the last line, as the program does before it ends.

#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "main/command_table.h"
#include "main/init_app.h"
#include "main/quit_job.h"
#include "platform/app_identity.h"
#include "platform/async_runtime.h"
#include "platform/https_test_anchor.h"
#include "shell/headless_app.h"

namespace {

using nimbra::shell::invoke_answer;
using nlohmann::json;

json answer_line(const std::string& line,
                 const std::shared_ptr<nimbra::commands::app_handle>& app) {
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

bool add_trust_anchor(const char* file) {
  std::ifstream in(file, std::ios::binary);
  std::string pem{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in || pem.empty()) {
    std::cerr << "nimbra-invoke: cannot read the certificates in " << file << "\n";
    return false;
  }
  nimbra::platform::add_https_trust_anchor_for_testing(std::move(pem));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool quit = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--quit") {
      quit = true;
      continue;
    }
    if (option == "--ca" && i + 1 < argc) {
      if (!add_trust_anchor(argv[++i])) {
        return 2;
      }
      continue;
    }
    std::cerr << "nimbra-invoke: unknown option " << argv[i] << "\n";
    return 2;
  }
  auto app =
      std::make_shared<nimbra::shell::headless_app>(std::string(nimbra::platform::app_identifier));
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
