#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Path and text helpers shared by the workspace rules: the display form of a
// path, component-wise containment, and time stamps as text.
namespace olvy_os::files {

// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// The path as text for answers and for the deny test.
std::string display_text(const std::filesystem::path& path);

// The components that containment compares: the root "/" first when the path
// is absolute, then each name. Empty names and "." (except a leading one) are
// dropped, so "/a//b/./" gives {"/", "a", "b"}. Nothing is resolved.
std::vector<std::string> components(const std::filesystem::path& path);

// True when `path` is `base` or lies below it, compared component by
// component: "/home/u/VeziRA2" is not under "/home/u/VeziRA".
bool is_at_or_under(const std::filesystem::path& path, const std::filesystem::path& base);

// The last name of the path, or nothing for "/", "." and a path ending in "..".
std::optional<std::string> last_component(const std::filesystem::path& path);

// Unix time in whole seconds as decimal digits; "0" before 1970.
std::string unix_seconds_text(std::chrono::system_clock::time_point when);

}  // namespace olvy_os::files
