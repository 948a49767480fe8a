/*
 * Checks how a run settles on its cloud address. cloud_origin reduces a text to scheme, host and
 * optional port or explains the refusal, and run_cloud_url picks that text from the arguments, the
 * environment or the build's default. The name of the chosen source is carried into the error, so
 * a user can tell which setting to correct.
 */
#include "context/cloud_url.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace olvy_os::context {
namespace {

TEST(CloudUrl, KeepsAnOriginAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    const char* origin;  // null: refused
  };
  // Scheme and host are lower-cased, one closing slash is dropped, and a written port is kept even
  // when it is the scheme's usual one, such as 443. Ports run from 1 to 65535, so 0 and 65536 are
  // refused. A path, query, fragment or user name is refused rather than cut off.
  const Case cases[] = {
      {"http://127.0.0.1:41234", "http://127.0.0.1:41234"},
      {"https://app.example.com/", "https://app.example.com"},
      {"HTTPS://App.Example.COM:443", "https://app.example.com:443"},
      {"http://localhost:8420", "http://localhost:8420"},
      {"ftp://127.0.0.1", nullptr},
      {"127.0.0.1:8420", nullptr},
      {"javascript://x", nullptr},
      {"http://", nullptr},
      {"http://:8420", nullptr},
      {"http://127.0.0.1:0", nullptr},
      {"http://127.0.0.1:65536", nullptr},
      {"http://127.0.0.1:84x", nullptr},
      {"http://127.0.0.1:", nullptr},
      {"http://127.0.0.1/api", nullptr},
      {"http://127.0.0.1?x=1", nullptr},
      {"http://127.0.0.1#x", nullptr},
      {"http://user@127.0.0.1", nullptr},
      {"http://bad host", nullptr},
      {"http://a\"b", nullptr},
  };
  for (const auto& c : cases) {
    auto got = cloud_origin(c.text, "the test");
    if (c.origin == nullptr) {
      ASSERT_FALSE(got) << c.text << " gave " << got.value_or("");
      EXPECT_TRUE(got.error().starts_with("The cloud address given by the test ")) << got.error();
    } else {
      ASSERT_TRUE(got) << c.text << ": " << got.error();
      EXPECT_EQ(*got, c.origin) << c.text;
    }
  }
}

TEST(CloudUrl, TakesTheFlagBeforeTheEnvironmentBeforeTheBuildsDefault) {
  using Args = std::vector<std::string>;
  struct Case {
    const char* label;
    Args args;
    // Null means the variable is not set. An empty value is treated the same way and leads to the
    // default.
    const char* environment;
    std::string expected;
  };
  // The first case sets both sources to different ports, so the result shows that the flag wins.
  const Case cases[] = {
      {"flag", {"--cloud-url", "http://127.0.0.1:1"}, "http://127.0.0.1:2", "http://127.0.0.1:1"},
      {"flag with =",
       {"--automation", "--cloud-url=http://127.0.0.1:1"},
       nullptr,
       "http://127.0.0.1:1"},
      {"environment", {"--automation"}, "http://127.0.0.1:2", "http://127.0.0.1:2"},
      {"empty environment", {}, "", default_cloud_url()},
      {"nothing", {}, nullptr, default_cloud_url()},
  };
  for (const auto& c : cases) {
    auto got = run_cloud_url(c.args, c.environment);
    ASSERT_TRUE(got) << c.label << ": " << got.error();
    EXPECT_EQ(*got, c.expected) << c.label;
  }
}

TEST(CloudUrl, SaysWhichSettingIsWrong) {
  // The flag is the last argument, so there is nothing to take as its value.
  const std::vector<std::string> missing = {"--cloud-url"};
  EXPECT_EQ(run_cloud_url(missing, nullptr).error(), "--cloud-url needs an address after it.");
  const std::vector<std::string> bad = {"--cloud-url", "127.0.0.1:1"};
  EXPECT_TRUE(
      run_cloud_url(bad, nullptr)
          .error()
          .starts_with("The cloud address given by --cloud-url is not an http or https address"));
  EXPECT_TRUE(run_cloud_url({}, "http://x/y")
                  .error()
                  .starts_with("The cloud address given by OLVY_CLOUD_URL has more than"));
}

TEST(CloudUrl, TheBuildsDefaultIsAnOrigin) {
  // The default must already be in reduced form: a path would be refused here, and a capital
  // letter or closing slash would make the comparison below fail.
  auto checked = cloud_origin(default_cloud_url(), "the build");
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(*checked, default_cloud_url());
}

}  // namespace
}  // namespace olvy_os::context
