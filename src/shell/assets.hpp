#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where the window's pages come from. The window shell asks an AssetSource for
// every request of the app's own scheme; the source decides the bytes, the
// MIME type and the response headers (the content security policy among them).
namespace olvy_os::shell {

struct AssetResponse {
  std::string mime;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Given the request's path ("/index.html", "/assets/x.js", "/login"), the
// answer, or nothing for "not found". Called on the main thread.
using AssetSource = std::function<std::optional<AssetResponse>(std::string_view path)>;

}  // namespace olvy_os::shell
