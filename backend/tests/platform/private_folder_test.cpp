/*
 * Checks make_private_folders, which creates each missing folder along a path with mode 0700 and
 * leaves the modes of existing folders alone. Its result tests false when the folders exist
 * afterwards, including when they already did. It tests true when a path component is a regular
 * file.
 */
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/private_folder.h"
#include "support/test_support.h"

namespace nimbra::platform {
namespace {

namespace fs = std::filesystem;

TEST(private_folder, makes_each_missing_folder_the_owners_alone_and_leaves_the_others_as_they_are) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX file modes, which Windows lacks";
#else
  // A zero umask makes the modes seen the program's own choice. "old", made here by
  // create_directories, must still read 0777, which shows the call did not touch it.
  const mode_t earlier_umask = ::umask(0);
  testing::temp_dir root;
  const auto shared = static_cast<fs::perms>(0750);
  fs::create_directory(root.path() / "kept");
  fs::permissions(root.path() / "kept", shared);
  fs::create_directories(root.path() / "kept" / "also kept" / "old");
  fs::permissions(root.path() / "kept" / "also kept", shared);
  testing::write_file(root.path() / "kept" / "a file", "");

  const auto made = root.path() / "kept" / "new" / "newer" / "newest";
  EXPECT_FALSE(make_private_folders(made));
  EXPECT_FALSE(make_private_folders(root.path() / "kept" / "also kept" / "old"));
  // Creation fails when a path component is a regular file.
  EXPECT_TRUE(make_private_folders(root.path() / "kept" / "a file" / "inside"));
  ::umask(earlier_umask);

  struct row {
    fs::path folder;
    std::string mode;
  };
  const std::vector<row> rows = {
      {root.path() / "kept", "0750"},
      {root.path() / "kept" / "also kept", "0750"},
      {root.path() / "kept" / "also kept" / "old", "0777"},
      {root.path() / "kept" / "new", "0700"},
      {made.parent_path(), "0700"},
      {made, "0700"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(testing::mode_text(r.folder), r.mode) << r.folder;
  }
#endif
}

}  // namespace
}  // namespace nimbra::platform
