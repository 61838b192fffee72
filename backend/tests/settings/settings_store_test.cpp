/*
 * Tests how the settings file is loaded, saved and backed up, and what reaches the log. A missing
 * file is replaced by the default text. A file that cannot be read, or is not UTF-8, is moved
 * aside at load, while text the reader refuses stays in place until the next save moves it aside,
 * to config.json.bak, then .1.bak and .2.bak. parse_settings_text bounds nesting and describes
 * failures by position and by the length of the text read. failing_files and held_files, installed
 * through use_files, stand in for full disks and for files held by other programs.
 */
#include <algorithm>
#include <cerrno>
#include <system_error>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/default_config.h"
#include "config/settings_files.h"
#include "config/settings_store.h"
#include "config/settings_text.h"
#include "support/test_support.h"
#include "text/utf8.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/sharing_refusal_hook.h"
#endif

namespace nimbra::config {
namespace {

using nlohmann::json;
using testing::read_file;
using testing::write_file;

// What enable_clash writes after the default was loaded: the default members plus is_clash, with
// keys sorted and no spaces.
constexpr std::string_view saved_after_enable_clash =
    R"({"auto_support":false,"clash":false,"is_clash":true,"manual_servers":[],"new":true,)"
    R"("selected_server":"","servers":[],"sub":"","tun":false})";

// Splits on line feeds. A final line feed adds no empty line, and a carriage return would stay at
// the end of its line.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

class settings_store : public testing::started_app {};

// The written and loaded defaults are different byte strings of the same 144-byte length that
// parse to the same document. The written form has 14 lines and no carriage return.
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

// With no file present, the first load writes default_config_written and returns the loaded form.
// The log holds the path read and the write, then the loaded default line by line with "CONFIG: "
// before its first line, and last the success line.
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

// Only the first two and the last four log lines are fixed; the lines between them depend on what
// the read logs.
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

// The two bytes inside the text make the file invalid UTF-8. Loading replaces it with the default
// and keeps its bytes unchanged in the backup.
TEST_F(settings_store, replaces_a_file_that_is_not_utf8_and_keeps_its_bytes) {
  const std::string broken = "{\"sub\":\"\xFF\xFE\"}";
  write_file(config_file(), broken);
  auto loaded = load_config();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(read_file(config_file()), default_config_written);
  EXPECT_EQ(read_file(data_dir() / "config.json.bak"), broken);
}

// Opening brackets followed by as many closing ones: nested(2) is "[[]]".
std::string nested(int levels) {
  return std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']');
}

// `levels` objects, each the value of the member "k" of the one around it.
std::string objects_nested(int levels) {
  // For 2 levels this gives {"k":{"k":1}}.
  std::string text;
  for (int i = 0; i < levels; ++i) {
    text += "{\"k\":";
  }
  return text + "1" + std::string(static_cast<std::size_t>(levels), '}');
}

// Text the reader refuses loads as null and is left in place, and the failure is logged in the
// reader's words. The next save writes only the member it sets, {"is_clash":false} here, after
// moving the refused text to config.json.bak.
TEST_F(settings_store, a_text_the_reader_refuses_reads_as_null_and_is_kept_beside_at_the_save) {
  struct row {
    const char* name;
    std::string file;
    std::string fault;
  };
  // The nesting row fails at column 257: 256 levels are allowed, so the 257th bracket is the first
  // one too deep.
  const std::vector<row> rows = {
      {"not json", "not json {", " at line 1 column 2"},
      {"a number beyond a double", R"({"is_tun":true,"n":1e400})", "number overflow"},
      {"nesting too deep for the save", nested(50000),
       "nesting deeper than 256 levels at line 1 column 257"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Removing the backup each round gives every row's backup the base name instead of a numbered
    // one.
    std::filesystem::remove(data_dir() / "config.json.bak");
    write_file(config_file(), r.file);
    EXPECT_EQ(*load_config(), json());
    EXPECT_EQ(read_file(config_file()), r.file);
    const auto is_tun = invoke("is_tun");
    EXPECT_TRUE(is_tun.ok);
    // A null document reads every flag as false.
    EXPECT_EQ(is_tun.value, false);
    const auto lines = log();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.starts_with("Could not parse config: ") && l.find(r.fault) != std::string::npos;
    }));

    EXPECT_TRUE(invoke("disable_clash").ok);
    EXPECT_EQ(read_file(config_file()), R"({"is_clash":false})");
    EXPECT_EQ(read_file(data_dir() / "config.json.bak"), r.file);
  }
}

