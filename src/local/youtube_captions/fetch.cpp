/*
 * Turns a video id into a capped transcript through a chain of blocking HTTPS requests, each
 * needing what the one before it returned. The watch page yields an API key, the key opens the
 * player endpoint, the player's answer lists the tracks, and the chosen track's address yields the
 * cues. The first failing step ends the chain, and its sentence goes up to the caller unchanged.
 * No state outlives a call: one client is made per fetch, and the environment is read anew each
 * time.
 */
#include "local/youtube_captions/fetch.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "text/unicode.hpp"

namespace olvy_os::local::youtube_captions {
namespace {

// A variable set to an empty string counts as unset, so the fallback applies to it too. The name
// is copied into a std::string because getenv needs a terminating null, which a string_view does
// not promise.
std::string setting_or(std::string_view name, std::string_view fallback) {
  const char* value = std::getenv(std::string(name).c_str());
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

// Same empty-means-unset rule, but absence stays visible as nullopt, so the client leaves its
// certificate settings alone.
std::optional<std::string> setting(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The client follows redirects itself, so a 3xx seen here, such as 304, is a final answer without
// a usable body and counts as a failure.
bool is_success(long status) {
  return status >= 200 && status <= 299;
}

}  // namespace

// Failures are told apart by how far the request got: no answer, a body that broke off, or a
// complete answer with a status outside 200 to 299.
std::expected<std::string, std::string> get_text(const HttpClient& client, const std::string& url,
                                                 const std::optional<std::string>& cookie) {
  std::vector<std::string> headers{"Accept-Language: en-US"};
  if (cookie) headers.push_back("Cookie: " + *cookie);
  auto answer = client.get(url, headers);
  if (!answer) {
    if (answer.error().stage == HttpFailure::Stage::reading) {
      return std::unexpected(
          fmt::format("Could not read YouTube's response: {}", answer.error().reason));
    }
    return std::unexpected(fmt::format("Could not reach YouTube: {}", answer.error().reason));
  }
  if (!is_success(answer->status)) {
    return std::unexpected(fmt::format("YouTube returned an unexpected status ({}).",
                                       describe_status(answer->status)));
  }
  return std::move(answer->body);
}

std::expected<std::string, std::string> fetch_watch_html(const HttpClient& client,
                                                         std::string_view origin,
                                                         std::string_view video_id) {
  const auto url = fmt::format("{}/watch?v={}", origin, video_id);
  auto page = get_text(client, url, std::nullopt);
  // A failed request and an ordinary page both leave here unchanged; only a page holding the
  // consent form goes on to the second request.
  if (!page || !page->contains(consent_form_marker)) return page;
  // The form's hidden field supplies the cookie's value: name="v" value="cb.1" gives "cb.1", sent
  // below as CONSENT=YES+cb.1.
  auto value = extract_between(*page, "name=\"v\" value=\"", "\"");
  if (!value) {
    return std::unexpected(
        std::string("Could not build the consent cookie YouTube's interstitial required."));
  }
  // The cookie goes with this one request; the later player and caption requests do not send it. A
  // second consent form ends the attempt, so there is no loop.
  auto again = get_text(client, url, "CONSENT=YES+" + *value);
  if (again && again->contains(consent_form_marker)) {
    return std::unexpected(
        std::string("YouTube's cookie-consent interstitial could not be satisfied."));
  }
  return again;
}

std::expected<nlohmann::json, std::string> fetch_innertube_player(const HttpClient& client,
                                                                  std::string_view origin,
                                                                  std::string_view video_id,
                                                                  std::string_view api_key) {
  // The doubled braces matter: nlohmann reads a list as an object only when each element is a pair
  // starting with a string. With one pair fewer, "client" and its value would become a two-element
  // array.
  const nlohmann::json body = {
      {"context", {{"client", {{"clientName", "ANDROID"}, {"clientVersion", "20.10.38"}}}}},
      {"videoId", video_id}};
  auto answer = client.post(fmt::format("{}/youtubei/v1/player?key={}", origin, api_key),
                            body.dump(), {"Content-Type: application/json"});
  if (!answer) {
    if (answer.error().stage == HttpFailure::Stage::reading) {
      return std::unexpected(
          fmt::format("YouTube's player response was unreadable: {}", answer.error().reason));
    }
    return std::unexpected(
        fmt::format("Could not reach YouTube's player endpoint: {}", answer.error().reason));
  }
  // Tested ahead of the general status check, which would otherwise report it as an unexpected
  // status.
  if (answer->status == 429) {
    return std::unexpected(
        std::string("YouTube is rate-limiting this request (429). Try again shortly."));
  }
  if (!is_success(answer->status)) {
    return std::unexpected(
        fmt::format("YouTube's player endpoint returned an unexpected status ({}).",
                    describe_status(answer->status)));
  }
  // parse throws on malformed JSON; catching it here keeps to the rule that failures come back as
  // a sentence.
  try {
    return nlohmann::json::parse(answer->body);
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(fmt::format("YouTube's player response was unreadable: {}", e.what()));
  }
}

// The id is trimmed before the emptiness test, so one made only of whitespace is refused before
// any request is made.
std::expected<CaptionsResult, std::string> fetch_captions(std::string_view video_id_text) {
  const auto video_id = std::string(text::trim(video_id_text));
  if (video_id.empty()) return std::unexpected(std::string("No YouTube video id provided."));
  auto client = HttpClient::make(
      HttpClientSettings{std::string(user_agent), request_time_limit_ms, setting(ca_file_setting)});
  if (!client) {
    return std::unexpected(fmt::format("Could not start an HTTP client: {}", client.error()));
  }
  const auto origin = setting_or(origin_setting, default_origin);

  auto page = fetch_watch_html(*client, origin, video_id);
  if (!page) return std::unexpected(std::move(page.error()));
  auto key = extract_innertube_api_key(*page);
  if (!key) {
    return std::unexpected(std::string(
        "YouTube's watch page did not carry the expected data — it may have changed its format."));
  }
  auto player = fetch_innertube_player(*client, origin, video_id, *key);
  if (!player) return std::unexpected(std::move(player.error()));
  auto tracks = extract_caption_tracks(*player, video_id);
  if (!tracks) return std::unexpected(std::move(tracks.error()));
  // choose_track gives nullopt only for an empty list, so past this check the index is valid.
  auto chosen_at = choose_track(*tracks);
  if (!chosen_at) {
    return std::unexpected(fmt::format("Captions are disabled for this video ({}).", video_id));
  }
  // This refers into the track list, which must stay alive and unchanged until the result has been
  // filled in below.
  const auto& chosen = (*tracks)[*chosen_at];
  if (chosen.base_url.contains("&exp=xpe")) {
    return std::unexpected(std::string(
        "This video's captions require a proof-of-origin token this flow does not have."));
  }
  // The track's address is used as the player gave it, so the origin setting does not apply here.
  // The request bypasses get_text to report failures in terms of the caption track, and it sends
  // no extra headers.
  auto track = client->get(chosen.base_url, {});
  if (!track) {
    if (track.error().stage == HttpFailure::Stage::reading) {
      return std::unexpected(
          fmt::format("The caption track response was unreadable: {}", track.error().reason));
    }
    return std::unexpected(
        fmt::format("Could not fetch the caption track: {}", track.error().reason));
  }
  // An error page parsed as captions would pass for a video without speech.
  if (!is_success(track->status)) {
    return std::unexpected(
        fmt::format("YouTube answered {} for the captions — try again later.", track->status));
  }
  // Lines and text are cut together, so the result's two forms of the transcript end at the same
  // cue.
  auto transcript = join_and_cap(parse_caption_xml(track->body), transcript_cap);

  CaptionsResult result;
  result.video_id = video_id;
  result.language = chosen.name;
  result.language_code = chosen.language_code;
  result.is_generated = chosen.is_generated;
  // The chosen track is listed too, in the player's order. A language with both a manual and a
  // generated track appears twice.
  for (const auto& t : *tracks) result.available_languages.push_back({t.name, t.language_code});
  result.lines = std::move(transcript.lines);
  result.text = std::move(transcript.text);
  return result;
}

}  // namespace olvy_os::local::youtube_captions
