#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include "shell/json_text.hpp"

namespace olvy_os::shell::bridge {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(Bridge, IsOfferedToMainAndDetachedWindowsOnly) {
  const std::pair<std::string_view, bool> rows[] = {
      {"main", true},         {"detached-notes", true}, {"detached-", true}, {"Main", false},
      {"main2", false},       {"oauth-google", false},  {"settings", false}, {"", false},
      {"xdetached-1", false},
  };
  for (auto [label, offered] : rows) EXPECT_EQ(offers_bridge(label), offered) << label;
}

TEST(Bridge, ReadsTheOriginOfAnAddress) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"olvy://localhost/index.html", "olvy://localhost"},
      {"olvy://localhost", "olvy://localhost"},
      {"OLVY://LocalHost/x?y#z", "olvy://localhost"},
      {"http://127.0.0.1:8080/page", "http://127.0.0.1:8080"},
      {"https://user:secret@example.com/", "https://example.com"},
      {"olvy://localhost.evil.com/", "olvy://localhost.evil.com"},
      {"about:blank", ""},
      {"data:text/html,hi", ""},
      {"", ""},
      {"://nohost", ""},
      {"1http://a/", ""},
  };
  for (auto [uri, origin] : rows) EXPECT_EQ(origin_of(uri), origin) << uri;
}

TEST(Bridge, HandsOnlyWebAndMailLinksToTheSystemOpener) {
  const std::pair<std::string_view, bool> rows[] = {
      {"https://example.com", true},
      {"HTTP://example.com", true},
      {"mailto:a@b.c", true},
      {"tel:+123", false},
      {"file:///etc/passwd", false},
      {"olvy://localhost/x", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"http:", false},
  };
  for (auto [uri, opened] : rows) EXPECT_EQ(opens_externally(uri), opened) << uri;
}

TEST(Bridge, ReadsAWellFormedCall) {
  auto request = parse_request(R"({"id":"a1-7","cmd":"get_workspace_info","args":{"path":"/x"}})");
  ASSERT_TRUE(request.has_value()) << request.error().sentence;
  EXPECT_EQ(request->id, json("a1-7"));
  EXPECT_EQ(request->cmd, "get_workspace_info");
  EXPECT_EQ(request->args, json({{"path", "/x"}}));

  for (std::string_view text : {R"({"id":3,"cmd":"c"})", R"({"id":3,"cmd":"c","args":null})"}) {
    auto bare = parse_request(text);
    ASSERT_TRUE(bare.has_value()) << text;
    EXPECT_EQ(bare->args, json::object()) << text;
  }
}

TEST(Bridge, RefusesBrokenCallsAndKeepsTheIdWhenItCan) {
  struct Row {
    std::string_view text;
    json id;
    std::string_view sentence;
  };
  const std::string long_id(129, 'x');
  const Row rows[] = {
      {"not json", nullptr, "The page sent a call that is not a JSON object."},
      {"[1,2]", nullptr, "The page sent a call that is not a JSON object."},
      {R"({"cmd":"c"})", nullptr,
       "The page sent a call without a usable id (a short text or a whole number)."},
      {R"({"id":-1,"cmd":"c"})", nullptr,
       "The page sent a call without a usable id (a short text or a whole number)."},
      {R"({"id":1.5,"cmd":"c"})", nullptr,
       "The page sent a call without a usable id (a short text or a whole number)."},
      {R"({"id":{"a":1},"cmd":"c"})", nullptr,
       "The page sent a call without a usable id (a short text or a whole number)."},
      {R"({"id":"x","cmd":""})", "x", "The call names no command."},
      {R"({"id":"x","cmd":5})", "x", "The call names no command."},
      {R"({"id":"x","cmd":"c","args":[1]})", "x", "The arguments of a call must be a JSON object."},
      {R"({"id":"x","cmd":"c","args":"a"})", "x", "The arguments of a call must be a JSON object."},
  };
  for (const auto& row : rows) {
    auto request = parse_request(row.text);
    ASSERT_FALSE(request.has_value()) << row.text;
    EXPECT_EQ(request.error().id, row.id) << row.text;
    EXPECT_EQ(request.error().sentence, row.sentence) << row.text;
  }
  auto too_long = parse_request(R"({"id":")" + long_id + R"(","cmd":"c"})");
  ASSERT_FALSE(too_long.has_value());
  EXPECT_TRUE(too_long.error().id.is_null());
}

// {"id":"d","cmd":"c","args":{"k": <depth arrays around 1>}}: the message is
// level one, args level two, so the innermost array is level depth + 2.
std::string nested_call(std::size_t depth, std::string_view key = "k") {
  return R"({"id":"d","cmd":"c","args":{"a":1,")" + std::string(key) +
         "\":" + std::string(depth, '[') + "1" + std::string(depth, ']') + "}}";
}

