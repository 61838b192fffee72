#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/default_config.h"
#include "config/settings_files.h"
#include "config/settings_store.h"
#include "support/test_support.h"

namespace nimbra::config {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::write_file;

constexpr std::string_view saved_after_enable_clash =
    R"({"auto_support":false,"clash":false,"is_clash":true,"manual_servers":[],"new":true,)"
    R"("selected_server":"","servers":[],"sub":"","tun":false})";

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

class settings_store : public testing::started_app {};

TEST(default_config, both_forms_are_144_bytes_of_one_document) {
  EXPECT_EQ(default_config_written.size(), 144u);
  EXPECT_EQ(default_config_loaded.size(), 144u);
  EXPECT_EQ(lines_of(default_config_written).size(), 14u);
  EXPECT_EQ(default_config_written.find('\r'), std::string_view::npos);
  const json expected = {{"sub", ""},
                         {"selected_server", ""},
                         {"servers", json::array()},
                         {"manual_servers", json::array()},
                         {"tun", false},
                         {"clash", false},
                         {"new", true},
                         {"auto_support", false}};
  EXPECT_EQ(json::parse(default_config_written), expected);
  EXPECT_EQ(json::parse(default_config_loaded), expected);
  EXPECT_NE(default_config_written, default_config_loaded);
}

TEST_F(settings_store, first_load_writes_the_default_text_and_logs_in_order) {
  new_log_lines();
  auto loaded = load_config();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(read_file(config_file()), default_config_written);
  EXPECT_EQ(*loaded, json::parse(default_config_loaded));

  std::vector<std::string> expected = {"Reading " + config_file().string(),
                                       "Wrote all to config file"};
  auto config_lines = lines_of(default_config_loaded);
  config_lines.front() = "CONFIG: " + config_lines.front();
  expected.insert(expected.end(), config_lines.begin(), config_lines.end());
  expected.push_back("Successfully read config");
  EXPECT_EQ(new_log_lines(), expected);
}

TEST_F(settings_store, enable_clash_saves_sorted_compact_json_and_logs_in_order) {
  ASSERT_TRUE(load_config());
  new_log_lines();
  EXPECT_TRUE(invoke("enable_clash").ok);
  EXPECT_EQ(read_file(config_file()), saved_after_enable_clash);

  const auto lines = new_log_lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "ENABLE CLASH");
  EXPECT_EQ(lines[1], "Reading " + config_file().string());
  EXPECT_EQ(lines[lines.size() - 4], "Successfully read config");
  EXPECT_EQ(lines[lines.size() - 3], "Writing " + config_file().string());
  EXPECT_EQ(lines[lines.size() - 2], "Successfully wrote to config");
  EXPECT_EQ(lines.back(), "Write config");
}

TEST_F(settings_store, replaces_a_file_that_is_not_utf8_and_keeps_its_bytes) {
  const std::string broken = "{\"sub\":\"\xFF\xFE\"}";
  write_file(config_file(), broken);
  auto loaded = load_config();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(read_file(config_file()), default_config_written);
  EXPECT_EQ(read_file(data_dir() / "config.json.bak"), broken);
}

TEST_F(settings_store, leaves_non_json_alone_until_a_save_and_keeps_it_beside) {
  write_file(config_file(), "not json {");
  EXPECT_EQ(*load_config(), json());
  EXPECT_EQ(read_file(config_file()), "not json {");
  const auto is_clash = invoke("is_clash");
  EXPECT_TRUE(is_clash.ok);
  EXPECT_EQ(is_clash.value, false);
  EXPECT_EQ(read_file(config_file()), "not json {");
  const auto lines = log();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("Could not parse config: ") &&
           l.find(" at line 1 column ") != std::string::npos;
  }));

  EXPECT_TRUE(invoke("disable_tun").ok);
  EXPECT_EQ(read_file(config_file()), R"({"is_tun":false})");
  EXPECT_EQ(read_file(data_dir() / "config.json.bak"), "not json {");
}

TEST_F(settings_store, refuses_to_write_into_an_array_and_leaves_the_file) {
  write_file(config_file(), "[1,2]");
  const auto answer = invoke("enable_tun");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "cannot access key \"is_tun\" in JSON array");
  EXPECT_EQ(read_file(config_file()), "[1,2]");
  EXPECT_EQ(invoke("is_tun").value, false);
}

TEST_F(settings_store, keeps_extra_members_and_counts_only_boolean_true_as_set) {
  struct row {
    const char* name;
    const char* file;
    bool set;
  };
  const std::vector<row> rows = {
      {"boolean true", R"({"is_clash":true})", true},
      {"the text true", R"({"is_clash":"true"})", false},
      {"the number 1", R"({"is_clash":1})", false},
      {"null", R"({"is_clash":null})", false},
      {"absent", R"({})", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    write_file(config_file(), r.file);
    EXPECT_EQ(invoke("is_clash").value, r.set);
  }
  write_file(config_file(), R"({"zeta":{"b":1,"a":[2,"x"]},"alpha":"\u00e9\n"})");
  EXPECT_TRUE(invoke("enable_tun").ok);
  EXPECT_EQ(read_file(config_file()),
            "{\"alpha\":\"\xC3\xA9\\n\",\"is_tun\":true,\"zeta\":{\"a\":[2,\"x\"],\"b\":1}}");
}

// Fails every write after the first `good` ones in the chosen step, like a full disk.
class failing_files final : public settings_files {
 public:
  explicit failing_files(replace_failure::step step) : step_(step) {}
  expected<std::string> read(const std::filesystem::path& path) override {
    return real_.read(path);
  }
  expected<void, replace_failure> replace(const std::filesystem::path&, std::string_view) override {
    return unexpected(replace_failure{step_, "No space left on device"});
  }

 private:
  replace_failure::step step_;
  settings_files& real_ = current_settings_files();
};

struct use_files {
  explicit use_files(settings_files* files) { use_settings_files_for_testing(files); }
  ~use_files() { use_settings_files_for_testing(nullptr); }
};

TEST_F(settings_store, a_failed_save_is_logged_and_the_command_answers_as_usual) {
  ASSERT_TRUE(load_config());
  failing_files full_disk(replace_failure::step::write);
  use_files seam(&full_disk);
  new_log_lines();
  const auto answer = invoke("enable_clash");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, nullptr);
  EXPECT_EQ(read_file(config_file()), default_config_written);
  const auto lines = new_log_lines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Could not write to config: No space left on device"),
      lines.end());
  EXPECT_EQ(lines.back(), "Write config");
}

TEST_F(settings_store,
       a_default_that_cannot_be_written_still_loads_but_one_that_cannot_be_created_fails) {
  {
    failing_files full_disk(replace_failure::step::write);
    use_files seam(&full_disk);
    auto loaded = load_config();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, json::parse(default_config_loaded));
    const auto lines = log();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Could not write default config into config: No space left on device"),
              lines.end());
  }
  failing_files no_file(replace_failure::step::create);
  use_files seam(&no_file);
  const auto answer = invoke("enable_tun");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "No space left on device");
  EXPECT_FALSE(std::filesystem::exists(config_file()));
}

}  // namespace
}  // namespace nimbra::config
