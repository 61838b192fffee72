// Windows has no limit on open files to raise.
#ifndef _WIN32

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "main/init_app.h"
#include "platform/async_runtime.h"
#include "support/test_support.h"

namespace nimbra::main {
namespace {

// Uses a started application; init_app is called a second time here, after the soft limit has been
// lowered.
class open_file_limit : public testing::started_app {};

TEST_F(open_file_limit, start_up_raises_the_soft_limit_to_the_hard_limit) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 2) {
    GTEST_SKIP() << "the hard limit leaves nothing to raise";
  }
  // Lowering the soft limit to half the hard one makes the raise visible. With a hard limit of
  // 4096, the soft limit starts at 2048 and must end at 4096.
  limit.rlim_cur = limit.rlim_max / 2;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

  ASSERT_TRUE(platform::block_on(init_app(app_)));
  rlimit raised{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &raised), 0);
  EXPECT_EQ(raised.rlim_cur, raised.rlim_max);
}

}  // namespace
}  // namespace nimbra::main

#endif