// The ways a hand edit breaks the file. Whatever it holds, the log shows the length of a text
// that is not a settings object and the position where reading stopped, never a piece of the file.
TEST_F(settings_store, a_text_that_is_not_a_settings_object_shows_no_piece_of_the_file_in_the_log) {
  struct row {
    const char* name;
    std::string text;
    // Rows that carry a position fail to parse and load as null. The last three rows parse but are
    // not objects, so they load as their value and carry no position.
    const char* position;  // where reading stopped; none for a value that parses
  };
  const std::string link = "vless://UUID-5ecret@h.example:443#n";
  const std::string address = "https://s.example/T0KEN";
  const std::vector<row> rows = {
      {"a colon lost", R"({"sub" ")" + address + R"("})", " at line 1 column 32"},
      {"a colon lost before the links", R"({"manual_servers" [")" + link + R"("]})",
       " at line 1 column 19"},
      {"text after the document, then a line break", R"({"sub":"x"} ")" + address + "\n",
       " at line 2 column 0"},
      {"typographic quotes", "{\"sub\": \xE2\x80\x9C" + address + "\xE2\x80\x9D}",
       " at line 1 column 9"},
      {"single quotes", "{'sub': '" + address + "'}", " at line 1 column 2"},
      {"a quote left out", R"({"sub": )" + address + R"("})", " at line 1 column 9"},
      {"no closing quote", R"({"sub": ")" + address, " at line 1 column 33"},
      {"a comma lost", R"({"sub": ")" + address + R"(" "new": true})", " at line 1 column 39"},
      {"a comma too many", R"({"manual_servers": [")" + link + R"(",]})", " at line 1 column 59"},
      {"no closing bracket", R"({"manual_servers": [")" + link + R"("})", " at line 1 column 58"},
      {"a comment", "// " + address + "\n{\"sub\": \"\"}", " at line 1 column 1"},
      {"an address broken by a line break", "{\"sub\": \"" + address + "\n\"}",
       " at line 2 column 0"},
      {"a link with a control character", R"({"manual_servers": [")" + link + "\x01\"]}",
       " at line 1 column 57"},
      {"a piece that ends like the reader's own text", R"({"sub": ")" + address + "'; expected '}'",
       " at line 1 column 48"},
      {"pasted text longer than a log value",
       "{\"sub\": \"" + address + std::string(6000, 'A') + "\x01\"}", " at line 1 column 6033"},
      {"megabytes of pasted text, more than a regular expression can walk",
       "{\"sub\": \"" + address + std::string(2'000'000, 'A') + "\x01\"}",
       " at line 1 column 2000033"},
      {"the address as the whole file", R"(")" + address + R"(")", nullptr},
      {"the links without their key", R"([")" + link + R"("])", nullptr},
      {"the settings inside an array", R"([{"sub":")" + address + R"("}])", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    write_file(config_file(), r.text);
    new_log_lines();
    EXPECT_EQ(load_config()->is_null(), r.position != nullptr);
    EXPECT_EQ(read_file(config_file()), r.text);
    const auto lines = new_log_lines();
    // Counts characters, not bytes, as the log line does, so a multi-byte quote counts once.
    const auto count = std::to_string(text::count_characters(r.text));
    // Every row, whether it parses or not, logs its length in place of its text.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "CONFIG: [" + count + " characters, not a JSON object]"),
              lines.end());
    const auto failure = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.starts_with("Could not parse config: ");
    });
    if (r.position != nullptr) {
      ASSERT_NE(failure, lines.end());
      EXPECT_TRUE(failure->ends_with(r.position)) << *failure;
    }
    // No line may hold any piece of the rows' texts: the token in the address, the user part of
    // the link, a run of the padding, or a byte of the quote characters.
    for (const auto& line : lines) {
      for (const char* secret : {"T0KEN", "5ecret", "AAAAAAAAAA", "\xE2"}) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
      }
    }
  }
  // The log stays readable as a whole.
  EXPECT_TRUE(invoke("get_logs").ok);
}

TEST(settings_text, nesting_is_bounded_by_brackets_outside_texts_only) {
  EXPECT_TRUE(parse_settings_text(nested(max_settings_depth)));
  EXPECT_FALSE(parse_settings_text(nested(max_settings_depth + 1)));
  const std::string brackets(300, '[');
  EXPECT_TRUE(parse_settings_text(R"({"a":")" + brackets + R"(\")" + brackets + R"(","b\\":"x"})"));
  const auto deep = parse_settings_text("{\n \"a\":" + nested(300) + "}");
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error(), "nesting deeper than 256 levels at line 2 column 261");
}

