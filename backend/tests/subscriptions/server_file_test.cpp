// A failed write of a server file, shown with a file size limit (POSIX only).
#ifndef _WIN32

#include <filesystem>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/test_support.h"
#include "xray/server_file.h"

namespace nimbra::xray {
namespace {

using testing::file_size_limit;

// A link with 65536 filler bytes cannot be written under a 4096-byte file size limit. The failed
// write must leave the earlier file as it was and no other file beside it. Once the limit ends
// with its scope, the same write replaces the file: 65536 bytes plus the 13 bytes of
// {"filler":""}.
TEST(server_file, a_failed_write_leaves_the_earlier_file_whole_and_nothing_beside) {
  testing::temp_dir folder;
  const auto file = folder.path() / "h.example.json";
  testing::write_file(file, R"({"earlier":true})");
  const ConvertedLink link{
      {{"filler", std::string(1 << 16, 'x')}}, "h.example.json", "h.example", nullptr};
  expected<void> written;
  {
    file_size_limit limit(4096);
    written = write_server_file(folder.path(), link);
  }
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), server_file_failure);
  EXPECT_EQ(testing::read_file(file), R"({"earlier":true})");
  // Exactly one entry means that no temporary or partial file was left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  ASSERT_TRUE(write_server_file(folder.path(), link));
  EXPECT_EQ(testing::read_file(file).size(), (1u << 16) + 13);
}

}  // namespace
}  // namespace nimbra::xray

#endif
