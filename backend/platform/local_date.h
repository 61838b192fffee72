#pragma once

#include <string>

namespace nimbra::platform {

// Returns today's local date as "%Y-%m-%d".
std::string local_date_text();

}  // namespace nimbra::platform
