#include "shell/media_permission.hpp"

#include <string_view>

#include <gtest/gtest.h>

namespace olvy_os::shell::media_permission {
namespace {

struct Row {
  Request request;
  std::string_view origin;
  std::string_view window;
  bool allowed;
};

TEST(MediaPermission, AllowsSoundAloneFromTheAppsOwnPagesInTheMainWindow) {
  const Row rows[] = {
      {{.audio = true}, "olvy://localhost", "main", true},
      {{.audio = true, .video = true}, "olvy://localhost", "main", false},
      {{.video = true}, "olvy://localhost", "main", false},
      {{}, "olvy://localhost", "main", false},
      {{.audio = true}, "https://example.com", "main", false},
      {{.audio = true}, "olvy://localhost.example.com", "main", false},
      {{.audio = true}, "http://localhost:5173", "main", false},
      {{.audio = true}, "", "main", false},
      {{.audio = true}, "olvy://localhost", "detached-chat", false},
      {{.audio = true}, "olvy://localhost", "oauth-google", false},
      {{.audio = true}, "olvy://localhost", "", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(allows(row.request, row.origin, row.window), row.allowed)
        << "audio " << row.request.audio << ", video " << row.request.video << ", " << row.origin
        << " in " << row.window;
  }
}

}  // namespace
}  // namespace olvy_os::shell::media_permission
