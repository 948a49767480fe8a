/*
 * Settles which cloud origin a run uses and brings a given address into one normal form.
 * run_cloud_url picks the source, and cloud_origin checks and normalizes the text it finds there.
 * A bad address ends in an error and does not fall through to the next source.
 */
#include "context/cloud_url.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <fmt/format.h>

#include "context/deployment.hpp"

namespace olvy_os::context {
namespace {

constexpr std::string_view flag = "--cloud-url";

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool host_char(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.';
}

// from_chars stops at the first character that is no digit, hence the test of end: "80a" parses as
// 80 but is refused. "70000" parses in full and fails the range test.
bool valid_port(std::string_view digits) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return !digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
         value >= 1 && value <= 65535;
}

}  // namespace

std::string default_cloud_url() {
  return std::string(deployment::default_cloud_url);
}

std::expected<std::string, std::string> cloud_origin(std::string_view text,
                                                     std::string_view source) {
  auto refuse = [&](std::string_view why) {
    return std::unexpected(fmt::format(
        "The cloud address given by {} {}; give an origin such as https://app.example.com or "
        "http://127.0.0.1:8420.",
        source, why));
  };
  // Without "://" find gives npos and substr takes the whole text, so the separator is tested for
  // again below.
  const std::string scheme = lower(text.substr(0, text.find("://")));
  if (text.find("://") == std::string_view::npos || (scheme != "http" && scheme != "https")) {
    return refuse("is not an http or https address");
  }
  // Lowering keeps the length, so the scheme's size plus 3 for "://" is also the right offset in
  // the original text: 7 for http, 8 for https.
  std::string_view rest = text.substr(scheme.size() + 3);
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.find_first_of("/?#@") != std::string_view::npos) {
    return refuse("has more than a scheme, a host and a port");
  }
  std::string_view host = rest.substr(0, rest.find(':'));
  if (host.empty() || !std::ranges::all_of(host, host_char)) return refuse("names no usable host");
  // host is shorter than rest only when a colon follows it. "localhost:" therefore reaches
  // valid_port with no digits and is refused.
  if (host.size() < rest.size() && !valid_port(rest.substr(host.size() + 1))) {
    return refuse("has a port that is not a number from 1 to 65535");
  }
  return fmt::format("{}://{}", scheme, lower(rest));
}

std::expected<std::string, std::string> run_cloud_url(std::span<const std::string> args,
                                                      const char* environment) {
  // The first flag in either form wins, and later ones are not looked at.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == flag) {
      if (i + 1 == args.size()) {
        return std::unexpected(fmt::format("{} needs an address after it.", flag));
      }
      // The next argument is taken whatever it looks like; another option in that place is refused
      // by cloud_origin as no address.
      return cloud_origin(args[i + 1], flag);
    }
    if (args[i].starts_with(fmt::format("{}=", flag))) {
      return cloud_origin(std::string_view(args[i]).substr(flag.size() + 1), flag);
    }
  }
  if (environment != nullptr && *environment != '\0') {
    return cloud_origin(environment, "OLVY_CLOUD_URL");
  }
  return default_cloud_url();
}

}  // namespace olvy_os::context
