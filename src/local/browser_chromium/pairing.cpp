/*
 * Makes, checks and stores the six-digit code that pairs a browser extension with the relay.
 * Whatever is read from the file passes through code_in, so malformed content counts as no code,
 * both for a lookup and when persist_paired_code decides whether to write. A stored code is what
 * initial_code reuses and what makes resume_pairing start the relay; without one, a code is
 * derived from the clock and the process id.
 */
#include "local/browser_chromium/pairing.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <openssl/sha.h>

#include "command/app.hpp"
#include "files/settings_file.hpp"
#include "local/browser_chromium/relay.hpp"
#include "log/log.hpp"
#include "runtime/runtime.hpp"
#include "workspace/root.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

constexpr std::string_view log_target = "olvy_os::local::browser_chromium";

bool is_pairing_code(const std::string& code) {
  return code.size() == 6 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> code_in(const nlohmann::json& stored) {
  if (!stored.is_object()) return std::nullopt;
  auto code = stored.find("code");
  if (code == stored.end() || !code->is_string()) return std::nullopt;
  std::string text = code->get<std::string>();
  if (!is_pairing_code(text)) return std::nullopt;
  return text;
}

asio::awaitable<void> start_relay(const command::App& app) {
  // A failed bind is logged by ensure_relay; nothing waits for the outcome.
  co_await ensure_relay(app);
}

}  // namespace

std::filesystem::path pairing_file_path() {
  return workspace::secure_store_dir() / pairing_file_name;
}

std::optional<std::string> stored_pairing_code(const std::filesystem::path& file) {
  auto stored = files::SettingsFile(file).read_json();
  if (!stored) return std::nullopt;
  return code_in(*stored);
}

std::string fresh_code(std::chrono::system_clock::time_point now, std::uint32_t pid) {
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  // The nanoseconds as an unsigned 128-bit number: a 64-bit count and zeros.
  const std::uint64_t nanos = since_epoch < 0 ? 0 : static_cast<std::uint64_t>(since_epoch);
  // Bytes 8 to 15 stay zero as the upper half of the 128-bit time; the process id fills 16 to 19.
  std::array<unsigned char, 20> input{};
  for (int i = 0; i < 8; ++i) input[i] = static_cast<unsigned char>(nanos >> (8 * i));
  for (int i = 0; i < 4; ++i) input[16 + i] = static_cast<unsigned char>(pid >> (8 * i));
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(input.data(), input.size(), digest.data());
  // The first digest byte is the lowest: 01 02 00 00 reads as 0x0201, which is 513 and becomes
  // "000513".
  const std::uint32_t first =
      static_cast<std::uint32_t>(digest[0]) | static_cast<std::uint32_t>(digest[1]) << 8 |
      static_cast<std::uint32_t>(digest[2]) << 16 | static_cast<std::uint32_t>(digest[3]) << 24;
  // Without the zero padding a small number would fail is_pairing_code when read back.
  return fmt::format("{:06}", first % 1'000'000);
}

std::string initial_code(const std::filesystem::path& file,
                         std::chrono::system_clock::time_point now) {
  if (auto stored = stored_pairing_code(file)) return *stored;
  return fresh_code(now, static_cast<std::uint32_t>(::getpid()));
}

void persist_paired_code(const std::string& code) {
  // The settings-file writer makes the file 0600 before any byte is in it.
  (void)files::SettingsFile(pairing_file_path())
      .update_json(
          [&code](const files::Loaded<nlohmann::json>& current) -> files::SettingsFile::Outcome {
            // A file that can't be read or holds no valid code compares unequal, so it gets the
            // new object.
            if (current && code_in(*current) == code) return std::nullopt;
            return nlohmann::json{{"code", code}}.dump();
          });
}

void resume_pairing(const command::App& app) {
  if (!stored_pairing_code(pairing_file_path())) return;
  // The code itself is never logged.
  log::info(log_target, "[browser] A browser pairing is stored; starting the extension relay");
  // The task keeps `app` by reference, so the app must outlive it.
  asio::co_spawn(app.runtime().io(), start_relay(app), asio::detached);
}

}  // namespace olvy_os::local::browser_chromium
