/*
 * Checks the three template builders against the documents expected_templates builds for their
 * kind, compared through the saved form. A second test changes one returned document and checks
 * that the next call still matches, so changes to one result do not reach the next; a third checks
 * that only the basic template has a dns section.
 */
#include <gtest/gtest.h>

#include "config/settings_document.h"
#include "expected_templates.h"
#include "xray/templates.h"

namespace nimbra::xray {
namespace {

using expected_templates::kind;

struct template_row {
  const char* name;
  // Each builder returns an expected, so the tests assert success before reading the document.
  expected<nlohmann::json> (*make)();
  kind k;
};

const template_row rows[] = {
    {"basic", &xray_template_basic, kind::basic},
    {"VLESS/REALITY", &xray_template_vless_reality, kind::vless_reality},
    {"TLS", &xray_template_tls, kind::tls},
};

TEST(templates, hold_every_value_of_their_tables) {
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto made = r.make();
    ASSERT_TRUE(made);
    EXPECT_EQ(config::saved_form(*made), config::saved_form(expected_templates::document(r.k)));
  }
}

TEST(templates, each_call_returns_an_independent_copy) {
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto first = r.make();
    ASSERT_TRUE(first);
    (*first)["outbounds"][0]["tag"] = "changed";
    (*first)["inbounds"].clear();
    const auto second = r.make();
    ASSERT_TRUE(second);
    EXPECT_EQ(config::saved_form(*second), config::saved_form(expected_templates::document(r.k)));
  }
}

TEST(templates, only_the_basic_one_has_dns) {
  EXPECT_TRUE(xray_template_basic()->contains("dns"));
  EXPECT_FALSE(xray_template_vless_reality()->contains("dns"));
  EXPECT_FALSE(xray_template_tls()->contains("dns"));
}

}  // namespace
}  // namespace nimbra::xray
