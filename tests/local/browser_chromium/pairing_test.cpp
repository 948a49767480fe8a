#include "local/browser_chromium/pairing.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

using olvy_os::testing::TempDir;
using olvy_os::testing::UserFolders;
using olvy_os::testing::write_file;

TEST(StoredPairing, OnlySixAsciiDigitsCountAsACode) {
  TempDir dir;
  const auto file = dir / "browser_bridge.json";
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {R"({"code":"123456"})", "123456"},     {R"({"code": "004200", "other": 1})", "004200"},
      {R"({"code":"12345"})", std::nullopt},  {R"({"code":"1234567"})", std::nullopt},
      {R"({"code":123456})", std::nullopt},   {R"({"code":" 12345"})", std::nullopt},
      {R"({"code":"١٢٣٤٥٦"})", std::nullopt}, {R"({"pin":"123456"})", std::nullopt},
      {R"(["123456"])", std::nullopt},        {"not json", std::nullopt},
  };
  for (const auto& [content, expected] : cases) {
    write_file(file, content);
    EXPECT_EQ(stored_pairing_code(file), expected) << content;
  }
  EXPECT_EQ(stored_pairing_code(dir / "missing.json"), std::nullopt);
}

}  // namespace
}  // namespace olvy_os::local::browser_chromium