// The reader's description of each kind of fault, whole: its own words, the piece of the text it
// stopped at shown by its length, and where it stopped.
TEST(settings_text, describes_each_fault_with_its_position_and_the_piece_read_by_its_length) {
  struct row {
    const char* name;
    std::string text;
    const char* description;
  };
  const std::vector<row> rows = {
      {"a word that is no literal", "not json {",
       "syntax error while parsing value - invalid literal; last read: [2 characters]"
       " at line 1 column 2"},
      {"a text left open at the end", R"({"sub": "https://s.example/T0KEN)",
       "syntax error while parsing value - invalid string: missing closing quote; last read: "
       "[24 characters] at line 1 column 33"},
      {"a line feed inside a text after the document", "{\"sub\":\"x\"} \"abc\n",
       "syntax error while parsing value - invalid string: control character U+000A (LF) must be "
       "escaped to \\u000A or \\n; last read: [12 characters]; expected end of input"
       " at line 2 column 0"},
      {"a control character", "\"\x01\"",
       "syntax error while parsing value - invalid string: control character U+0001 (SOH) must be "
       "escaped to \\u0001; last read: [9 characters] at line 1 column 2"},
      {"an escape that is none", R"({"sub":"abc\q"})",
       "syntax error while parsing value - invalid string: forbidden character after backslash; "
       "last read: [6 characters] at line 1 column 13"},
      {"half a surrogate pair", R"({"sub":"\ud83d"})",
       "syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
       "followed by U+DC00..U+DFFF; last read: [8 characters] at line 1 column 15"},
      {"a minus sign at the end", "-",
       "syntax error while parsing value - invalid number; expected digit after '-'; last read: "
       "[1 character] at line 1 column 2"},
      {"a colon lost", R"({"sub" "x"})",
       "syntax error while parsing object separator - unexpected string literal; expected ':'"
       " at line 1 column 10"},
      {"a comma lost between members", R"({"a":1 "b":2})",
       "syntax error while parsing object - unexpected string literal; expected '}'"
       " at line 1 column 10"},
      {"a comma lost between elements", "[1 2]",
       "syntax error while parsing array - unexpected number literal; expected ']'"
       " at line 1 column 4"},
      {"a key that is no text", "{1:2}",
       "syntax error while parsing object key - unexpected number literal; expected string "
       "literal at line 1 column 2"},
      {"a comma too many", "[1,]",
       "syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal"
       " at line 1 column 4"},
      {"a word after the document", R"({"a":1}x)",
       "syntax error while parsing value - invalid literal; last read: [3 characters]; expected "
       "end of input at line 1 column 8"},
      {"nothing at all", "",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal at line 1 column 1"},
      {"blanks and line feeds alone", "   \n  ",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal at line 2 column 3"},
      // The reader gives column 0 for a number right before a line feed.
      {"a number right before a line feed", "{\"a\":1,\n\"b\" 2\n}",
       "syntax error while parsing object separator - unexpected number literal; expected ':'"
       " at line 2 column 0"},
      {"a number right before a line feed after the document", "[1]\n2\n",
       "syntax error while parsing value - unexpected number literal; expected end of input"
       " at line 2 column 0"},
      {"a byte order mark before the fault", "\xEF\xBB\xBF{\"a\":tru}",
       "syntax error while parsing value - invalid literal; last read: [8 characters]"
       " at line 1 column 12"},
      {"half a byte order mark", "\xEF\xBB{}",
       "syntax error while parsing value - invalid BOM; must be 0xEF 0xBB 0xBF if given; last "
       "read: [2 characters] at line 1 column 3"},
      {"a number beyond a double", R"({"is_tun":true,"n":1e400})",
       "number overflow parsing [5 characters]"},
      {"nesting too deep, objects over lines", "{\"a\":\n" + objects_nested(300),
       "nesting deeper than 256 levels at line 2 column 1276"},
      {"nesting too deep before a fault", nested(300) + "x",
       "nesting deeper than 256 levels at line 1 column 257"},
      {"a fault before nesting too deep", "[1 2" + nested(300),
       "syntax error while parsing array - unexpected number literal; expected ']'"
       " at line 1 column 4"},
      {"a piece that ends like the reader's own words", R"({"sub":"abc'; expected '})",
       "syntax error while parsing value - invalid string: missing closing quote; last read: "
       "[18 characters] at line 1 column 26"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto parsed = parse_settings_text(r.text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), r.description);
  }
}

