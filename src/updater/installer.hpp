#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace olvy_os::updater {

// Puts a verified update in place of the program. Called on the blocking pool,
// one installation at a time.
class Installer {
 public:
  virtual ~Installer() = default;
  // True when the new program is wholly in place; on failure the old one is untouched.
  virtual std::expected<void, std::string> install(std::span<const std::uint8_t> program) = 0;
};

// Writes the program to a temporary file beside `target` (mode 0755) and
// renames it onto `target`, so the target is always either the old or the new
// program, never a part of one.
class ReplacingInstaller : public Installer {
 public:
  explicit ReplacingInstaller(std::filesystem::path target) : target_(std::move(target)) {}
  std::expected<void, std::string> install(std::span<const std::uint8_t> program) override;

  const std::filesystem::path& target() const { return target_; }

 private:
  std::filesystem::path target_;
};

// The running program's own file.
std::filesystem::path running_program();

}  // namespace olvy_os::updater
