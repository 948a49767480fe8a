/*
 * Starts the built olvy-invoke as a child process, gives it one JSON command on its input and
 * points it through environment variables at the fake YouTube that the fixture owns. Each test
 * then checks the printed answer, the requests the fake recorded, or both. captions() makes a call
 * and targets() reduces the recording to methods and targets. The recording keeps growing while a
 * test runs, so a test that makes several calls has to count from what was there before.
 */
#include "local/youtube_captions/fetch.hpp"

#include <gtest/gtest.h>

#include "local/youtube_captions/fake_youtube.hpp"
#include "support/build_paths.hpp"
#include "support/run_tool.hpp"

// The whole flow as the interface calls it: olvy-invoke and the real
// dispatcher against a fake YouTube on loopback, trusted through the test's
// own certificate.
namespace olvy_os::local::youtube_captions {
namespace {

using nlohmann::json;
using olvy_os::testing::FakeYouTube;
using olvy_os::testing::TempDir;

// Every test gets a fresh fixture, so its home folder and the fake's recording both start empty.
class Captions : public ::testing::Test {
 protected:
  // The answer of one call: the value, or "refused: …".
  nlohmann::ordered_json captions(const std::string& video_id) {
    // The newline ends the command. An id that itself holds line breaks still travels as one line,
    // because dump() escapes them inside the JSON string.
    const std::string line =
        json{{"cmd", "local_youtube_captions"}, {"args", {{"videoId", video_id}}}}.dump() + "\n";
    auto run = olvy_os::testing::run_tool(
        olvy_os::testing::built_program("tools/olvy-invoke"), {}, line,
        {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
         "-OLVY_WORKSPACE_DIR", "-OLVY_SCENARIO", "OLVY_YOUTUBE_ORIGIN=" + youtube.origin(),
         "OLVY_YOUTUBE_CA_FILE=" + youtube.ca_file()});
    EXPECT_EQ(run.exit_code, 0) << run.out;
    for (const auto& text : run.lines) {
      auto answer = nlohmann::ordered_json::parse(text);
      // Lines without "seq" are passed over; the first one that has it decides the result, and
      // later lines are not looked at.
      if (!answer.contains("seq")) continue;
      if (answer.contains("ok")) return answer["ok"];
      // A refusal is returned as a JSON string and a success as the value itself, so a test can
      // compare with plain text or ask is_object() to tell them apart.
      return "refused: " + answer["err"].get<std::string>();
    }
    // The ASSERT macros need a function that returns void, so this records the failure and hands
    // back null.
    ADD_FAILURE() << "no answer: " << run.out;
    return nullptr;
  }

  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : youtube.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  TempDir home;
  FakeYouTube youtube;
};

TEST_F(Captions, ReadsTheEnglishTrackOfAVideo) {
  auto answer = captions("  ok ");
  // Comparing the dumped text also fixes the order of the keys. The blanks around the id are gone,
  // the lines are not sorted by start (0.0 follows 2.0), and "text" joins the three lines with
  // single spaces.
  EXPECT_EQ(answer.dump(),
            R"x({"video_id":"ok","language":"English (United Kingdom)","language_code":"en-GB",)x"
            R"x("is_generated":true,"available_languages":[)x"
            R"x({"language":"German","language_code":"de"},)x"
            R"x({"language":"English (United Kingdom)","language_code":"en-GB"},)x"
            R"x({"language":"en","language_code":"en"}],"lines":[)x"
            R"x({"start":0.5,"dur":1.25,"text":"Fish & chips"},)x"
            R"x({"start":2.0,"dur":0.0,"text":"hello there"},)x"
            R"x({"start":0.0,"dur":2.0,"text":"it's"}],)x"
            R"x("text":"Fish & chips hello there it's"})x");
  // The page, the player and the track are asked in this order. German is listed first, yet the
  // en-GB track is the one fetched.
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"GET /watch?v=ok", "POST /youtubei/v1/player?key=key-123",
                                      "GET /api/timedtext?v=ok&lang=en-GB"}));
  const auto seen = youtube.requests();
  // Stops here on a different count, before the indexes below could run past the end.
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& r : seen) EXPECT_EQ(r.user_agent, user_agent) << r.target;
  EXPECT_EQ(seen[0].accept_language, "en-US");
  EXPECT_EQ(seen[0].cookie, "");
  EXPECT_EQ(seen[1].content_type, "application/json");
  EXPECT_EQ(
      seen[1].body,
      R"x({"context":{"client":{"clientName":"ANDROID","clientVersion":"20.10.38"}},"videoId":"ok"})x");
  EXPECT_EQ(seen[2].accept_language, "");
}

