#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace olvy_os::command {
class App;
}

// The pairing code the browser extension proves itself with, and its storage.
// The code is a secret: it is shown to the user and never logged.
namespace olvy_os::local::browser_chromium {

inline constexpr const char* pairing_file_name = "browser_bridge.json";

// The secure store's browser_bridge.json.
std::filesystem::path pairing_file_path();

// The code in a pairing file of the form {"code":"123456"}: exactly six ASCII
// digits. Anything else, or a file that cannot be read, is no code.
std::optional<std::string> stored_pairing_code(const std::filesystem::path& file);

// A fresh code: the first four bytes of SHA-256 over the time's nanoseconds
// (16 bytes) and the process id (4 bytes), little-endian, modulo 1,000,000,
// as six digits.
std::string fresh_code(std::chrono::system_clock::time_point now, std::uint32_t pid);

// The stored code, else a fresh one for this process.
std::string initial_code(const std::filesystem::path& file,
                         std::chrono::system_clock::time_point now);

// Stores a code an extension paired with, unless the file already holds it.
// Failures are ignored: the pairing holds for this run all the same.
void persist_paired_code(const std::string& code);

// Called once by the set-up step: when a valid code is stored, the relay is
// started in a task, and this returns at once. Never fails and never blocks.
void resume_pairing(const command::App& app);

}  // namespace olvy_os::local::browser_chromium
