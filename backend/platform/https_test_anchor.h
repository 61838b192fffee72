#pragma once

#include <string>

// A seam for tests and test tools only: the shipped program never calls these, so its HTTPS
// client trusts the built-in roots and nothing else.
namespace nimbra::platform {

// Adds the certificates of `pem` to the roots that the HTTPS client trusts in this process.
void add_https_trust_anchor_for_testing(std::string pem);

// Removes every certificate added by add_https_trust_anchor_for_testing.
void clear_https_trust_anchors_for_testing();

}  // namespace nimbra::platform
