#include "shell/window_state.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace olvy_os::shell::window_state {
namespace {

using testing::TempDir;
using testing::read_file;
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
