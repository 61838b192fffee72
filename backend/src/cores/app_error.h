#pragma once

#include <string>

#include "platform/expected.h"

namespace nimbra::cores {

// The failure of a core start. `text` is what the command that started the core answers with.
struct AppError {
  enum class variant { Xray, Config, Main };
  variant kind = variant::Main;
  std::string text;
};

// What a core start returns.
using core_start = expected<void, AppError>;

// Returns the diagnostic form: the variant's name and the text as a quoted string in
// parentheses, as in Xray("...").
std::string diagnostic_form(const AppError& error);

// Returns the multi-line diagnostic form of a start's result, the form the result lines of the
// commands show; success reads "Ok(", "    (),", ")" on three lines.
std::string multi_line_form(const core_start& result);

}  // namespace nimbra::cores
