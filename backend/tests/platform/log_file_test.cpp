#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log_file.h"
#include "support/test_support.h"

namespace nimbra::platform {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// Opens everything up while the test runs, so that every mode seen is the program's.
class open_umask {
 public:
  open_umask() : earlier_(::umask(0)) {}
  ~open_umask() { ::umask(earlier_); }
  open_umask(const open_umask&) = delete;
  open_umask& operator=(const open_umask&) = delete;

 private:
  mode_t earlier_;
};
#endif

// The log quotes the user's subscription and server hosts: it is closed to other accounts like
// the settings, whether the program makes it or opens one that an earlier run left more open.
TEST(log_file, is_the_owners_alone_whether_made_or_opened_again) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX file modes, which Windows lacks";
#else
  const open_umask umask;
  testing::temp_dir root;
  struct row {
    const char* name;
    int before;  // -1: no file yet
    std::string after;
  };
  const std::vector<row> rows = {
      {"made", -1, "0600"},
      {"left open by an earlier version", 0644, "0600"},
      {"readable by the others alone", 0604, "0600"},
      {"closed by the user", 0600, "0600"},
      {"made write-only by the user", 0200, "0200"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto path = root.path() / (std::string(r.name) + ".log");
    std::ifstream earlier_reader;
    if (r.before >= 0) {
      testing::write_file(path, "an earlier run");
      fs::permissions(path, static_cast<fs::perms>(r.before));
      earlier_reader.open(path, std::ios::binary);
    }
    auto file = log_file::create_truncated(path);
    ASSERT_TRUE(file) << file.error();
    (*file)->write("a line with the user's host\n");
    EXPECT_EQ(testing::mode_text(path), r.after);
    EXPECT_EQ(testing::read_file(path), "a line with the user's host\n");
    if (r.before >= 0 && (r.before & 077) != 0) {
      const std::string seen{std::istreambuf_iterator<char>(earlier_reader), {}};
      EXPECT_EQ(seen.find("host"), std::string::npos) << "read through a handle opened before";
    }
  }
#endif
}

}  // namespace
}  // namespace nimbra::platform
