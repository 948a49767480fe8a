#pragma once

#include <string>
#include <string_view>

// Where the app's own pages come from. The shell serves the embedded interface
// through the custom URI scheme below, so every page of ours has the origin
// `app_origin`; the development build loads pages from the local page server.
namespace olvy_os::context {

inline constexpr std::string_view app_scheme = "olvy";
inline constexpr std::string_view app_host = "localhost";
inline constexpr std::string_view app_origin = "olvy://localhost";

inline constexpr std::string_view dev_server_origin = "http://localhost:5173";
inline constexpr std::string_view dev_server_url = "http://localhost:5173/";

// The address of an interface page: "index.html" -> "olvy://localhost/index.html".
std::string app_url(std::string_view page);

// True for the app's own origin, and for the development page server when the
// build loads its pages from there. Origins compare exactly as serialised by
// the web view (lower-case scheme and host, no path, no trailing "/").
bool is_local_origin(std::string_view origin, bool dev_server_enabled);

}  // namespace olvy_os::context
