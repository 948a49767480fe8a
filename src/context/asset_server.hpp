#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_table.hpp"
#include "context/csp.hpp"

// Answers the window's requests of the app's URI scheme from the asset table.
namespace olvy_os::context::asset_server {

struct Header {
  std::string name;
  std::string value;

  friend bool operator==(const Header&, const Header&) = default;
};

struct AssetResponse {
  std::string key;  // the table key that answered, e.g. "/index.html" for "/login"
  std::vector<std::uint8_t> body;
  std::string mime_type;
  std::vector<Header> headers;

  // The value of header `name` (compared without letter case), or nothing.
  const std::string* header(std::string_view name) const;
};

// A page may carry this text where a script needs a nonce; each occurrence is
// replaced by a fresh nonce that the page's policy then allows.
inline constexpr std::string_view script_nonce_placeholder = "__OLVY_SCRIPT_NONCE__";

// Base64 of 16 bytes from the system's secure random source; empty when the
// source fails, and an empty nonce is never allowed by the policy.
std::string random_nonce();

using NonceSource = std::function<std::string()>;

// The answer to a request of `request_path` (the URI's path, without query or
// fragment):
//  - one trailing "/" is dropped, then the path is percent-decoded (ill-formed
//    UTF-8 becomes U+FFFD); "" means "/index.html";
//  - the key itself, else key + ".html", key + "/index.html", "/index.html";
//    under "/assets/" and "/voice/" only the key itself: a missing or damaged
//    script must fail as itself, not come back as the entry page;
//  - the MIME type from the bytes' signature or the key's extension;
//  - "Access-Control-Allow-Origin" always, and for HTML a
//    "Content-Security-Policy" whose "script-src" lists the page's hashes.
// Fails with a sentence (also logged) when nothing answers. Any thread.
std::expected<AssetResponse, std::string> serve(const asset_table::AssetTable& table,
                                                const csp::Policy& policy,
                                                std::string_view request_path,
                                                const NonceSource& nonce = random_nonce);

}  // namespace olvy_os::context::asset_server
