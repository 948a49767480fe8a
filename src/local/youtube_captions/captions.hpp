#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The text side of reading a YouTube video's captions: the markers of the
// watch page, the player's caption tracks, the timed-text cues and the capped
// transcript. Pure functions; any thread.
namespace olvy_os::local::youtube_captions {

struct CaptionLine {
  double start = 0;  // seconds
  double dur = 0;    // seconds
  std::string text;
  friend bool operator==(const CaptionLine&, const CaptionLine&) = default;
};

struct AvailableLanguage {
  std::string language;
  std::string language_code;
  friend bool operator==(const AvailableLanguage&, const AvailableLanguage&) = default;
};

struct CaptionsResult {
  std::string video_id;
  std::string language;
  std::string language_code;
  bool is_generated = false;
  std::vector<AvailableLanguage> available_languages;
  std::vector<CaptionLine> lines;
  std::string text;
};

// start, dur, text.
void to_json(nlohmann::ordered_json& out, const CaptionLine& line);
// language, language_code.
void to_json(nlohmann::ordered_json& out, const AvailableLanguage& language);
// video_id, language, language_code, is_generated, available_languages, lines, text.
void to_json(nlohmann::ordered_json& out, const CaptionsResult& result);

struct CaptionTrack {
  std::string base_url;  // every "&fmt=srv3" removed, so the default timed-text format comes back
  std::string name;
  std::string language_code;
  bool is_generated = false;
  friend bool operator==(const CaptionTrack&, const CaptionTrack&) = default;
};

// The most characters of transcript text handed out.
inline constexpr std::size_t transcript_cap = 50'000;
inline constexpr std::string_view truncation_notice =
    "\n\n[Transcript truncated at 50,000 characters]";

// The text after the first `start` up to the first `end` after it.
std::optional<std::string> extract_between(std::string_view text, std::string_view start,
                                           std::string_view end);

// The quoted value after the first `name="` in a tag's text.
std::optional<std::string> attr_value(std::string_view tag, std::string_view name);

// The five named references (lower case only) and decimal or hexadecimal ones
// (an optional "+" before the digits) that name a Unicode scalar value are
// replaced; anything else keeps its "&".
std::string html_unescape(std::string_view text);

// The non-empty cues of a timed-text document, in order: each unescaped twice
// (the track escapes its markup once more) and stripped of tags.
std::vector<CaptionLine> parse_caption_xml(std::string_view xml);

struct Transcript {
  std::vector<CaptionLine> lines;
  std::string text;
};

// The cue texts joined by single spaces. Past `cap` characters, the text ends
// at the last whole cue that fits (the later cues leave `lines` too) and the
// truncation notice follows.
Transcript join_and_cap(std::vector<CaptionLine> lines, std::size_t cap);

// The public API key the watch page carries, if it does.
std::optional<std::string> extract_innertube_api_key(std::string_view html);

// The caption tracks of a player answer, or the sentence saying why the video
// cannot be read.
std::expected<std::vector<CaptionTrack>, std::string> extract_caption_tracks(
    const nlohmann::json& player, std::string_view video_id);

// The index of the first English track ("en" or "en-…", case-sensitive), else
// 0; nullopt for no tracks.
std::optional<std::size_t> choose_track(const std::vector<CaptionTrack>& tracks);

}  // namespace olvy_os::local::youtube_captions
