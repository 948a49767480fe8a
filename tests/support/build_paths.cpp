#include "support/build_paths.hpp"

namespace olvy_os::testing::build_paths {
const char* const source_dir = OLVY_TEST_SOURCE_DIR;
const char* const binary_dir = OLVY_TEST_BINARY_DIR;
const char* const web_dist_dir = OLVY_TEST_WEB_DIST_DIR;
}  // namespace olvy_os::testing::build_paths
