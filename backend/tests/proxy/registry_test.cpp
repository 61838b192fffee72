#include <cstdlib>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/registry.h"
#include "support/test_support.h"

namespace nimbra::platform::registry {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (const auto b : bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

class registry_stand_in : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_STATE_HOME", root_.path().c_str(), 1); }
  fs::path folder() const { return root_.path() / "com.nimbra.dev"; }
  fs::path file() const { return folder() / "registry.json"; }
  json stored() const { return json::parse(testing::read_file(file())); }

  testing::temp_dir root_;
};

TEST(registry_data, dwords_are_four_little_endian_bytes) {
  EXPECT_EQ(hex(dword_data(0)), "00000000");
  EXPECT_EQ(hex(dword_data(1)), "01000000");
  EXPECT_EQ(hex(dword_data(0x01020304)), "04030201");
}

TEST(registry_data, texts_are_utf16le_with_their_terminator) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"", "0000"},
      {"A:1", "41003a0031000000"},
      {"\xc3\xa9", "e9000000"},
      {"\xf0\x9f\x98\x80", "3dd800de0000"},
      {"\xff", "fdff0000"},
      {"\xe2\x82", "fdfffdff0000"},
  };
  for (const auto& [text, bytes] : rows) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(hex(sz_data(text)), bytes);
  }
}

TEST_F(registry_stand_in, values_are_stored_with_their_type_and_exact_bytes) {
  fs::create_directories(folder());
  testing::write_file(file(), R"({"HKEY_CURRENT_USER\\Other": {"Kept": {"type": "REG_SZ",
    "data": "0000"}}, "HKEY_CURRENT_USER\\SOFTWARE\\Test": {"Old": {"type": "REG_DWORD",
    "data": "05000000"}}})");
  auto key = open_key(hive::current_user, "SOFTWARE\\Test", key_set_value);
  ASSERT_TRUE(key) << key.error();
  ASSERT_TRUE(key->set_value("Number", value_type::dword, dword_data(7)));
  ASSERT_TRUE(key->set_value("Text", value_type::sz, sz_data("ab")));
  ASSERT_TRUE(key->set_value("Old", value_type::sz, sz_data("")));
  key->close();

  EXPECT_EQ(stored(), json::parse(R"({
    "HKEY_CURRENT_USER\\Other": {"Kept": {"type": "REG_SZ", "data": "0000"}},
    "HKEY_CURRENT_USER\\SOFTWARE\\Test": {
      "Number": {"type": "REG_DWORD", "data": "07000000"},
      "Old": {"type": "REG_SZ", "data": "0000"},
      "Text": {"type": "REG_SZ", "data": "610062000000"}}})"));
  // Each write replaced the whole file: no temporary file stays beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST_F(registry_stand_in, the_first_write_makes_the_folder_and_the_file) {
  auto key = open_key(hive::current_user, "SOFTWARE\\Test", key_set_value);
  ASSERT_TRUE(key) << key.error();
  ASSERT_TRUE(key->set_value("V", value_type::dword, dword_data(1)));
  EXPECT_EQ(stored()["HKEY_CURRENT_USER\\SOFTWARE\\Test"]["V"]["data"], "01000000");
}

TEST_F(registry_stand_in, a_file_that_cannot_be_read_as_a_registry_cannot_be_opened) {
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"not JSON", "{not json"},
      {"not an object", "[1, 2]"},
  };
  fs::create_directories(folder());
  for (const auto& [name, content] : rows) {
    SCOPED_TRACE(name);
    testing::write_file(file(), content);
    EXPECT_FALSE(open_key(hive::current_user, "SOFTWARE\\Test", key_set_value));
    EXPECT_EQ(testing::read_file(file()), content);
  }
  fs::remove(file());
  fs::create_directory(file());
  auto key = open_key(hive::current_user, "SOFTWARE\\Test", key_set_value);
  ASSERT_FALSE(key);
  EXPECT_EQ(key.error(), "Is a directory");
}

TEST_F(registry_stand_in, each_notification_is_one_line_of_its_option_number) {
  EXPECT_TRUE(wininet::internet_set_option(wininet::option_settings_changed));
  EXPECT_TRUE(wininet::internet_set_option(wininet::option_refresh));
  EXPECT_EQ(testing::read_file(folder() / "wininet.log"), "39\n37\n");
}

}  // namespace
}  // namespace nimbra::platform::registry
