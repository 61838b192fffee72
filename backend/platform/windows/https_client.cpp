#include "platform/https_client.h"
#include "platform/https_test_anchor.h"

namespace nimbra::platform {

// The Windows client is not built yet: every request fails, so the commands that fetch answer
// with their failure.
expected<std::string, https_failure> https_get(std::string_view,
                                               const std::optional<https_header>&) {
  return unexpected(https_failure{https_failure::stage::request,
                                  "the HTTPS client is not built for Windows yet"});
}

void add_https_trust_anchor_for_testing(std::string) {}

void clear_https_trust_anchors_for_testing() {}

}  // namespace nimbra::platform
