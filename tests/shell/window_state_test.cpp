#include "shell/window_state.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "log/log.hpp"
#include "support/temp_dir.hpp"

namespace olvy_os::shell::window_state {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(WindowState, KeepsEachWindowAcrossSavesAndLoads) {
  TempDir dir;
  auto file = dir / "config" / std::string(file_name);
  EXPECT_TRUE(load(file).empty());

  Geometry main{40, 30, 1500, 950, false, false};
  Geometry panel{10, 20, 400, 300, true, false};
  ASSERT_TRUE(save(file, {{"main", main}, {"detached-notes", panel}}).has_value());
  Geometry moved{0, 0, 1024, 680, false, true};
  ASSERT_TRUE(save(file, {{"main", moved}}).has_value());

  auto loaded = load(file);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded.at("main"), moved);
  EXPECT_EQ(loaded.at("detached-notes"), panel);
}

TEST(WindowState, KeepsOnlyTheMainWindowAndPanelsAndDropsSignInWindowsLeftBefore) {
  TempDir dir;
  auto file = dir / std::string(file_name);
  const std::string old_entry = R"({"x":1,"y":2,"width":600,"height":700,"maximized":false,)"
                                R"("fullscreen":false})";
  write_file(file, R"({"oauth-gmail-1700000000000":)" + old_entry + "}");
  const Geometry some{1, 2, 600, 700, false, false};
  EXPECT_TRUE(load(file).empty()) << "an entry left for a sign-in window is not read";
  ASSERT_TRUE(save(file, {{"main", some},
                          {"detached-chat-x", some},
                          {"oauth-slack-1700000000001", some},
                          {"chat", some}})
                  .has_value());
  const auto saved = nlohmann::json::parse(read_file(file));
  std::vector<std::string> labels;
  for (const auto& [label, _] : saved.items()) labels.push_back(label);
  EXPECT_EQ(labels, (std::vector<std::string>{"detached-chat-x", "main"}));
  const std::pair<const char*, bool> kept[] = {{"main", true},
                                               {"detached-notes", true},
                                               {"oauth-gmail-1", false},
                                               {"chat", false},
                                               {"mainx", false}};
  for (const auto& [label, keeps] : kept) EXPECT_EQ(keeps_place(label), keeps) << label;
}

TEST(WindowState, SkipsWhatItCannotRead) {
  TempDir dir;
  auto file = dir / std::string(file_name);
  write_file(file, "{not json");
  EXPECT_TRUE(load(file).empty());

  write_file(file, R"({"main":{"x":1,"y":2,"width":1200,"height":800},
                       "bad":{"x":"1","y":2,"width":3,"height":4},
                       "huge":{"x":1,"y":2,"width":99999999999,"height":4},
                       "list":[1,2]})");
  auto loaded = load(file);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded.at("main"), (Geometry{1, 2, 1200, 800, false, false}));

  // A broken file is replaced whole by the next save.
  write_file(file, "[]");
  ASSERT_TRUE(save(file, {{"main", Geometry{0, 0, 1100, 700}}}).has_value());
  EXPECT_EQ(load(file).size(), 1u);
  EXPECT_NE(read_file(file).find("\"width\": 1100"), std::string::npos);
}

TEST(WindowState, IgnoresAWindowWhoseEntryHasAWrongTypeAndSaysSoOnce) {
  TempDir dir;
  log::init(dir / "log");
  auto file = dir / std::string(file_name);
  // Each damaged entry beside one good one: the good one is kept.
  const std::string_view damaged[] = {
      R"({"x":10,"y":10,"width":900,"height":700,"maximized":"yes"})",
      R"({"x":10,"y":10,"width":900,"height":700,"fullscreen":1})",
      R"({"x":10,"y":10,"width":900,"height":700,"maximized":null})",
      R"({"x":10.5,"y":10,"width":900,"height":700})",
      R"("main")",
  };
  for (auto entry : damaged) {
    write_file(file,
               R"({"detached-1":{"x":1,"y":2,"width":1200,"height":800,"maximized":true},"main":)" +
                   std::string(entry) + "}");
    std::map<std::string, Geometry, std::less<>> loaded;
    ASSERT_NO_THROW(loaded = load(file)) << entry;
    EXPECT_FALSE(loaded.contains("main")) << entry;
    ASSERT_TRUE(loaded.contains("detached-1")) << entry;
    EXPECT_EQ(loaded.at("detached-1"), (Geometry{1, 2, 1200, 800, true, false})) << entry;
  }
  const std::string written = read_file(dir / "log" / std::string(log::file_name));
  std::size_t lines = 0;
  for (auto at = written.find("window \"main\" cannot be read"); at != std::string::npos;
       at = written.find("window \"main\" cannot be read", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, std::size(damaged)) << written;
  EXPECT_EQ(written.find("detached-1"), std::string::npos) << written;
}

TEST(WindowState, PlacesASavedWindowWhereItCanBeReached) {
  WindowConfig config;
  config.min_width = 1024;
  config.min_height = 680;
  const std::vector<Area> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Row {
    std::string_view what;
    Geometry saved;
    std::optional<std::pair<int, int>> position;
    int width;
    int height;
  };
  const Row rows[] = {
      {"on the first monitor", {100, 50, 1440, 900}, std::pair{100, 50}, 1440, 900},
      {"on the second monitor", {2000, 10, 1100, 700}, std::pair{2000, 10}, 1100, 700},
      {"smaller than the minimum", {0, 0, 500, 300}, std::pair{0, 0}, 1024, 680},
      {"larger than any monitor", {0, 0, 5000, 3000}, std::pair{0, 0}, 1920, 1080},
      {"off every monitor", {-3000, -3000, 1440, 900}, std::nullopt, 1440, 900},
      {"title bar below the screens", {100, 1070, 1440, 900}, std::pair{100, 1070}, 1440, 900},
      {"title bar past the bottom", {100, 1085, 1440, 900}, std::nullopt, 1440, 900},
  };
  for (const auto& row : rows) {
    auto placement = place(row.saved, config, screens);
    ASSERT_TRUE(placement.has_value()) << row.what;
    EXPECT_EQ(placement->position, row.position) << row.what;
    EXPECT_EQ(placement->width, row.width) << row.what;
    EXPECT_EQ(placement->height, row.height) << row.what;
  }
  EXPECT_FALSE(place(Geometry{0, 0, 0, 900}, config, screens).has_value());
  auto maximized = place(Geometry{0, 0, 1440, 900, true, false}, config, screens);
  ASSERT_TRUE(maximized.has_value());
  EXPECT_TRUE(maximized->maximized);
}

}  // namespace
}  // namespace olvy_os::shell::window_state
