/*
 * Decides between WebKit's configured painting and CPU painting from the environment and the
 * presence of a render node, then puts a CPU choice into the process environment.
 */
#include "shell/painting.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace olvy_os::shell {
namespace {

bool set_to_true(const char* value) {
  if (value == nullptr) return false;
  const std::string_view text(value);
  return text == "1" || text == "true" || text == "yes";
}

bool software_driver(const char* value) {
  if (value == nullptr) return false;
  const std::string_view text(value);
  return text == "llvmpipe" || text == "softpipe" || text == "swrast";
}

}  // namespace

Painting choose_painting(const std::function<const char*(const char*)>& env, bool has_render_node) {
  // Any value counts as the user's choice, even "0" or an empty one, as only null means unset.
  if (env(std::string(cpu_painting_variable).c_str()) != nullptr) return Painting::as_configured;
  const bool software = !has_render_node || set_to_true(env("LIBGL_ALWAYS_SOFTWARE")) ||
                        software_driver(env("GALLIUM_DRIVER"));
  return software ? Painting::cpu : Painting::as_configured;
}

bool has_gpu_render_node() {
  std::error_code error;
  // With an error code given, a missing /dev/dri yields an empty range instead of an exception,
  // and so no render node.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

Painting apply_painting_choice() {
  const Painting choice =
      choose_painting([](const char* name) { return std::getenv(name); }, has_gpu_render_node());
  if (choice == Painting::cpu) ::setenv(std::string(cpu_painting_variable).c_str(), "1", 0);
  return choice;
}

}  // namespace olvy_os::shell
