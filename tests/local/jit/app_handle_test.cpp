#include "local/jit/app_handle.hpp"

#include <gtest/gtest.h>

#include "command/app.hpp"
#include "support/test_host.hpp"

namespace olvy_os::local::jit {
namespace {

// The handle is process-wide and set once, so one test covers its whole life.
TEST(ConsentAppHandle, IsSetOnceAndKeepsTheFirstHandle) {
  // Making a test host keeps its handle, as the set-up step would.
  olvy_os::testing::TestHost first;
  ASSERT_NE(app(), nullptr);
  const main::App* kept = app();
  olvy_os::testing::TestHost second;
  EXPECT_FALSE(set_app(second.app));
  EXPECT_EQ(app(), kept);
}

}  // namespace
}  // namespace olvy_os::local::jit
