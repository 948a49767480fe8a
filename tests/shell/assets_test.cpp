#include "shell/assets.hpp"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace olvy_os::shell {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(Assets, TriesTheKeysOfARequestInOrder) {
  using Keys = std::vector<std::string>;
  const std::pair<std::string_view, Keys> rows[] = {
      {"/", {"/index.html"}},
      {"", {"/index.html"}},
      {"/index.html", {"/index.html", "/index.html.html", "/index.html/index.html"}},
      {"/login", {"/login", "/login.html", "/login/index.html", "/index.html"}},
      {"/assets/a.js/", {"/assets/a.js", "/assets/a.js.html", "/assets/a.js/index.html", "/index.html"}},
      {"/assets/index%2DB.js", {"/assets/index-B.js", "/assets/index-B.js.html", "/assets/index-B.js/index.html", "/index.html"}},
      {"/bad%zz", {"/bad%zz", "/bad%zz.html", "/bad%zz/index.html", "/index.html"}},
  };
  for (const auto& [path, keys] : rows) EXPECT_EQ(asset_keys_for(path), keys) << path;
}

TEST(Assets, NamesTheMimeTypeByExtension) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"/assets/x.js", "text/javascript"}, {"/a.mjs", "text/javascript"}, {"/s.css", "text/css"},
      {"/index.html", "text/html"},         {"/d.json", "application/json"}, {"/v/intro.mp3", "audio/mpeg"},
      {"/i.png", "image/png"},              {"/f.ico", "image/vnd.microsoft.icon"}, {"/g.svg", "image/svg+xml"},
      {"/noext", "text/html"},              {"/dir.d/noext", "text/html"}, {"/x.unknown", "text/html"},
  };
  for (auto [key, mime] : rows) EXPECT_EQ(mime_for_key(key), mime) << key;
}

class DiskAssets : public ::testing::Test {
protected:
  DiskAssets() {
    std::filesystem::create_directories(dir / "dist" / "assets");
    write_file(dir / "dist" / "index.html", "<!doctype html><title>Olvy OS</title>");
    write_file(dir / "dist" / "assets" / "index-B.js", "console.log(1)");
    write_file(dir / "secret.txt", "outside");
    std::filesystem::create_symlink(dir / "secret.txt", dir / "dist" / "assets" / "leak.js");
    serve = disk_assets(dir / "dist", "default-src 'self'");
  }

  TempDir dir;
  AssetSource serve;
};

TEST_F(DiskAssets, ServesPagesWithThePolicyAndScriptsWithout) {
  auto page = serve("/");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->mime, "text/html");
  EXPECT_EQ(page->body, "<!doctype html><title>Olvy OS</title>");
  EXPECT_NE(std::ranges::find(page->headers, std::pair<std::string, std::string>{"Content-Security-Policy", "default-src 'self'"}),
            page->headers.end());

  auto script = serve("/assets/index%2DB.js");
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(script->mime, "text/javascript");
  EXPECT_EQ(script->body, "console.log(1)");
  for (const auto& [name, value] : script->headers) EXPECT_NE(name, "Content-Security-Policy");
}

TEST_F(DiskAssets, AnswersClientRoutesWithTheEntryPage) {
  for (std::string_view route : {"/login", "/reset-password/abc123", "/settings/"}) {
    auto page = serve(route);
    ASSERT_TRUE(page.has_value()) << route;
    EXPECT_EQ(page->body, "<!doctype html><title>Olvy OS</title>") << route;
  }
}

TEST_F(DiskAssets, NeverReadsOutsideItsFolder) {
  for (std::string_view path : {"/../secret.txt", "/assets/../../secret.txt", "/%2E%2E/secret.txt",
                                "/assets/leak.js"}) {
    auto answer = serve(path);
    ASSERT_TRUE(answer.has_value()) << path;  // the entry page, never the file
    EXPECT_NE(answer->body, "outside") << path;
    EXPECT_EQ(answer->mime, "text/html") << path;
  }
}

TEST(DiskAssetsMissing, AnswersNothingWhenThereIsNoEntryPage) {
  TempDir dir;
  auto serve = disk_assets(dir / "absent", "default-src 'self'");
  EXPECT_FALSE(serve("/").has_value());
  EXPECT_FALSE(serve("/login").has_value());
}

}  // namespace
}  // namespace olvy_os::shell
