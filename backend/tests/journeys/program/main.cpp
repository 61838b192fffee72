// The program as the journeys run it: the shipped entry, with WebDriver allowed on its windows (the
// shell library it links) and the journeys' throw-away authority trusted beside the built-in roots.
#include <string>
#include <string_view>

#include "main/app_main.h"
#include "platform/https_test_anchor.h"

namespace nimbra::journeys {
extern const std::string_view test_authority_pem;
}

int main() {
  nimbra::platform::add_https_trust_anchor_for_testing(
      std::string(nimbra::journeys::test_authority_pem));
  return nimbra::main::app_main();
}
