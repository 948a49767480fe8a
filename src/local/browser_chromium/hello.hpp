#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "local/browser_chromium/relay.hpp"

// What a connection to the relay says before it is linked: the origin of its
// upgrade request and its first message. Pure functions; any thread.
namespace olvy_os::local::browser_chromium {

// Only the extension's own pages may connect: any web page can reach a
// loopback port and would otherwise try codes.
bool from_extension(std::string_view origin);

struct Hello {
  std::string code;
  BrowserKind browser = BrowserKind::chrome;
};

// The first message as a hello: a JSON object whose "op" is "hello" and whose
// "code" is text; its "browser" is read by parse_browser_kind. Nothing for
// any other message.
std::optional<Hello> read_hello(std::string_view text);

}  // namespace olvy_os::local::browser_chromium
