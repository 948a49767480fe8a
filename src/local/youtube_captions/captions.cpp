/*
 * Reads what is needed for a video's captions out of text already fetched: the key from the page,
 * the track list from the player JSON and the timed lines from the caption XML. The scanning is
 * plain string search, not a full HTML or XML parser, and a missing piece gives an empty optional,
 * a skipped entry or a readable error. Caption text is unescaped, stripped of tags, then joined
 * and cut to a limit counted in code points. The functions share no state, and the caller passes
 * the result of one step to the next.
 */
#include "local/youtube_captions/captions.hpp"

#include <charconv>
#include <cstdint>

#include <fmt/format.h>

#include "text/unicode.hpp"

namespace olvy_os::local::youtube_captions {
namespace {

// Does not check its input: surrogates and values above U+10FFFF must be turned away before, as
// numeric_reference does. U+2019 takes the three-byte branch and gives E2 80 99.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The scalar value of "#…" digits, at most U+10FFFF and no surrogate.
std::optional<std::uint32_t> numeric_reference(std::string_view digits, int base) {
  // from_chars accepts no leading plus, so one is removed here; a second one makes the parse fail.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // Overflow of 32 bits arrives as an error, and trailing characters leave the end short of the
  // input, so "39a" in base 10 is refused rather than read as 39.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

// Takes what stands between "&" and ";". No value means the reference is unknown or invalid, and
// the caller then leaves the text as it was.
std::optional<std::string> reference(std::string_view name) {
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  if (!name.starts_with('#')) return std::nullopt;
  name.remove_prefix(1);
  std::optional<std::uint32_t> value;
  if (name.starts_with('x') || name.starts_with('X')) {
    value = numeric_reference(name.substr(1), 16);
  } else {
    value = numeric_reference(name, 10);
  }
  if (!value) return std::nullopt;
  // A NUL would cut the text short wherever it is read as a C string.
  if (*value == 0) value = 0xFFFD;
  std::string out;
  append_utf8(out, *value);
  return out;
}

// Drops everything from "<" through the next ">", and any ">" outside a tag.
std::string strip_tags(std::string_view text) {
  std::string out;
  bool in_tag = false;
  for (char c : text) {
    if (c == '<') {
      in_tag = true;
    } else if (c == '>') {
      in_tag = false;
    } else if (!in_tag) {
      out += c;
    }
  }
  return out;
}

// The whole text must be a number: "1.5" gives 1.5, while "1.5s", an empty or a missing attribute
// gives 0.
double number_or_zero(const std::optional<std::string>& text) {
  if (!text) return 0;
  double value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return 0;
  return value;
}

std::string without_all(std::string text, std::string_view part) {
  // The search goes on from the erased spot, so neighbouring repeats are removed too. The part
  // must not be empty, since it would be found forever without the text getting shorter.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
  return text;
}

// The result points into the given value and is valid as long as that value is alive and
// unchanged. The path is built outside the try, so a malformed pointer literal throws instead of
// looking like a missing entry.
const nlohmann::json* at_pointer(const nlohmann::json& value, const char* pointer) {
  const nlohmann::json::json_pointer path(pointer);
  try {
    if (!value.contains(path)) return nullptr;
    return &value.at(path);
  } catch (const nlohmann::json::exception&) {
    return nullptr;  // a step of the path through a value of another type
  }
}

std::optional<std::string> text_at(const nlohmann::json& value, const char* pointer) {
  const auto* found = at_pointer(value, pointer);
  if (found == nullptr || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const CaptionLine& line) {
  // Each inner pair starts with a string, which makes the library build an object rather than an
  // array; the ordered type keeps the keys as listed.
  out = nlohmann::ordered_json{{"start", line.start}, {"dur", line.dur}, {"text", line.text}};
}

void to_json(nlohmann::ordered_json& out, const AvailableLanguage& language) {
  out = nlohmann::ordered_json{{"language", language.language},
                               {"language_code", language.language_code}};
}

void to_json(nlohmann::ordered_json& out, const CaptionsResult& result) {
  out = nlohmann::ordered_json{{"video_id", result.video_id},
                               {"language", result.language},
                               {"language_code", result.language_code},
                               {"is_generated", result.is_generated},
                               {"available_languages", result.available_languages},
                               {"lines", result.lines},
                               {"text", result.text}};
}

// Takes the first start mark and the first end mark after it, neither included. Nothing between
// them gives an empty string, which differs from a missing mark.
std::optional<std::string> extract_between(std::string_view text, std::string_view start,
                                           std::string_view end) {
  auto from = text.find(start);
  if (from == std::string_view::npos) return std::nullopt;
  from += start.size();
  auto to = text.find(end, from);
  if (to == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(from, to - from));
}

// Finds double-quoted values with no space around the equals sign, and returns them still escaped.
std::optional<std::string> attr_value(std::string_view tag, std::string_view name) {
  return extract_between(tag, fmt::format("{}=\"", name), "\"");
}

// One pass that does not look again at what it produced: "&amp;lt;" becomes "&lt;", not "<". That
// is why a caller with doubly escaped text has to call it twice.
std::string html_unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    auto semicolon = text.find(';', i + 1);
    if (semicolon != std::string_view::npos) {
      if (auto replaced = reference(text.substr(i + 1, semicolon - i - 1))) {
        out += *replaced;
        i = semicolon + 1;
        continue;
      }
    }
    // Keeps the ampersand and moves on by one character, not past the semicolon. In "a & b &lt;"
    // the first ampersand finds the far semicolon and fails, yet the later reference is still
    // reached and replaced.
    out += '&';
    ++i;
  }
  return out;
}

// Walks from one text element to the next, always moving pos forward. A tag or element that is cut
// off ends the walk, and the lines found before it are returned.
std::vector<CaptionLine> parse_caption_xml(std::string_view xml) {
  constexpr std::string_view open = "<text";
  constexpr std::string_view close = "</text>";
  std::vector<CaptionLine> lines;
  std::size_t pos = 0;
  while (true) {
    auto at = xml.find(open, pos);
    if (at == std::string_view::npos) break;
    auto after = at + open.size();
    if (after >= xml.size() || (xml[after] != ' ' && xml[after] != '>')) {
      pos = after;  // a longer tag name, such as <textarea
      continue;
    }
    auto tag_end = xml.find('>', at);
    if (tag_end == std::string_view::npos) break;
    auto tag = xml.substr(at, tag_end - at);
    // The slice stops before ">", so a self-closing tag ends in a slash, possibly followed by
    // blanks. It has no closing tag, and searching for one would swallow the next element's text.
    auto trimmed = tag;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' ||
                                trimmed.back() == '\n' || trimmed.back() == '\r')) {
      trimmed.remove_suffix(1);
    }
    if (trimmed.ends_with('/')) {
      pos = tag_end + 1;
      continue;
    }
    auto text_end = xml.find(close, tag_end + 1);
    if (text_end == std::string_view::npos) break;
    // Unescaped twice, so "&amp;#39;" becomes "&#39;" and then an apostrophe. Tags are stripped
    // afterwards, because escaped markup such as "&lt;i&gt;" has turned into real tags by then.
    auto text =
        strip_tags(html_unescape(html_unescape(xml.substr(tag_end + 1, text_end - tag_end - 1))));
    if (!text.empty()) {
      lines.push_back(CaptionLine{number_or_zero(attr_value(tag, "start")),
                                  number_or_zero(attr_value(tag, "dur")), std::move(text)});
    }
    pos = text_end + close.size();
  }
  return lines;
}

