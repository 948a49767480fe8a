#pragma once

// Where the checkout, the build tree and the packed interface are. Only
// build_paths.cpp is compiled with these paths, so no other test file depends
// on where the checkout lies and one compiler cache serves every clone.
namespace olvy_os::testing::build_paths {
extern const char* const source_dir;
extern const char* const binary_dir;
extern const char* const web_dist_dir;
}  // namespace olvy_os::testing::build_paths

#define OLVY_SOURCE_DIR (::olvy_os::testing::build_paths::source_dir)
#define OLVY_BINARY_DIR (::olvy_os::testing::build_paths::binary_dir)
#define OLVY_WEB_DIST_DIR (::olvy_os::testing::build_paths::web_dist_dir)
