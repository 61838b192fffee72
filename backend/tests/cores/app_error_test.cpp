#include <gtest/gtest.h>

#include "cores/app_error.h"

namespace nimbra::cores {
namespace {

TEST(app_error, the_diagnostic_form_names_the_variant_and_quotes_the_text) {
  // The rows hold the error's parts, not an AppError: GCC 12 warns falsely of an uninitialised
  // string (-Wmaybe-uninitialized) in a table of AppErrors.
  struct row {
    const char* name;
    AppError::variant kind;
    std::string text;
    std::string form;
  };
  const std::vector<row> rows = {
      {"plain text", AppError::variant::Xray, "ERROR: x", R"(Xray("ERROR: x"))"},
      {"empty text", AppError::variant::Config, "", R"(Config(""))"},
      {"quotes and backslashes", AppError::variant::Main, R"(a "b" \c)", R"(Main("a \"b\" \\c"))"},
      {"control characters", AppError::variant::Xray,
       "a\nb\tc\rd\x01"
       "e",
       R"(Xray("a\nb\tc\rd\u{1}e"))"},
      {"non-ASCII stays", AppError::variant::Xray, "\xc3\xa9", "Xray(\"\xc3\xa9\")"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(diagnostic_form({r.kind, r.text}), r.form);
  }
}

TEST(app_error, success_reads_as_three_lines) {
  EXPECT_EQ(multi_line_form(core_start{}), "Ok(\n    (),\n)");
}

}  // namespace
}  // namespace nimbra::cores
