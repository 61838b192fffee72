/*
 * Checks how the log layer turns typed pieces into one line of text, first at compile time and
 * then by formatting. The static_asserts fix which types may fill a slot: strings, characters,
 * bools, doubles, paths and JSON are refused, while fixed_text, share_link, std::size_t and int
 * pass. The table test formats each wrapper kind with line_text and compares the full line, so
 * each row pins one masking, escaping or counting rule. The last test shows that a lead handed to
 * https_failure counts toward its value's length limit, while the same text in the format string
 * does not.
 */
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cores/app_error.h"
#include "text/log_line.h"
#include "text/log_text.h"

namespace nimbra::log {
namespace {

// A line holds no plain text made at run time: these do not compile as pieces.
static_assert(!log_piece<std::string>);
static_assert(!log_piece<std::string_view>);
static_assert(!log_piece<const char*>);
static_assert(!log_piece<char>);
static_assert(!log_piece<bool>);
static_assert(!log_piece<double>);
static_assert(!log_piece<std::filesystem::path>);
static_assert(!log_piece<nlohmann::json>);
static_assert(log_piece<fixed_text> && log_piece<share_link> && log_piece<std::size_t> &&
              log_piece<int>);

// Holds only if a log::info call with one slot compiles for the piece, so it checks the call's own
// constraint rather than log_piece directly.
template <class Piece>
concept loggable = requires(const Piece& piece) {
  log::info("nimbra", "{}", piece);
};
static_assert(!loggable<std::string>);
static_assert(loggable<subscription>);

// slot_count gives the number of {} pairs; a brace without its partner, as in an open { or a }
// that comes before its {, gives lone_brace instead of a count.
static_assert(detail::slot_count("a {} b {}") == 2);
static_assert(detail::slot_count("a { b") == detail::lone_brace);
static_assert(detail::slot_count("a }{ b") == detail::lone_brace);

TEST(log_line, each_kind_writes_its_value_as_it_says) {
  const auto settings = nlohmann::json::parse(R"({"is_tun":true})");
  // One settings result that parsed and one that failed, so the rows below can show settings_text
  // taking each branch.
  const expected<nlohmann::json> parsed = settings;
  const expected<nlohmann::json> unparsed = unexpected(std::string("syntax error"));
  // The server's name is the entry's key, and its token query is what the row below expects
  // masked.
  const auto entry = nlohmann::json::parse(R"({"n?token=abc":{"domain":"h","port":1}})");
  const cores::core_start started;
  const platform::https_failure failure{platform::https_failure::stage::request,
                                        "https://h.example: 404\n"};
  // Given whole: a join would put the Windows separator before the file name.
  const std::filesystem::path config_file = "/data/com.nimbra.dev/config.json";
  struct row {
    const char* name;
    std::string line;
    std::string expected;
  };
  // Counts in these rows are of characters: the pasted subscription is 11 long and the Base64 text
  // 9, its line feed counting as one. A start_result and a failure_text keep their line breaks as
  // they are, unlike the escaped wrappers.
  const std::vector<row> rows = {
      {"share link masked and escaped",
       line_text("Adding server xray: {}", share_link("vless://id-5ecret@h:443#n\x1b")),
       "Adding server xray: vless://***@h:443#n\\x1b"},
      {"subscription as its scheme and host",
       line_text("Adding sub: {}", subscription("https://u:pw@h.example:8443/s?token=x")),
       "Adding sub: https://h.example"},
      {"pasted subscription by its length", line_text("{}", subscription("dm1lc3M6Ly9")),
       "[11 characters]"},
      {"decoded lines masked, their breaks escaped",
       line_text("Parsed sub: {}", link_lines("ss://a@h:1#x\ntrojan://b@g:2#y")),
       "Parsed sub: ss://***@h:1#x\\ntrojan://***@g:2#y"},
      {"Base64 by its length", line_text("Got sub: {}", base64_length("YWJj\nZA==")),
       "Got sub: [9 characters]"},
      {"domain escaped", line_text("Starting {}", domain("h.example\r\n")),
       "Starting h.example\\r\\n"},
      {"server entry with its name masked, escaped", line_text("{}", server_entry(entry)),
       R"({"n?token=***":{"domain":"h","port":1}})"},
      {"settings text masked when it parsed as an object",
       line_text("CONFIG: {}",
                 settings_text(R"({"sub":"https://u@h.example/x","is_tun":true})", parsed)),
       R"(CONFIG: {"sub":"https://h.example","is_tun":true})"},
      {"settings text by its length when it did not parse",
       line_text("CONFIG: {}", settings_text("[1,", unparsed)),
       "CONFIG: [3 characters, not a JSON object]"},
      {"settings flag as its JSON text",
       line_text("START: TUN IS {}", settings_flag(settings, "is_tun")), "START: TUN IS true"},
      {"absent flag as null", line_text("{}", settings_flag(settings, "is_clash")), "null"},
      {"HTTPS failure escaped", line_text("ERROR: {}", https_failure(failure)),
       "ERROR: https://h.example: 404\\n"},
      {"start result with its own line breaks",
       line_text("START: TUN result: {}", start_result(started)),
       "START: TUN result: Ok(\n    (),\n)"},
      {"path as it stands", line_text("Reading {}", path(config_file)),
       "Reading /data/com.nimbra.dev/config.json"},
      {"failure text as it stands", line_text("ERROR: {}", failure_text("gone\n")),
       "ERROR: gone\n"},
      {"numbers in decimal", line_text("Got {} servers, {} left", std::size_t{3}, std::int64_t{-2}),
       "Got 3 servers, -2 left"},
      {"fixed text beside another piece",
       line_text("{}{}", fixed_text("Run Xray: "), domain("h.example")), "Run Xray: h.example"},
      {"a line without pieces", line_text("Stopping"), "Stopping"},
  };
  for (const auto& r : rows) {
    // SCOPED_TRACE adds the row's name to any failure inside the loop body, so a failing row can
    // be told apart from the others.
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.line, r.expected);
  }
}

TEST(log_line, a_lead_counts_toward_the_limit_of_the_value_it_leads) {
  // A body exactly log_value_limit long fits on its own but not behind a three-character lead.
  const platform::https_failure failure{platform::https_failure::stage::body,
                                        std::string(text::log_value_limit, 'x')};
  const std::string_view cut = "xxx... [3 characters left out]";
  const auto line = line_text("{}", https_failure(failure, "L: "));
  EXPECT_TRUE(line.starts_with("L: x"));
  EXPECT_TRUE(line.ends_with(cut)) << line.substr(line.size() - cut.size());
  // Worked: 'L: ' plus limit minus 3 x's fill the limit, then the marker follows; cut already
  // holds three x's, hence the minus 3.
  EXPECT_EQ(line.size(), text::log_value_limit + cut.size() - 3);
  // Text in the format string lies outside the value, so all limit x's stay and the line is just
  // three longer.
  const auto unled = line_text("L: {}", https_failure(failure));
  EXPECT_EQ(unled.size(), text::log_value_limit + 3);
  EXPECT_TRUE(unled.ends_with("xxx")) << unled.substr(unled.size() - cut.size());
}

}  // namespace
}  // namespace nimbra::log
