/*
 * Checks the byte forms that registry values are built from, and how open_key and set_value store
 * them. On Windows the tests write a real key under HKEY_CURRENT_USER and read it back with
 * RegGetValueW. Elsewhere the registry_stand_in fixture points XDG_STATE_HOME at a temporary
 * folder and reads back the JSON file and the notification log that the calls leave there. Values
 * are compared as lowercase hex text made by hex, so each expectation shows the exact bytes.
 */
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/registry.h"
#include "support/test_support.h"

namespace nimbra::platform::registry {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Gives two lowercase hex digits per byte, high nibble first, with no separators: the bytes 0x07
// 0x00 give "0700", and an empty vector gives an empty string.
std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (const auto b : bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

#ifndef _WIN32
class registry_stand_in : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_STATE_HOME", root_.path().c_str(), 1); }
  fs::path folder() const { return root_.path() / "com.nimbra.dev"; }
  fs::path file() const { return folder() / "registry.json"; }
  // Throws if the file is missing or is not JSON, which fails the calling test.
  json stored() const { return json::parse(testing::read_file(file())); }

  testing::temp_dir root_;
};

#endif

// The least significant byte comes first: 0x01020304 is stored as 04 03 02 01.
TEST(registry_data, dwords_are_four_little_endian_bytes) {
  EXPECT_EQ(hex(dword_data(0)), "00000000");
  EXPECT_EQ(hex(dword_data(1)), "01000000");
  EXPECT_EQ(hex(dword_data(0x01020304)), "04030201");
}

// Each row pairs UTF-8 input with the expected UTF-16LE bytes, ending in a two-byte zero
// terminator. Empty text therefore gives just "0000", and "A:1" gives each ASCII code followed by
// a zero byte. The later rows cover a character outside the basic plane and byte sequences that
// are not valid UTF-8.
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
    // Names a failing row by its expected bytes, since some inputs do not print.
    SCOPED_TRACE(bytes);
    EXPECT_EQ(hex(sz_data(text)), bytes);
  }
}

#ifndef _WIN32
// A key other than the one opened must survive untouched. An existing value of another type is
// replaced in full by the new type and bytes.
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

  // Values sit under the hive name joined to the sub key by a backslash, each as its type name and
  // hex data.
  EXPECT_EQ(stored(), json::parse(R"({
    "HKEY_CURRENT_USER\\Other": {"Kept": {"type": "REG_SZ", "data": "0000"}},
    "HKEY_CURRENT_USER\\SOFTWARE\\Test": {
      "Number": {"type": "REG_DWORD", "data": "07000000"},
      "Old": {"type": "REG_SZ", "data": "0000"},
      "Text": {"type": "REG_SZ", "data": "610062000000"}}})"));
  // Each write replaced the whole file: no temporary file stays beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

// Neither the folder nor the file exists before open_key here, so the single set_value has to
// create both.
TEST_F(registry_stand_in, the_first_write_makes_the_folder_and_the_file) {
  auto key = open_key(hive::current_user, "SOFTWARE\\Test", key_set_value);
  ASSERT_TRUE(key) << key.error();
  ASSERT_TRUE(key->set_value("V", value_type::dword, dword_data(1)));
  EXPECT_EQ(stored()["HKEY_CURRENT_USER\\SOFTWARE\\Test"]["V"]["data"], "01000000");
}

// Both unparseable rows must leave the file byte for byte as it was. A directory at the file's
// path also makes open_key fail, and the error carries the system's description of that condition.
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
  // Putting a directory where the file was makes the read fail at the file system instead of at
  // parsing.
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
#else
TEST(registry, values_are_set_with_their_type_and_exact_bytes) {
  // The process id in the sub key keeps concurrent runs from sharing a key. The key is created
  // beforehand with the Windows API, since open_key fails for a key that does not exist (see the
  // next test).
  const std::string sub_key = "SOFTWARE\\Nimbra test " + std::to_string(GetCurrentProcessId());
  const std::wstring wide_key = fs::path(sub_key).wstring();
  HKEY made = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, wide_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &made, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(made);
  auto key = open_key(hive::current_user, sub_key, key_set_value);
  ASSERT_TRUE(key) << key.error();
  EXPECT_TRUE(key->set_value("Number", value_type::dword, dword_data(7)));
  EXPECT_TRUE(key->set_value("Text", value_type::sz, sz_data("a\xc3\xa9")));
  EXPECT_TRUE(key->set_value("Empty", value_type::sz, sz_data("")));
  key->close();

  // Reads a value back into a 64-byte buffer. size goes in as the buffer length and comes back as
  // the stored length, so the resize keeps exactly the value's bytes. RRF_NOEXPAND reports the
  // type as stored.
  const auto read = [&](const wchar_t* name) {
    DWORD type = 0;
    std::vector<std::uint8_t> data(64);
    DWORD size = static_cast<DWORD>(data.size());
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, wide_key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND,
                           &type, data.data(), &size),
              ERROR_SUCCESS);
    data.resize(size);
    return std::pair{type, hex(data)};
  };
  EXPECT_EQ(read(L"Number"), (std::pair<DWORD, std::string>{REG_DWORD, "07000000"}));
  EXPECT_EQ(read(L"Text"), (std::pair<DWORD, std::string>{REG_SZ, "6100e9000000"}));
  EXPECT_EQ(read(L"Empty"), (std::pair<DWORD, std::string>{REG_SZ, "0000"}));
  // Deletes the test key so that repeated runs start clean.
  RegDeleteKeyW(HKEY_CURRENT_USER, wide_key.c_str());
}

TEST(registry, a_missing_key_fails_with_the_system_description) {
  auto key = open_key(hive::current_user, "SOFTWARE\\Nimbra test: no such key", key_set_value);
  ASSERT_FALSE(key);
  EXPECT_FALSE(key.error().empty());
}

// WinINet is called here with no internet handle. When testing::running_under_wine() is true, the
// refresh call is skipped once the first notification has been checked.
TEST(wininet, both_notifications_are_accepted_without_an_internet_handle) {
  EXPECT_TRUE(wininet::internet_set_option(wininet::option_settings_changed));
  if (testing::running_under_wine()) {
    GTEST_SKIP() << "wine's InternetSetOptionA refuses option 37 without an internet handle";
  }
  EXPECT_TRUE(wininet::internet_set_option(wininet::option_refresh));
}
#endif

}  // namespace
}  // namespace nimbra::platform::registry
