#include "local/browser_chromium/pairing.hpp"

#include <algorithm>

#include "files/settings_file.hpp"
#include "log/log.hpp"
#include "workspace/root.hpp"

namespace olvy_os::local::browser_chromium {
namespace {

constexpr std::string_view log_target = "olvy_os::local::browser_chromium";

bool is_pairing_code(const std::string& code) {
  return code.size() == 6 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::filesystem::path pairing_file_path() {
  return workspace::secure_store_dir() / pairing_file_name;
}

std::optional<std::string> stored_pairing_code(const std::filesystem::path& file) {
  auto stored = files::SettingsFile(file).read_json();
  if (!stored || !stored->is_object()) return std::nullopt;
  auto code = stored->find("code");
  if (code == stored->end() || !code->is_string()) return std::nullopt;
  std::string text = code->get<std::string>();
  if (!is_pairing_code(text)) return std::nullopt;
  return text;
}

void resume_pairing(const command::App& /*app*/) {
  if (!stored_pairing_code(pairing_file_path())) return;
  // The code itself is never logged.
  log::info(
      log_target,
      "[machine] A browser pairing is stored, but the extension relay is not available in this "
      "build yet; the pairing is kept for when it is.");
}

}  // namespace olvy_os::local::browser_chromium
