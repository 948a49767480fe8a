/*
 * Asks for app icons by name or bundle id and decodes the returned PNG to see which application it
 * was drawn from, since the simulated icons are plain coloured squares. The fixture builds a
 * second command::App that shares the host's shell, runtime and state but sees installed
 * applications through a counting wrapper. An unchanged counter after a repeated query shows that
 * the answer came from the cache. The wrapper can also be told to throw, which separates a failed
 * read from an app that has no icon.
 */
#include "local/app_icon/app_icon.hpp"

#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>
#include <spng.h>
#include <boost/asio/use_future.hpp>

#include "command/app.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

// Icons through the command's body on a host whose installed applications
// count how often an icon is drawn (one conversion each).
namespace olvy_os::local::app_icon {
namespace {

using nlohmann::json;
using olvy_os::testing::TestHost;

// Passes each call on to the real service and counts the two that matter for caching: folder
// listings and icon drawings.
class CountingApps final : public platform::InstalledApps {
 public:
  explicit CountingApps(platform::InstalledApps& real) : real_(real) {}

  std::expected<std::vector<std::string>, std::string> folder_entries(
      std::string_view folder) override {
    ++listings;
    return real_.folder_entries(folder);
  }
  std::optional<std::string> bundle_id_at(std::string_view path) override {
    return real_.bundle_id_at(path);
  }
  std::optional<std::string> application_path_for_bundle_id(std::string_view id) override {
    return real_.application_path_for_bundle_id(id);
  }
  std::optional<std::string> default_web_browser_path() override {
    return real_.default_web_browser_path();
  }
  std::optional<platform::Bitmap> icon_bitmap(std::string_view path, double points) override {
    // Counted before the failure check, so a drawing that throws counts as an attempt too.
    ++conversions;
    if (failing) throw std::runtime_error("the icon service went away");
    return real_.icon_bitmap(path, points);
  }

  // Atomic because the command runs on the host's runtime while the test thread sets and reads
  // these.
  std::atomic<int> listings{0};
  std::atomic<int> conversions{0};
  std::atomic<bool> failing{false};

 private:
  // Not owned; the fixture declares the host before this wrapper so that the service outlives it.
  platform::InstalledApps& real_;
};

class AppIcon : public ::testing::Test {
 protected:
  // The services are listed by position, so their order must follow platform::Services. Only the
  // installed applications differ from the host's own.
  AppIcon()
      : counting(host.mac->installed_apps()),
        machine{host.machine.displays,
                host.machine.windows,
                host.machine.screen_capture,
                host.machine.running_applications,
                counting,
                host.machine.accessibility,
                host.machine.input,
                host.machine.secure_input,
                host.machine.permissions,
                host.machine.processes,
                host.machine.opener,
                host.machine.clock},
        app(host.shell, host.runtime, TestHost::shared_context(), machine, host.assembly.state()) {}

  command::Result<std::optional<std::string>> icon(const std::string& query) {
    // Blocks the test thread until the coroutine is done, so the runtime must be served by another
    // thread. An outer error means the read failed; an empty inner value means there is no icon.
    return asio::co_spawn(host.runtime.io(), local_app_icon(app, query), asio::use_future).get();
  }

  // The icon's answer, asserting that the command did not fail.
  std::optional<std::string> url(const std::string& query) {
    auto answer = icon(query);
    // The streamed error is evaluated only when the check fails, which is the only time there is
    // one.
    EXPECT_TRUE(answer.has_value()) << query << ": " << answer.error();
    return answer.value_or(std::nullopt);
  }

  // The order of these members matters: HOME is changed before the host is built, and each later
  // member refers to those above it.
  olvy_os::testing::UserFolders folders;  // HOME without an Applications folder
  TestHost host;
  CountingApps counting;
  platform::Services machine;
  command::App app;
};

// Collects six bits per character and gives out a byte once eight are there. For "iV" the values
// are 34 and 21, so bits is 2197 with a count of 12; shifted right by 4 that is 0x89, the first
// byte of a PNG. A character outside the alphabet empties the result.
std::vector<std::uint8_t> from_base64(std::string_view text) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    auto at = alphabet.find(c);
    if (at == std::string_view::npos) return {};
    // Used bits are never cleared; they move off the top of the unsigned value, and the mask below
    // drops the rest.
    bits = (bits << 6) | static_cast<std::uint32_t>(at);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
    }
  }
  return out;
}

struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Width and height are set only after the pixels decoded, so any failure leaves them at 0 and the
// caller's size check catches it.
Decoded decode_png(const std::vector<std::uint8_t>& png) {
  Decoded out;
  spng_ctx* context = spng_ctx_new(0);
  // The context reads from the caller's bytes, so they must stay alive until it is freed.
  spng_set_png_buffer(context, png.data(), png.size());
  spng_ihdr header{};
  std::size_t size = 0;
  if (spng_get_ihdr(context, &header) == 0 &&
      spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
    out.rgba.resize(size);
    if (spng_decode_image(context, out.rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0) {
      out.width = header.width;
      out.height = header.height;
    }
  }
  spng_ctx_free(context);
  return out;
}

// True when every pixel of the data URL's image is this opaque colour.
void expect_square_of(const std::optional<std::string>& url, std::array<std::uint8_t, 3> rgb) {
  ASSERT_TRUE(url.has_value());
  // The characters after the comma are the PNG signature in base64, so another image format fails
  // before decoding.
  ASSERT_TRUE(url->starts_with("data:image/png;base64,iVBORw0KGgo")) << *url;
  auto image = decode_png(from_base64(std::string_view(*url).substr(data_url_prefix.size())));
  ASSERT_EQ(image.width, 64u);
  ASSERT_EQ(image.height, 64u);
  // Four bytes make a pixel. The ASSERT leaves at the first wrong one, so a wrong icon gives one
  // failure and not 4096.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    ASSERT_EQ((std::array<std::uint8_t, 4>{image.rgba[i], image.rgba[i + 1], image.rgba[i + 2],
                                           image.rgba[i + 3]}),
              (std::array<std::uint8_t, 4>{rgb[0], rgb[1], rgb[2], 0xFF}))
        << "pixel " << i / 4;
  }
}