// Returns everything when the joined text fits the cap; otherwise keeps whole lines from the start
// and adds the notice. The notice is not counted, so a cut text can be longer than the cap. A
// first line that is too long by itself leaves no lines and just the notice.
Transcript join_and_cap(std::vector<CaptionLine> lines, std::size_t cap) {
  Transcript out;
  std::size_t length = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.text += ' ';
    out.text += lines[i].text;
  }
  length = text::code_point_count(out.text);
  if (length <= cap) {
    out.lines = std::move(lines);
    return out;
  }
  out.text.clear();
  length = 0;
  for (auto& line : lines) {
    const std::size_t separator = out.lines.empty() ? 0 : 1;
    const std::size_t size = text::code_point_count(line.text);
    // With a cap of 10 and the lines "hello", "you" and "now", the length goes 5, then 5+1+3 = 9;
    // the third would make 13, so the text stops at "hello you".
    if (length + separator + size > cap) break;
    if (separator != 0) out.text += ' ';
    out.text += line.text;
    length += separator + size;
    // The line's text has to be appended before this move empties it.
    out.lines.push_back(std::move(line));
  }
  out.text += truncation_notice;
  return out;
}

// Goes name, colon, opening quote, closing quote, so blanks around the colon do no harm. The
// quotes in the name keep longer names that contain it from matching.
std::optional<std::string> extract_innertube_api_key(std::string_view html) {
  constexpr std::string_view name = "\"INNERTUBE_API_KEY\"";
  auto at = html.find(name);
  if (at == std::string_view::npos) return std::nullopt;
  auto colon = html.find(':', at + name.size());
  if (colon == std::string_view::npos) return std::nullopt;
  auto open = html.find('"', colon + 1);
  if (open == std::string_view::npos) return std::nullopt;
  auto end = html.find('"', open + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(html.substr(open + 1, end - open - 1));
}

std::expected<std::vector<CaptionTrack>, std::string> extract_caption_tracks(
    const nlohmann::json& player, std::string_view video_id) {
  // A response without a status is treated as playable and judged by its track list alone.
  if (auto status = text_at(player, "/playabilityStatus/status"); status && *status != "OK") {
    const auto reason = text_at(player, "/playabilityStatus/reason").value_or("");
    const auto lowered = text::to_lower(reason);
    // The bot phrase is tested first because it is more specific than the short "age", which also
    // occurs inside other words. A login demand matching neither goes on to the general messages
    // below.
    if (*status == "LOGIN_REQUIRED" && lowered.contains("not a bot")) {
      return std::unexpected(
          std::string("YouTube is blocking this as an automated request (bot check)."));
    }
    if (*status == "LOGIN_REQUIRED" && lowered.contains("age")) {
      return std::unexpected(
          fmt::format("This video ({}) is age-restricted and can't be read this way.", video_id));
    }
    if (lowered.contains("unavailable")) {
      return std::unexpected(fmt::format("This video ({}) is unavailable.", video_id));
    }
    return std::unexpected(
        fmt::format("This video ({}) is not playable right now{}.", video_id,
                    reason.empty() ? std::string() : fmt::format(" ({})", reason)));
  }
  const auto* list = at_pointer(player, "/captions/playerCaptionsTracklistRenderer/captionTracks");
  // A missing list is an error, but a list that is present and empty, or has no usable entry,
  // gives an empty result.
  if (list == nullptr || !list->is_array()) {
    return std::unexpected(fmt::format("Captions are disabled for this video ({}).", video_id));
  }
  std::vector<CaptionTrack> tracks;
  for (const auto& entry : *list) {
    auto base_url = text_at(entry, "/baseUrl");
    auto code = text_at(entry, "/languageCode");
    // An entry needs both an address and a language code. A missing name falls back to the code,
    // and a missing kind counts as not generated.
    if (!base_url || !code) continue;
    tracks.push_back(CaptionTrack{without_all(std::move(*base_url), "&fmt=srv3"),
                                  text_at(entry, "/name/runs/0/text").value_or(*code), *code,
                                  text_at(entry, "/kind") == "asr"});
  }
  return tracks;
}

// Returns an index into the given list, or nothing when it is empty. The first English track wins
// whether generated or not; without one, the first track is taken.
std::optional<std::size_t> choose_track(const std::vector<CaptionTrack>& tracks) {
  if (tracks.empty()) return std::nullopt;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // The hyphen lets "en-GB" match but keeps out other codes that merely begin with "en", such as
    // "enm".
    if (tracks[i].language_code == "en" || tracks[i].language_code.starts_with("en-")) return i;
  }
  return 0;
}

}  // namespace olvy_os::local::youtube_captions
