/*
 * Feeds literal strings and JSON to the caption functions and compares the results exactly,
 * without any network. The cases follow the data from the page's key and the player's track list,
 * through the choice of a track and its XML cues, to the capped transcript text. Many inputs are
 * malformed on purpose, because these functions answer with an empty optional, an error sentence
 * or a skipped entry in such cases.
 */
#include "local/youtube_captions/captions.hpp"

#include <gtest/gtest.h>

// The text side of reading captions: references, cues, the cap, the page's
// key and the player's tracks.
namespace olvy_os::local::youtube_captions {
namespace {

using nlohmann::json;

TEST(HtmlUnescape, ReplacesOnlyReferencesToRealCharacters) {
  // One pass replaces each reference once, so "&amp;amp;" becomes "&amp;" and no more. Numbers may
  // carry a plus sign and either case of x, but named references must match in case: "&AMP;"
  // stays. Whatever is not a valid reference is left as written, including a number too large to
  // hold.
  const std::pair<std::string, std::string> cases[] = {
      {"&lt;b&gt; &quot;x&quot; &apos;y&apos; &amp;", "<b> \"x\" 'y' &"},
      {"&amp;amp;", "&amp;"},
      {"&#65;&#x41;&#X41;&#+65;&#x+41;", "AAAAA"},
      {"&#233;&#x1F600;", "é😀"},
      {"a&#0;b&#x0;c&#00;",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"
       "c\xEF\xBF\xBD"},             // never a NUL
      {"&#xD800;", "&#xD800;"},      // a surrogate
      {"&#x110000;", "&#x110000;"},  // past the last scalar value
      {"&#99999999999999999999;", "&#99999999999999999999;"},
      {"&bogus; &AMP; &#; &#x; &#+; &#1a;", "&bogus; &AMP; &#; &#x; &#+; &#1a;"},
      {"Tom & Jerry &amp; friends", "Tom & Jerry & friends"},  // the first "&" meets ";" late
      {"no end &amp", "no end &amp"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(html_unescape(in), out) << in;
  // A second pass resolves what the first one uncovered. Caption text depends on this because it
  // arrives escaped twice.
  EXPECT_EQ(html_unescape(html_unescape("&amp;amp;")), "&");
}

TEST(ParseCaptionXml, TakesNonEmptyCuesUnescapedTwiceAndStripped) {
  // The first cue goes from "&amp;amp;" to "&amp;" to "&". In the second, tags appear after
  // unescaping and are stripped together with the lone ">", which leaves two spaces. Cues that are
  // empty, before or after stripping, are dropped. A missing or unreadable number becomes 0, outer
  // spaces stay, and a cue without its closing tag is ignored.
  const std::string xml =
      "<transcript><textarea>not a cue</textarea>"
      "<text start=\"1.5\" dur=\"2\">Fish &amp;amp; chips</text>"
      "<text start=\"4\">&lt;font color=&quot;#FFF&quot;&gt;hi&lt;/font&gt; a &gt; b</text>"
      "<text start=\"5\" dur=\"1\" />"
      "<text start=\"6\" dur=\"1\">&lt;i&gt;&lt;/i&gt;</text>"
      "<text start=\"abc\" dur=\"\">  spaced  </text>"
      "<text>unfinished";
  EXPECT_EQ(parse_caption_xml(xml),
            (std::vector<CaptionLine>{
                {1.5, 2, "Fish & chips"}, {4, 0, "hi a  b"}, {0, 0, "  spaced  "}}));
}

TEST(AttrValue, ReadsTheFirstQuotedValue) {
  EXPECT_EQ(attr_value("<text start=\"1\" dur=\"2\"", "dur"), "2");
  // Without both quotes there is no value, whether they are missing or the text ends before the
  // second one.
  EXPECT_EQ(attr_value("<text start=1", "start"), std::nullopt);
  EXPECT_EQ(attr_value("<text start=\"1", "start"), std::nullopt);
  EXPECT_EQ(extract_between("a[b]c[d]", "[", "]"), "b");
  EXPECT_EQ(extract_between("a[b", "[", "]"), std::nullopt);
}

// Gives each cue its own letter, so that a wrong or reordered cue shows in the joined text and not
// just in its length.
std::vector<CaptionLine> cues(std::initializer_list<std::size_t> sizes) {
  std::vector<CaptionLine> out;
  char letter = 'a';
  for (auto size : sizes) out.push_back({0, 0, std::string(size, letter++)});
  return out;
}

TEST(JoinAndCap, CutsAtTheLastWholeCueThatFits) {
  const std::string notice(truncation_notice);
  struct Case {
    std::vector<CaptionLine> lines;
    std::size_t kept;
    bool cut;
  };
  // The cap counts the joining spaces: 25,000 + 1 + 24,999 is exactly 50,000.
  const Case cases[] = {
      {cues({25'000, 24'999}), 2, false},  // exactly 50,000 with the space
      {cues({25'000, 25'000}), 1, true},   // one more
      {cues({10, 49'989, 5}), 2, true},    // 50,000 then a cue that does not fit
      {cues({50'001, 3}), 0, true},        // not even the first cue
  };
  for (const auto& c : cases) {
    auto out = join_and_cap(c.lines, transcript_cap);
    ASSERT_EQ(out.lines.size(), c.kept);
    std::string joined;
    for (const auto& line : out.lines) joined += (joined.empty() ? "" : " ") + line.text;
    // The notice comes on top of the cap and is not counted in it. When no cue fits, the text is
    // the notice alone.
    EXPECT_EQ(out.text, c.cut ? joined + notice : joined);
  }
  EXPECT_EQ(notice, "\n\n[Transcript truncated at 50,000 characters]");
  // Characters, not bytes: 50,000 two-byte letters fit.
  std::string wide;
  for (int i = 0; i < 50'000; ++i) wide += "é";
  EXPECT_EQ(join_and_cap({{0, 0, wide}}, transcript_cap).text, wide);
}

TEST(ApiKey, IsTheQuotedValueAfterTheName) {
  // Spaces around the colon are accepted, but the name must be quoted and the value closed, as the
  // next two cases show.
  EXPECT_EQ(extract_innertube_api_key("x \"INNERTUBE_API_KEY\" :  \"AIza-1\",\"B\":\"c\""),
            "AIza-1");
  EXPECT_EQ(extract_innertube_api_key("INNERTUBE_API_KEY: \"x\""), std::nullopt);
  EXPECT_EQ(extract_innertube_api_key("\"INNERTUBE_API_KEY\": \"open"), std::nullopt);
}

json player_with(json status) {
  return {{"playabilityStatus", std::move(status)}};
}

TEST(CaptionTracks, PlayabilityComesFirst) {
  // Reasons are matched without regard to case. A reason that says "unavailable" decides even
  // under LOGIN_REQUIRED, and an unrecognised one is quoted in brackets. A status that is not a
  // string counts as no refusal, so the answer falls through to the missing captions.
  const std::pair<json, std::string> cases[] = {
      {player_with({{"status", "LOGIN_REQUIRED"}, {"reason", "Confirm you're NOT A BOT"}}),
       "YouTube is blocking this as an automated request (bot check)."},
      {player_with({{"status", "LOGIN_REQUIRED"},
                    {"reason", "This video may be inappropriate for some users (Page)"}}),
       "This video (v1) is age-restricted and can't be read this way."},
      {player_with({{"status", "ERROR"}, {"reason", "Video UNAVAILABLE"}}),
       "This video (v1) is unavailable."},
      {player_with({{"status", "LOGIN_REQUIRED"}, {"reason", "This video is unavailable"}}),
       "This video (v1) is unavailable."},
      {player_with({{"status", "ERROR"}}), "This video (v1) is not playable right now."},
      {player_with({{"status", "UNPLAYABLE"}, {"reason", "Private Video"}}),
       "This video (v1) is not playable right now (Private Video)."},
      {player_with({{"status", "OK"}}), "Captions are disabled for this video (v1)."},
      {player_with({{"status", 7}}), "Captions are disabled for this video (v1)."},
  };
  for (const auto& [player, sentence] : cases) {
    auto tracks = extract_caption_tracks(player, "v1");
    ASSERT_FALSE(tracks.has_value()) << player;
    EXPECT_EQ(tracks.error(), sentence) << player;
  }
}

TEST(CaptionTracks, ReadsUsableEntriesAndChoosesEnglish) {
  // Covers the fallbacks for one entry: each "&fmt=srv3" is cut from the address, an entry without
  // an address is skipped, a missing name is replaced by the language code, and only the exact
  // kind "asr" marks a generated track.
  const json player = {
      {"captions",
       {{"playerCaptionsTracklistRenderer",
         {{"captionTracks",
           {{{"baseUrl", "https://x/t?a=1&fmt=srv3&b=2&fmt=srv3"},
             {"languageCode", "de"},
             {"name", {{"runs", {{{"text", "Deutsch"}}}}}}},
            {{"languageCode", "fr"}},
            {{"baseUrl", "https://x/t?l=en-GB"}, {"languageCode", "en-GB"}, {"kind", "asr"}},
            {{"baseUrl", "https://x/t?l=en"}, {"languageCode", "en"}, {"kind", "ASR"}}}}}}}}};
  auto tracks = extract_caption_tracks(player, "v1");
  ASSERT_TRUE(tracks.has_value()) << tracks.error();
  EXPECT_EQ(*tracks, (std::vector<CaptionTrack>{{"https://x/t?a=1&b=2", "Deutsch", "de", false},
                                                {"https://x/t?l=en-GB", "en-GB", "en-GB", true},
                                                {"https://x/t?l=en", "en", "en", false}}));
  // The first English track in list order wins, even though it is generated and a plain "en"
  // follows.
  EXPECT_EQ(choose_track(*tracks), 1u);

  const auto codes = [](std::initializer_list<const char*> list) {
    std::vector<CaptionTrack> out;
    for (auto code : list) out.push_back({"https://x", code, code, false});
    return out;
  };
  EXPECT_EQ(choose_track(codes({"de", "fr"})), 0u);
  // "EN" does not count as English, so "en-US" at index 2 is chosen. "eng" does not count either,
  // and without a match the first track is taken.
  EXPECT_EQ(choose_track(codes({"de", "EN", "en-US"})), 2u);
  EXPECT_EQ(choose_track(codes({"de", "eng"})), 0u);
  EXPECT_EQ(choose_track({}), std::nullopt);

  // A track list without usable entries is an empty success, distinct from the error for a player
  // without captions.
  const json unusable = {
      {"captions",
       {{"playerCaptionsTracklistRenderer", {{"captionTracks", {{{"kind", "asr"}}}}}}}}};
  auto none = extract_caption_tracks(unusable, "v1");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

TEST(CaptionsResult, KeepsItsKeyOrder) {
  CaptionsResult result{"v1", "English", "en", true, {{"English", "en"}}, {{1, 2, "hi"}}, "hi"};
  // The comparison is on the dumped text because comparing parsed objects might not show a changed
  // key order. Whole numbers print as 1.0 since the times are floating point.
  EXPECT_EQ(nlohmann::ordered_json(result).dump(),
            R"({"video_id":"v1","language":"English","language_code":"en","is_generated":true,)"
            R"("available_languages":[{"language":"English","language_code":"en"}],)"
            R"("lines":[{"start":1.0,"dur":2.0,"text":"hi"}],"text":"hi"})");
}

}  // namespace
}  // namespace olvy_os::local::youtube_captions
