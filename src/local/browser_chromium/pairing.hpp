#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace olvy_os::command {
class App;
}

// The stored pairing with the browser extension.
namespace olvy_os::local::browser_chromium {

inline constexpr const char* pairing_file_name = "browser_bridge.json";

// The secure store's browser_bridge.json.
std::filesystem::path pairing_file_path();

// The code in a pairing file of the form {"code":"123456"}: exactly six ASCII
// digits. Anything else, or a file that cannot be read, is no code.
std::optional<std::string> stored_pairing_code(const std::filesystem::path& file);

// Called once by the set-up step: when a valid code is stored, the relay is
// brought back for it. Never fails and never blocks.
void resume_pairing(const command::App& app);

}  // namespace olvy_os::local::browser_chromium