TEST_F(settings_store, a_backup_never_replaces_an_earlier_one) {
  // Each broken text is replaced by the next enable_tun, which writes only {"is_tun":true}. The
  // old text takes the first free name: config.json.bak, then .1.bak, then .2.bak.
  for (const char* text : {"first {", "second {", "third {"}) {
    write_file(config_file(), text);
    EXPECT_TRUE(invoke("enable_tun").ok);
  }
  EXPECT_EQ(read_file(data_dir() / "config.json.bak"), "first {");
  EXPECT_EQ(read_file(data_dir() / "config.json.1.bak"), "second {");
  EXPECT_EQ(read_file(data_dir() / "config.json.2.bak"), "third {");
  EXPECT_EQ(read_file(config_file()), R"({"is_tun":true})");
}

// A directory at the settings path makes both a reading and a writing command fail with the
// system's message for EISDIR. Afterwards the data folder holds only the log file, that directory
// and the servers entry, so no backup or temporary file was made.
TEST_F(settings_store, a_folder_named_config_json_fails_every_command_and_nothing_is_written) {
  std::filesystem::create_directory(config_file());
  for (const char* name : {"is_clash", "enable_clash"}) {
    SCOPED_TRACE(name);
    const auto answer = invoke(name);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, std::generic_category().message(EISDIR));
  }
  EXPECT_TRUE(std::filesystem::is_directory(config_file()));
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(data_dir())) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries,
            (std::vector<std::string>{log_file().filename().string(), "config.json", "servers"}));
}

#ifndef _WIN32
// The symlink exists but reading through it fails. Load moves the link itself aside, as
// read_symlink on the backup shows, and writes the default.
TEST_F(settings_store, a_file_that_exists_but_cannot_be_read_is_kept_aside_before_the_default) {
  // Reading /proc/self/mem from its start fails with an I/O error.
  std::filesystem::create_symlink("/proc/self/mem", config_file());
  auto loaded = load_config();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, json::parse(default_config_loaded));
  EXPECT_EQ(read_file(config_file()), default_config_written);
  EXPECT_EQ(std::filesystem::read_symlink(data_dir() / "config.json.bak"), "/proc/self/mem");
}
#else
// Share mode 0 refuses every other open while the handle is held, so enable_tun fails with the
// EACCES message. The file stays unchanged and no backup is made; the handle is closed only after
// the command has answered.
TEST_F(settings_store, a_file_another_program_holds_fails_the_load_and_stays_as_it_was) {
  const std::string settings = R"({"sub":"https://s.example/t0k3n"})";
  write_file(config_file(), settings);
  // A backup program's handle that shares nothing.
  const HANDLE held = CreateFileW(config_file().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto answer = invoke("enable_tun");
  CloseHandle(held);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, std::generic_category().message(EACCES));
  EXPECT_EQ(read_file(config_file()), settings);
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "config.json.bak"));
}

TEST_F(settings_store, a_file_held_for_a_moment_is_read_once_it_is_free) {
  const std::string settings = R"({"is_tun":true,"sub":"https://s.example/t0k3n"})";
  write_file(config_file(), settings);
  // Another program renaming a new file over this one holds it, sharing nothing, for a moment.
  const HANDLE held = CreateFileW(config_file().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Released only once the read has been refused, so it is read by a retry.
  int refusals = 0;
  // The hook runs on each refusal, and closing the handle at the first one lets the retry read the
  // file. The hook is cleared right after the command. The handle is closed below if no refusal
  // happened, so it is never left open.
  platform::on_sharing_refusal_for_testing([&] {
    if (refusals++ == 0) {
      CloseHandle(held);
    }
  });
  const auto answer = invoke("is_tun");
  platform::on_sharing_refusal_for_testing({});
  if (refusals == 0) {
    CloseHandle(held);
  }
  // Exactly one refusal shows that the read was retried once the handle closed and then succeeded.
  EXPECT_EQ(refusals, 1);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, true);
  EXPECT_EQ(read_file(config_file()), settings);
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "config.json.bak"));
}
#endif

// The JSON library's message for setting a member on an array is passed back as the answer. The
// array stays as written, and reading a flag from it gives false.
TEST_F(settings_store, refuses_to_write_into_an_array_and_leaves_the_file) {
  write_file(config_file(), "[1,2]");
  const auto answer = invoke("enable_tun");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "cannot access key \"is_tun\" in JSON array");
  EXPECT_EQ(read_file(config_file()), "[1,2]");
  EXPECT_EQ(invoke("is_tun").value, false);
}

// Only JSON true sets a flag; a text, a number, null or a missing member reads as false.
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
  // Unknown members survive a save. Keys are sorted at every depth, the non-ASCII character is
  // written as raw UTF-8, and the line feed is written as \n.
  write_file(config_file(), R"({"zeta":{"b":1,"a":[2,"x"]},"alpha":"\u00e9\n"})");
  EXPECT_TRUE(invoke("enable_tun").ok);
  EXPECT_EQ(read_file(config_file()),
            "{\"alpha\":\"\xC3\xA9\\n\",\"is_tun\":true,\"zeta\":{\"a\":[2,\"x\"],\"b\":1}}");
}