TEST_F(AppIcon, SpellingsOfOneAppShareOneConversion) {
  auto first = url("Safari");
  expect_square_of(first, {0x0A, 0x84, 0xFF});
  EXPECT_EQ(url("  safari "), first);
  EXPECT_EQ(url("SAFARI"), first);
  EXPECT_EQ(counting.conversions, 1);
}

// The null answer is kept under the trimmed, lower-cased name, so a later install does not change
// it.
TEST_F(AppIcon, AnUnknownAppStaysWithoutAnIconAfterItIsInstalled) {
  EXPECT_EQ(url("Quill"), std::nullopt);
  auto installed = platform::default_scenario_json()["installed"];
  installed.push_back({{"path", "/Applications/Quill.app"}, {"bundle_id", "com.example.quill"}});
  ASSERT_TRUE(host.mac->apply({{"installed", installed}}).has_value());
  // The machine would now give one; the kept answer still stands.
  ASSERT_TRUE(icon_data_url(app, "quill").has_value());
  // Taken after the direct lookup above, which goes past the cache and may list folders itself.
  const int listings = counting.listings;
  EXPECT_EQ(url(" quill"), std::nullopt);
  EXPECT_EQ(counting.listings, listings);
}

TEST_F(AppIcon, LooksUpTheIconsOfOffLimitsAndNotRunningAppsToo) {
  expect_square_of(url("1Password"), {0x1A, 0x8C, 0xFF});
  expect_square_of(url("Notes"), {0xFF, 0xD6, 0x0A});
  expect_square_of(url("com.apple.iCal"), {0xFF, 0x3B, 0x30});
}

TEST_F(AppIcon, ABlankQueryAnswersNullAndKeepsNothing) {
  for (const std::string query : {"", "  ", "\t\n"}) {
    EXPECT_EQ(url(query), std::nullopt) << query;
  }
  // All three queries trim to the empty string, so this is the key under which an entry would have
  // been stored.
  EXPECT_FALSE(app.state<IconCache>().find("").has_value());
  EXPECT_EQ(counting.listings, 0);
  EXPECT_EQ(counting.conversions, 0);
}

TEST_F(AppIcon, AnAppWithoutAnIconIsKeptAsNull) {
  auto installed = platform::default_scenario_json()["installed"];
  installed.push_back(
      {{"path", "/Applications/Plain.app"}, {"bundle_id", "com.example.plain"}, {"icon", nullptr}});
  ASSERT_TRUE(host.mac->apply({{"installed", installed}}).has_value());
  EXPECT_EQ(url("Plain"), std::nullopt);
  EXPECT_EQ(url("plain"), std::nullopt);
  EXPECT_EQ(counting.conversions, 1);
  // The outer optional says that an entry exists, the inner one that its answer is null. A bare
  // nullopt would mean the opposite: nothing kept.
  EXPECT_EQ(app.state<IconCache>().find("plain"),
            std::optional<std::optional<std::string>>(std::optional<std::string>()));
}

TEST_F(AppIcon, ARunningAppWithoutABundlePathFallsBackToTheInstalledSearch) {
  auto scenario = platform::default_scenario_json();
  // The running app is red and the installed bundle green, so the colour tells which of the two
  // was drawn.
  scenario["apps"].push_back({{"name", "Sketchpad"},
                              {"bundle_id", "com.example.sketchpad"},
                              {"pid", 950},
                              {"icon", "#FF0000"}});
  scenario["installed"].push_back({{"path", "/Applications/Sketchpad.app"},
                                   {"bundle_id", "com.example.sketchpad"},
                                   {"icon", "#00AA00"}});
  ASSERT_TRUE(host.mac->apply({{"apps", scenario["apps"]}, {"installed", scenario["installed"]}})
                  .has_value());
  expect_square_of(url("Sketchpad"), {0x00, 0xAA, 0x00});
  // A running app whose path is known is drawn from that bundle, wherever it lies.
  expect_square_of(url("Finder"), {0x1E, 0x90, 0xFF});
}

TEST_F(AppIcon, AFailedReadIsAnErrorAndIsNotKept) {
  counting.failing = true;
  auto failed = icon("Safari");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "The icon read did not finish: the icon service went away");
  EXPECT_FALSE(app.state<IconCache>().find("safari").has_value());
  counting.failing = false;
  expect_square_of(url("Safari"), {0x0A, 0x84, 0xFF});
  // One attempt that threw and one that succeeded; a cached failure would have left this at 1.
  EXPECT_EQ(counting.conversions, 2);
}

TEST_F(AppIcon, TheCommandAnswersThroughTheDispatcher) {
  auto answer = host.call("local_app_icon", {{"app", " TextEdit "}});
  ASSERT_TRUE(answer.has_value()) << answer.error();
  ASSERT_TRUE(answer->is_string());
  expect_square_of(answer->get<std::string>(), {0xF5, 0xF5, 0xF5});
  // No icon is a successful answer of JSON null, not an error.
  auto none = host.call("local_app_icon", {{"app", "No Such App"}});
  ASSERT_TRUE(none.has_value()) << none.error();
  EXPECT_TRUE(none->is_null());
}

}  // namespace
}  // namespace olvy_os::local::app_icon
