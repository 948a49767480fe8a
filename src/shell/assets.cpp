/*
 * Answers page requests from a folder on disk. A request path becomes an ordered list of candidate
 * keys, and the source built by disk_assets serves the first one that is plain, resolves to a
 * regular file under the folder and can be read. The MIME type follows from the key that matched,
 * not from the request, so a path that falls back to the index page is sent as HTML. The returned
 * function holds the resolved folder and the policy text and keeps nothing between requests.
 */
#include "shell/assets.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <system_error>

namespace olvy_os::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass, so decoded text is not decoded again: "%2541" becomes "%41". A percent
// sign without two hex digits after it stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Keys with an empty, "." or ".." segment, a backslash or a NUL are never files of the table.
bool plain_key(std::string_view key) {
  if (key.find('\0') != std::string_view::npos || key.find('\\') != std::string_view::npos) {
    return false;
  }
  // Starts at 1 to skip the leading slash. A trailing slash leaves an empty last segment, which is
  // refused.
  std::size_t start = 1;
  while (start <= key.size()) {
    std::size_t slash = key.find('/', start);
    std::string_view segment = key.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

}  // namespace

// The order is the preference: "/login" gives "/login", "/login.html", "/login/index.html" and
// last "/index.html", so an unknown path still reaches the app's start page.
std::vector<std::string> asset_keys_for(std::string_view request_path) {
  std::string path(request_path);
  if (path.ends_with('/')) path.pop_back();
  path = percent_decode(path);
  while (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) return {"/index.html"};
  std::string key = "/" + path;
  std::vector<std::string> keys{key, key + ".html", key + "/index.html"};
  if (key != "/index.html") keys.emplace_back("/index.html");
  return keys;
}

std::string_view mime_for_key(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> types{{
      {"js", "text/javascript"},     {"mjs", "text/javascript"},
      {"css", "text/css"},           {"html", "text/html"},
      {"json", "application/json"},  {"jsonld", "application/ld+json"},
      {"csv", "text/csv"},           {"ico", "image/vnd.microsoft.icon"},
      {"svg", "image/svg+xml"},      {"txt", "text/plain"},
      {"rtf", "application/rtf"},    {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"}, {"png", "image/png"},
      {"mp3", "audio/mpeg"},         {"woff2", "font/woff2"},
      {"woff", "font/woff"},         {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},        {"webp", "image/webp"},
      {"wasm", "application/wasm"},
  }};
  auto slash = key.rfind('/');
  std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  // The dot is looked for in the last segment only, so "/v1.2/login" counts as having no
  // extension.
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  std::string_view extension = name.substr(dot + 1);
  for (auto [ext, mime] : types) {
    if (extension == ext) return mime;
  }
  return "text/html";
}

AssetSource disk_assets(std::filesystem::path root, std::string content_security_policy) {
  std::error_code error;
  auto base = std::filesystem::weakly_canonical(root, error);
  if (error) base = root;
  return [base, csp = std::move(content_security_policy)](
             std::string_view request_path) -> std::optional<AssetResponse> {
    for (const auto& key : asset_keys_for(request_path)) {
      if (!plain_key(key)) continue;
      std::error_code ec;
      // The key loses its slash because joining an absolute path would replace base.
      auto file = std::filesystem::weakly_canonical(base / key.substr(1), ec);
      if (ec || !std::filesystem::is_regular_file(file, ec)) continue;
      // A link inside the folder may not lead out of it.
      auto [end, _] = std::ranges::mismatch(base, file);
      // Whole path components are compared, so with base /srv/app the file /srv/app2/x differs at
      // app2 and is passed over.
      if (end != base.end()) continue;
      auto body = read_whole(file);
      if (!body) continue;
      AssetResponse response{std::string(mime_for_key(key)), std::move(*body),
                             {{"Access-Control-Allow-Origin", "*"}}};
      if (response.mime == "text/html") {
        response.headers.emplace_back("Content-Security-Policy", csp);
      }
      return response;
    }
    return std::nullopt;
  };
}

}  // namespace olvy_os::shell
