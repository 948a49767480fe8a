#include "local/jit/app_handle.hpp"

#include <gtest/gtest.h>

#include "main/app.hpp"
#include "support/test_host.hpp"

namespace olvy_os::local::jit {
namespace {

// The handle is process-wide and set once, so one test covers its whole life.
TEST(ConsentAppHandle, IsSetOnceAndKeepsTheFirstHandle) {
  EXPECT_EQ(app(), nullptr);
  olvy_os::testing::TestHost first;
  olvy_os::testing::TestHost second;
  EXPECT_TRUE(set_app(first.app));
  EXPECT_FALSE(set_app(second.app));
  ASSERT_NE(app(), nullptr);
  EXPECT_EQ(&app()->shell(), &first.shell);
}

}  // namespace
}  // namespace olvy_os::local::jit
