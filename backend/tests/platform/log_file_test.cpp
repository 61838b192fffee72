#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log_file.h"
#include "support/test_support.h"

namespace nimbra::platform {
namespace {

namespace fs = std::filesystem;

// The log quotes the user's subscription and server hosts: it is closed to other accounts like
// the settings, whether the program makes it or opens one that an earlier run left more open.
TEST(log_file, is_the_owners_alone_whether_made_or_opened_again) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX file modes, which Windows lacks";
#else
  const mode_t earlier_umask = ::umask(0);
  testing::temp_dir root;
  struct row {
    const char* name;
    int before;  // -1: no file yet
    std::string after;
  };
  const std::vector<row> rows = {
      {"made", -1, "0600"},
      {"left open by an earlier version", 0644, "0600"},
      {"open to everyone", 0666, "0600"},
      {"shared with the group", 0640, "0600"},
      {"closed by the user", 0600, "0600"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto path = root.path() / (std::string(r.name) + ".log");
    if (r.before >= 0) {
      testing::write_file(path, "an earlier run");
      fs::permissions(path, static_cast<fs::perms>(r.before));
    }
    auto file = log_file::create_truncated(path);
    ASSERT_TRUE(file) << file.error();
    (*file)->write("line\n");
    EXPECT_EQ(testing::mode_text(path), r.after);
    EXPECT_EQ(testing::read_file(path), "line\n");
  }
  ::umask(earlier_umask);
#endif
}

}  // namespace
}  // namespace nimbra::platform