TEST_F(Captions, ABlankIdAsksNothing) {
  // Trimming leaves nothing of this id, and the refusal comes before a request is made.
  EXPECT_EQ(captions("   "), "refused: No YouTube video id provided.");
  EXPECT_TRUE(youtube.requests().empty());
}

TEST_F(Captions, AnIdThatBreaksTheAddressIsNeverSent) {
  // The id goes into the address as given; the client refuses one that would
  // smuggle a header line or break the request line.
  for (const std::string id : {"ok\r\nX-Injected: 1", "ok there"}) {
    // Trimming takes blanks from the ends only, so the one inside "ok there" stays in the address
    // and makes it invalid.
    EXPECT_EQ(captions(id),
              "refused: Could not reach YouTube: URL using bad/illegal format or missing URL")
        << id;
  }
  EXPECT_TRUE(youtube.requests().empty());
}

TEST_F(Captions, TheConsentFormIsAnsweredOnceWithTheCookie) {
  auto answer = captions("consent");
  ASSERT_TRUE(answer.is_object()) << answer;
  EXPECT_EQ(answer["language_code"], "en-GB");
  // A copy taken before the second call; its size is the baseline for the count at the end. If the
  // first call made four requests, six are expected in total.
  const auto seen = youtube.requests();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/watch?v=consent");
  EXPECT_EQ(seen[0].cookie, "");
  EXPECT_EQ(seen[1].target, "/watch?v=consent");
  EXPECT_EQ(seen[1].cookie, "CONSENT=YES+cb.20260101");
  EXPECT_EQ(seen[1].accept_language, "en-US");

  EXPECT_EQ(captions("stuck"),
            "refused: YouTube's cookie-consent interstitial could not be satisfied.");
  EXPECT_EQ(targets().size(), seen.size() + 2);  // the page and its one retry
}

TEST_F(Captions, EachFailingStepSaysWhatFailed) {
  // The id selects how the fake behaves, and the whole sentence is compared. The sentences for
  // "age" and "gone" repeat the id.
  const std::pair<std::string, std::string> cases[] = {
      {"nokey",
       "YouTube's watch page did not carry the expected data — it may have changed its format."},
      {"busy", "YouTube is rate-limiting this request (429). Try again shortly."},
      {"down",
       "YouTube's player endpoint returned an unexpected status (500 Internal Server Error)."},
      {"login", "YouTube is blocking this as an automated request (bot check)."},
      {"age", "This video (age) is age-restricted and can't be read this way."},
      {"gone", "This video (gone) is not playable right now."},
      {"xpe", "This video's captions require a proof-of-origin token this flow does not have."},
      {"track500", "YouTube answered 500 for the captions — try again later."},
  };
  for (const auto& [video, sentence] : cases) {
    EXPECT_EQ(captions(video), "refused: " + sentence) << video;
  }
  // Only the beginning is compared, which leaves the detail after the colon open.
  EXPECT_TRUE(captions("garbled").get<std::string>().starts_with(
      "refused: YouTube's player response was unreadable: "));
  // The proof-of-origin track is never asked for.
  for (const auto& target : targets()) EXPECT_FALSE(target.contains("exp=xpe")) << target;
}

TEST_F(Captions, OnlyHttpsIsFetchedForATrack) {
  for (const std::string video : {"local", "bounce"}) {
    // get<std::string>() throws if the call succeeds with an object, so an answer that carries
    // captions fails the test here.
    auto answer = captions(video).get<std::string>();
    EXPECT_TRUE(answer.starts_with("refused: Could not fetch the caption track: ")) << answer;
    // "root:" begins the usual /etc/passwd, so its absence shows that no text of that file came
    // through.
    EXPECT_FALSE(answer.contains("root:")) << answer;
  }
}

TEST_F(Captions, AnUnreachableYouTubeIsReported) {
  // Runs the tool directly, because captions() would pass the certificate file that this test has
  // to leave out.
  auto answer = olvy_os::testing::run_tool(
      olvy_os::testing::built_program("tools/olvy-invoke"), {},
      json{{"cmd", "local_youtube_captions"}, {"args", {{"videoId", "ok"}}}}.dump() + "\n",
      {"HOME=" + home.path().string(), "-OLVY_SCENARIO",
       "OLVY_YOUTUBE_ORIGIN=" + youtube.origin()});
  // Without the test's certificate the fake is not trusted.
  ASSERT_FALSE(answer.lines.empty()) << answer.out;
  auto line = json::parse(answer.lines.front());
  // A missing "err" reads as an empty string, so an unexpected success fails this check without
  // throwing.
  EXPECT_TRUE(line.value("err", "").starts_with("Could not reach YouTube: ")) << line;
}

}  // namespace
}  // namespace olvy_os::local::youtube_captions
