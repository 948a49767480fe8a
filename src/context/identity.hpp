#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace olvy_os::context {

// Names the keychain service and the log folder.
inline constexpr std::string_view app_identifier = "com.vezira.app";

inline constexpr std::string_view product_name = "Olvy OS";

inline constexpr std::string_view package_name = "olvy-os";

inline constexpr std::string_view version_text = "2.0.12";

inline constexpr std::string_view main_window_label = "main";

// The windows of the app's own pages: "main" and every "detached-*" panel.
// Only they get the bridge, and only their pages may call the commands.
constexpr bool is_app_window(std::string_view label) {
  return label == main_window_label || label.starts_with("detached-");
}

// A semantic version: major.minor.patch with optional pre-release and build
// texts (without their "-" and "+").
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string_view pre_release;
  std::string_view build;

  friend constexpr bool operator==(const SemVer&, const SemVer&) = default;
};

namespace detail {

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_identifier_text(std::string_view text) {
  if (text.empty()) return false;
  bool fresh = true;  // at the start of a dot-separated identifier
  for (char c : text) {
    if (c == '.') {
      if (fresh) return false;
      fresh = true;
      continue;
    }
    bool ok = is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
    fresh = false;
  }
  return !fresh;
}

// Reads one numeric part without a leading zero and stops at `end` or at the
// end of the text.
constexpr std::optional<std::uint64_t> read_number(std::string_view& text, char end) {
  std::size_t i = 0;
  std::uint64_t value = 0;
  while (i < text.size() && text[i] != end) {
    if (!is_digit(text[i])) return std::nullopt;
    if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    ++i;
  }
  if (i == 0 || (i > 1 && text[0] == '0')) return std::nullopt;
  text.remove_prefix(i);
  return value;
}

}  // namespace detail

// The version's parts, or nothing when the text is not a semantic version.
constexpr std::optional<SemVer> parse_semver(std::string_view text) {
  std::string_view core = text;
  SemVer out;
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    out.build = core.substr(plus + 1);
    core = core.substr(0, plus);
    if (!detail::is_identifier_text(out.build)) return std::nullopt;
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    out.pre_release = core.substr(dash + 1);
    core = core.substr(0, dash);
    if (!detail::is_identifier_text(out.pre_release)) return std::nullopt;
  }
  auto major = detail::read_number(core, '.');
  if (!major || core.empty()) return std::nullopt;
  core.remove_prefix(1);
  auto minor = detail::read_number(core, '.');
  if (!minor || core.empty()) return std::nullopt;
  core.remove_prefix(1);
  auto patch = detail::read_number(core, '.');
  if (!patch || !core.empty()) return std::nullopt;
  out.major = *major;
  out.minor = *minor;
  out.patch = *patch;
  return out;
}

// A version that does not parse stops the build here rather than at start-up.
static_assert(parse_semver(version_text).has_value(), "version_text is not a semantic version");
inline constexpr SemVer version = *parse_semver(version_text);

}  // namespace olvy_os::context
