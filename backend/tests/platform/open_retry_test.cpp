/*
 * Tests retry_while_held. It calls the attempt function, and while the predicate calls the result
 * held, it pauses through the supplied wait function and tries again, up to the bound's attempt
 * count. Any other result returns at once.
 */
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "platform/open_retry.h"

namespace nimbra::platform {
namespace {

using namespace std::chrono_literals;

TEST(open_retry, tries_again_only_while_the_file_is_held_and_within_its_bound) {
  enum outcome { held, opened, refused_otherwise };
  struct row {
    const char* name;
    std::vector<outcome> outcomes;  // what each attempt meets
    outcome result;
    int attempts;
  };
  // At most 4 attempts with 40ms pauses, so "held past the bound" stops after 4 attempts and 3
  // pauses and returns held.
  const retry_bound bound{4, 40ms};
  const std::vector<row> rows = {
      {"free at once", {opened}, opened, 1},
      {"held for a moment", {held, held, opened}, opened, 3},
      {"held past the bound", {held, held, held, held, opened}, held, 4},
      {"another failure is not tried again", {refused_otherwise, opened}, refused_otherwise, 1},
      {"another failure after a hold", {held, refused_otherwise, opened}, refused_otherwise, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    int attempts = 0;
    std::vector<std::chrono::milliseconds> waits;
    const outcome got = retry_while_held(
        [&] { return r.outcomes[attempts++]; }, [](outcome o) { return o == held; }, bound,
        [&](std::chrono::milliseconds pause) { waits.push_back(pause); });
    EXPECT_EQ(got, r.result);
    EXPECT_EQ(attempts, r.attempts);
    // One pause fewer than attempts: there is no pause after the last attempt.
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(r.attempts - 1, 40ms));
  }
}

}  // namespace
}  // namespace nimbra::platform
