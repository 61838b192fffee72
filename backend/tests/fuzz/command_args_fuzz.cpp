// The command argument reader on any arguments text the page may send: every kind is read from
// the parsed arguments, and what it accepts is the value the arguments hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "main/command_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace main = nimbra::main;
  const auto args = nlohmann::json::parse(data, data + size, nullptr, false);
  if (args.is_discarded()) {
    return 0;
  }
  const std::string_view key = "a";
  const bool held = args.is_object() && args.contains(key);
  const auto text = main::read_text_arg(args, "fuzz", key);
  const auto i32 = main::read_i32_arg(args, "fuzz", key);
  const auto usize = main::read_usize_arg(args, "fuzz", key);
  if ((text && !(held && args.at(key) == *text)) || (i32 && !(held && args.at(key) == *i32)) ||
      (usize && !(held && args.at(key) == *usize))) {
    std::abort();
  }
  for (const auto* error : {text ? nullptr : &text.error(), i32 ? nullptr : &i32.error(),
                            usize ? nullptr : &usize.error()}) {
    if (error == nullptr) {
      continue;
    }
    if (!error->starts_with("invalid args `a` for command `fuzz`: ")) {
      std::abort();
    }
    (void)nlohmann::json(*error).dump();  // the page receives the refusal as JSON
  }
  return 0;
}
