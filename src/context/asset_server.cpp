/*
 * Turns a request path into a body, a MIME type and headers taken from an asset table. serve has
 * resolve choose the stored key, trying candidates through load, and then derives the type from
 * that key and its bytes. For HTML it also writes nonces into the body and lists the same nonces
 * in the policy header, so the two have to come from one call. Nothing is kept between requests,
 * and a failure comes back as a sentence that has already been logged.
 */
#include "context/asset_server.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "context/mime.hpp"
#include "context/origin.hpp"
#include "context/request_path.hpp"
#include "log/log.hpp"

namespace olvy_os::context::asset_server {
namespace {

constexpr std::string_view log_target = "olvy_os::context::asset_server";

// A request path in a log line: control bytes escaped, length capped, so a
// crafted path cannot forge or flood records.
std::string printable(std::string_view key) {
  // The cap counts input bytes, and an escaped byte grows to four characters: 160 newlines come
  // out as 640 characters before any ellipsis.
  constexpr std::size_t cap = 160;
  std::string out;
  // Unsigned, so UTF-8 bytes from 0x80 up pass through instead of comparing as negative numbers
  // and being escaped.
  for (unsigned char c : key.substr(0, cap)) {
    if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (key.size() > cap) out += "…";
  return out;
}

// The slash after the folder name is part of the test. A request for "/assets/" is trimmed to
// "/assets" by resolve, does not match here and can still be answered by the entry page.
bool is_asset_folder(std::string_view key) {
  return key.starts_with("/assets/") || key.starts_with("/voice/");
}

struct Found {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

// Kept apart so that resolve can word its message for a damaged file differently from one for an
// unknown key.
enum class Miss { absent, damaged };

std::expected<std::vector<std::uint8_t>, Miss> load(const asset_table::AssetTable& table,
                                                    const std::string& key) {
  auto stored = asset_table::find(table, key);
  if (!stored) return std::unexpected(Miss::absent);
  auto bytes = asset_table::decode(*stored);
  if (!bytes) {
    log::error(log_target,
               fmt::format("[assets] The stored file {} does not decode; the interface build "
                           "embedded a damaged value.",
                           printable(key)));
    return std::unexpected(Miss::damaged);
  }
  // The explicit move hands the buffer over; returning *bytes alone would copy the whole file.
  return std::move(*bytes);
}

std::expected<Found, std::string> resolve(const asset_table::AssetTable& table,
                                          std::string_view request_path) {
  // Trimmed before decoding, so an encoded "%2F" at the end stays part of the key.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = request_path::to_valid_utf8(request_path::percent_decode(request_path));
  std::string tail;  // the path without its leading "/"
  if (path.empty()) {
    tail = "index.html";
  } else {
    tail = path.starts_with('/') ? path.substr(1) : path;
  }
  std::string key = "/" + tail;

  if (is_asset_folder(key)) {
    auto bytes = load(table, key);
    if (bytes) return Found{key, std::move(*bytes)};
    auto sentence =
        bytes.error() == Miss::absent
            ? fmt::format("No interface file is stored at {}.", printable(key))
            : fmt::format("The interface file {} is damaged and cannot be served.", printable(key));
    log::warn(log_target, "[assets] " + sentence + " Answering not found.");
    return std::unexpected(sentence);
  }

  // "/login" is tried as "/login", "/login.html", "/login/index.html" and finally "/index.html". A
  // damaged candidate is logged by load and then passed over like an absent one.
  for (auto candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto bytes = load(table, candidate)) return Found{candidate, std::move(*bytes)};
  }
  auto sentence = fmt::format(
      "No interface file answers {} and the entry page is missing; rebuild the interface.",
      printable(key));
  log::error(log_target, "[assets] " + sentence);
  return std::unexpected(sentence);
}

// Fills every nonce placeholder of an HTML page and answers the nonce sources.
std::vector<std::string> fill_nonces(std::vector<std::uint8_t>& body, const NonceSource& nonce) {
  std::vector<std::string> sources;
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  if (text.find(script_nonce_placeholder) == std::string_view::npos) return sources;
  std::string filled;
  std::size_t from = 0;
  for (auto at = text.find(script_nonce_placeholder); at != std::string_view::npos;
       at = text.find(script_nonce_placeholder, from)) {
    std::string value = nonce();
    filled.append(text.substr(from, at - from));
    filled += value;
    // No nonce (no secure randomness): the policy allows none, so the script stays blocked.
    if (!value.empty()) sources.push_back(fmt::format("'nonce-{}'", value));
    // The search goes on behind the placeholder in the old text, so an inserted value is never
    // searched itself.
    from = at + script_nonce_placeholder.size();
  }
  filled.append(text.substr(from));
  // text is a view of body, so body may be overwritten only now that the last piece has been
  // copied out.
  body.assign(filled.begin(), filled.end());
  return sources;
}

}  // namespace

// The pointer refers into headers and holds only until that vector or the response changes.
const std::string* AssetResponse::header(std::string_view name) const {
  auto same = [&](const Header& h) {
    return std::ranges::equal(h.name, name, [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
  };
  auto it = std::ranges::find_if(headers, same);
  return it == headers.end() ? nullptr : &it->value;
}

std::string random_nonce() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
  // 16 bytes encode to 24 characters and EVP_EncodeBlock adds a zero byte, so 25 of the 32 are
  // used; the count it returns leaves the zero out.
  std::array<unsigned char, 32> encoded{};
  int n = EVP_EncodeBlock(encoded.data(), bytes.data(), static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(encoded.data()), static_cast<std::size_t>(n));
}

std::expected<AssetResponse, std::string> serve(const asset_table::AssetTable& table,
                                                const csp::Policy& policy,
                                                std::string_view request_path,
                                                const NonceSource& nonce) {
  auto found = resolve(table, request_path);
  if (!found) return std::unexpected(found.error());

  AssetResponse response;
  response.key = std::move(found->key);
  response.body = std::move(found->bytes);
  response.mime_type = std::string(mime::type_for(response.key, response.body));
  response.headers.push_back({"Access-Control-Allow-Origin", std::string(app_origin)});
  if (response.mime_type == "text/html") {
    // Looks up the key that answered, not the path asked for: "/login" answered by "/index.html"
    // gets the hashes of "/index.html".
    auto hashes = asset_table::script_hashes_for(table, response.key);
    auto nonces = fill_nonces(response.body, nonce);
    // Holds views into the table and into nonces, so nonces must stay alive until
    // with_script_sources has copied the text.
    std::vector<std::string_view> sources(hashes.begin(), hashes.end());
    sources.insert(sources.end(), nonces.begin(), nonces.end());
    response.headers.push_back({"Content-Security-Policy",
                                csp::to_header_value(csp::with_script_sources(policy, sources))});
  }
  return response;
}

}  // namespace olvy_os::context::asset_server
