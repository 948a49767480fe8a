/*
 * Checks the six-digit pairing code at its three sources: read back from a JSON file, made afresh
 * from a time and a process number, and chosen between those two by initial_code. A file that
 * yields no valid code counts as no file.
 */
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
  // The code must be a JSON string of exactly six ASCII digits under "code". Being text it keeps
  // leading zeros, so "004200" passes, while the bare number 123456 and six Arabic-Indic digits do
  // not.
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

TEST(PairingCode, AFreshCodeIsSixDigitsOfTheHashOfTimeAndProcess) {
  using std::chrono::nanoseconds;
  using std::chrono::system_clock;
  // Reference values from an independent SHA-256 over the same 20 bytes.
  const system_clock::time_point at(nanoseconds(1'700'000'000'123'456'789));
  EXPECT_EQ(fresh_code(at, 4242), "539212");
  EXPECT_EQ(fresh_code(at, 6), "069143");  // padded to six digits
  EXPECT_EQ(fresh_code(system_clock::time_point(nanoseconds(1234)), 99999), "736028");
  EXPECT_EQ(fresh_code(system_clock::time_point(nanoseconds(-5)), 1), "804728");  // as at 0
}

TEST(PairingCode, TheStoredCodeWinsOverAFreshOne) {
  TempDir dir;
  const auto file = dir / "browser_bridge.json";
  const std::chrono::system_clock::time_point now{};
  // No file exists yet, so the code is fresh; only its length is checked, as its value also
  // depends on the process number.
  EXPECT_EQ(initial_code(file, now).size(), 6u);
  write_file(file, R"({"code":"004200"})");
  EXPECT_EQ(initial_code(file, now), "004200");
  // Four digits fail the rule, so a fresh six-digit code is used instead of a padded or shortened
  // one.
  write_file(file, R"({"code":"4200"})");
  EXPECT_NE(initial_code(file, now), "4200");
}

}  // namespace
}  // namespace olvy_os::local::browser_chromium
