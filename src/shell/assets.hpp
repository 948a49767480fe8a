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

// The keys to try for a request path, in order: the trailing "/" dropped,
// percent-decoded, then the key itself, key + ".html", key + "/index.html" and
// "/index.html", so the interface's client-side routes get the entry page.
std::vector<std::string> asset_keys_for(std::string_view request_path);

// The MIME type of a key, from the text after its last ".".
std::string_view mime_for_key(std::string_view key);

// Serves the interface's built files from a folder on disk, with
// `content_security_policy` on every HTML answer. Keys never reach outside
// `root`: ".." segments and links that lead out are "not found".
AssetSource disk_assets(std::filesystem::path root, std::string content_security_policy);

}  // namespace olvy_os::shell