TEST(Bridge, RefusesACallNestedDeeperThanTheBoundBeforeCopyingIt) {
  auto at_bound = parse_request(nested_call(max_nesting - 2));
  ASSERT_TRUE(at_bound.has_value()) << at_bound.error().sentence;
  EXPECT_EQ(at_bound->args["a"], 1);

  const std::string refused =
      "invalid args `k` for command `c`: the value nests deeper than 64 levels";
  for (std::size_t depth :
       {std::size_t(max_nesting - 1), std::size_t(30'000), std::size_t(200'000)}) {
    auto request = parse_request(nested_call(depth));
    ASSERT_FALSE(request.has_value()) << depth;
    EXPECT_EQ(request.error().id, json("d")) << depth;
    EXPECT_EQ(request.error().sentence, refused) << depth;
  }
  // Deep text outside the arguments is refused as well, named by its key.
  auto beside = parse_request(R"({"id":2,"cmd":"c","extra":)" + std::string(100, '[') +
                              std::string(100, ']') + "}");
  ASSERT_FALSE(beside.has_value());
  EXPECT_EQ(beside.error().sentence,
            "invalid args `extra` for command `c`: the value nests deeper than 64 levels");
}

TEST(Bridge, WritesAnswersAndEventsAsJsonText) {
  ordered_json value;
  value["zeta"] = 1;
  value["alpha"] = "two";
  EXPECT_EQ(answer_message("a-1", value),
            R"({"kind":"answer","id":"a-1","ok":true,"value":{"zeta":1,"alpha":"two"}})");
  // A value written as text by its command goes in as it is.
  EXPECT_EQ(answer_message(3, carry(JsonText{R"({"b":[1,2.5],"a":null})"})),
            R"({"kind":"answer","id":3,"ok":true,"value":{"b":[1,2.5],"a":null}})");
  EXPECT_EQ(answer_message(7, std::unexpected(std::string("Command x not found"))),
            R"({"kind":"answer","id":7,"ok":false,"error":"Command x not found"})");
  EXPECT_EQ(event_message("menu-zoom", "0.75"),
            R"({"kind":"event","event":"menu-zoom","payload":"0.75"})");
  // Text that could close a script stays inert data.
  EXPECT_EQ(event_message("e", "</script>'\"\\"),
            R"({"kind":"event","event":"e","payload":"</script>'\"\\"})");
}

TEST(Bridge, ReplacesTextThatIsNotUtf8InsteadOfFailing) {
  std::string broken = "file-\xff\xfe.txt";
  std::string message = answer_message("a", ordered_json(broken));
  EXPECT_EQ(message,
            "{\"kind\":\"answer\",\"id\":\"a\",\"ok\":true,\"value\":\"file-"
            "\xEF\xBF\xBD\xEF\xBF\xBD.txt\"}");
  EXPECT_NO_THROW((void)json::parse(message));
}

TEST(Bridge, InjectsOnlyIntoTheAppsOwnPages) {
  EXPECT_EQ(app_page_pattern(), "olvy://localhost/*");
  EXPECT_NE(user_script("main").find("window.webkit.messageHandlers.olvy"), std::string_view::npos);
}

TEST(Bridge, GivesThePageItsWindowsLabelAsAScriptLiteral) {
  struct Case {
    std::string label;
    std::string literal;
  };
  const Case cases[] = {
      {"main", R"(label: "main")"},
      {"detached-chat-a-b-c", R"(label: "detached-chat-a-b-c")"},
      // Quotes and backslashes stay inside the literal.
      {R"(x"+alert(1)+"\)", R"(label: "x\"+alert(1)+\"\\")"},
  };
  for (const auto& c : cases) {
    const std::string script = user_script(c.label);
    EXPECT_NE(script.find(c.literal), std::string::npos) << c.label;
    EXPECT_EQ(script.find("WINDOW_LABEL"), std::string::npos) << c.label;
  }
}

TEST(Bridge, GivesThePageTheCloudOriginAsAReadOnlyGlobal) {
  const std::string script = cloud_url_script("http://127.0.0.1:41234");
  EXPECT_EQ(script,
            "Object.defineProperty(window, '__OLVY_CLOUD_URL__', { value: "
            "\"http://127.0.0.1:41234\", writable: false, configurable: false });");
  // Whatever the text, it stays one string literal.
  EXPECT_NE(cloud_url_script(R"(x"+alert(1)+")").find(R"(value: "x\"+alert(1)+\"")"),
            std::string::npos);
}

}  // namespace
}  // namespace olvy_os::shell::bridge
