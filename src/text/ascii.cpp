/*
 * Lower-cases, compares and trims text byte by byte with fixed ASCII rules, independent of the
 * locale.
 */
#include "text/ascii.hpp"

#include <algorithm>

namespace olvy_os::text {
namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), lower);
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim_ascii_space(std::string_view text) {
  constexpr std::string_view space = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(space);
  // The result is a view into the caller's text, so it is valid only as long as that text is.
  return text.substr(first, last - first + 1);
}

}  // namespace olvy_os::text
