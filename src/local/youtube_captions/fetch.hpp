#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "local/youtube_captions/captions.hpp"
#include "local/youtube_captions/http.hpp"

// Reading a video's captions from YouTube the way a desktop browser would:
// the watch page (past the cookie-consent interstitial), the player endpoint
// for the tracks, then the chosen track's timed text. Every failure is one
// sentence. Blocking; blocking-pool threads only.
namespace olvy_os::local::youtube_captions {

inline constexpr std::string_view user_agent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/128.0.0.0 Safari/537.36";
inline constexpr long request_time_limit_ms = 20'000;

// The watch page and player origin; tests point it at a fake.
inline constexpr std::string_view origin_setting = "OLVY_YOUTUBE_ORIGIN";
inline constexpr std::string_view default_origin = "https://www.youtube.com";
// A CA file to trust, for a fake's own certificate.
inline constexpr std::string_view ca_file_setting = "OLVY_YOUTUBE_CA_FILE";

// The form YouTube shows in place of the page until cookies are accepted.
inline constexpr std::string_view consent_form_marker = "action=\"https://consent.youtube.com/s\"";

// The whole flow for one video id (trimmed here).
std::expected<CaptionsResult, std::string> fetch_captions(std::string_view video_id);

// A GET with "Accept-Language: en-US" (and the cookie, when given); the body text.
std::expected<std::string, std::string> get_text(const HttpClient& client, const std::string& url,
                                                 const std::optional<std::string>& cookie);

// The watch page, answering the consent interstitial once when it is shown.
std::expected<std::string, std::string> fetch_watch_html(const HttpClient& client,
                                                         std::string_view origin,
                                                         std::string_view video_id);

// The player's answer for the video, asked with the page's API key.
std::expected<nlohmann::json, std::string> fetch_innertube_player(const HttpClient& client,
                                                                  std::string_view origin,
                                                                  std::string_view video_id,
                                                                  std::string_view api_key);

}  // namespace olvy_os::local::youtube_captions