// Fails every replacement in the chosen step, like a full disk.
class failing_files final : public settings_files {
 public:
  // Reads and moves go to the file operations that were current when this object was made. Every
  // replace fails at the chosen step with the full-disk message, and the step decides how load and
  // save react.
  explicit failing_files(replace_failure::step step) : step_(step) {}
  expected<std::string, read_failure> read(const std::filesystem::path& path) override {
    return real_.read(path);
  }
  expected<void, replace_failure> replace(const std::filesystem::path&, std::string_view) override {
    return unexpected(replace_failure{step_, "No space left on device"});
  }
  expected<void, move_failure> move_without_replacing(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) override {
    return real_.move_without_replacing(from, to);
  }

 private:
  replace_failure::step step_;
  // Bound at construction, which in each test comes before use_files installs this object.
  settings_files& real_ = current_settings_files();
};

// A file that another program holds: reading an existing file fails when `read_fails`, and every
// move fails when `move_fails`.
class held_files final : public settings_files {
 public:
  held_files(bool read_fails, bool move_fails) : read_fails_(read_fails), move_fails_(move_fails) {}
  expected<std::string, read_failure> read(const std::filesystem::path& path) override {
    // A path that does not exist is still read through, so a missing file is reported as missing
    // rather than as unreadable.
    if (!read_fails_ || !std::filesystem::exists(path)) {
      return real_.read(path);
    }
    return unexpected(read_failure{read_failure::reason::unreadable, "Permission denied"});
  }
  expected<void, replace_failure> replace(const std::filesystem::path& path,
                                          std::string_view text) override {
    return real_.replace(path, text);
  }
  expected<void, move_failure> move_without_replacing(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) override {
    if (move_fails_) {
      return unexpected(move_failure{false, "Sharing violation"});
    }
    return real_.move_without_replacing(from, to);
  }

 private:
  bool read_fails_;
  bool move_fails_;
  settings_files& real_ = current_settings_files();
};

struct use_files {
  // Installs a settings_files override for the enclosing scope and removes it again on
  // destruction. Declared after the object it points to, it is destroyed first, so the override
  // never outlives that object.
  explicit use_files(settings_files* files) { use_settings_files_for_testing(files); }
  ~use_files() { use_settings_files_for_testing(nullptr); }
};

// A write failure during a command's save is logged but not returned: enable_clash still answers
// ok with null, and the file keeps the default.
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

// When the default fails at the write step, load still returns it and logs why. When it fails at
// the create step instead, a command fails with that message and no file is left.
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

// With both reading and moving blocked, the command fails with the read's message and leaves the
// file untouched. A direct save_config only logs that it could not write. Once moving works again,
// load moves the unreadable file aside and writes the default.
TEST_F(settings_store, a_held_file_is_kept_aside_before_the_default_or_else_nothing_is_written) {
  const std::string settings = R"({"sub":"https://s.example/t0k3n"})";
  write_file(config_file(), settings);
  {
    held_files stuck(true, true);
    use_files seam(&stuck);
    const auto answer = invoke("enable_tun");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "Permission denied");
    EXPECT_EQ(read_file(config_file()), settings);

    new_log_lines();
    save_config("{}");
    EXPECT_EQ(read_file(config_file()), settings);
    EXPECT_EQ(new_log_lines(),
              (std::vector<std::string>{"Writing " + config_file().string(),
                                        "Could not write to config: Permission denied"}));
  }
  // Neither blocked attempt moved the file, so no backup exists yet.
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "config.json.bak"));

  held_files movable(true, false);
  use_files seam(&movable);
  auto loaded = load_config();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, json::parse(default_config_loaded));
  EXPECT_EQ(read_file(config_file()), default_config_written);
  EXPECT_EQ(read_file(data_dir() / "config.json.bak"), settings);
}

// The file does not parse, so the save has to move it aside first. When that move fails, the save
// stops and the file stays as written, while the command still answers ok and the failure is
// logged.
TEST_F(settings_store, a_backup_that_fails_stops_the_save) {
  write_file(config_file(), "not json {");
  held_files no_backup(false, true);
  use_files seam(&no_backup);
  new_log_lines();
  EXPECT_TRUE(invoke("enable_tun").ok);
  EXPECT_EQ(read_file(config_file()), "not json {");
  const auto lines = new_log_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Could not write to config: Sharing violation"),
            lines.end());
}

}  // namespace
}  // namespace nimbra::config
