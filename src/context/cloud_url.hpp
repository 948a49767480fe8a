#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

// Where the vendor's cloud answers for this run. The address is a run-time
// setting so that several runs (tests, a stand-in on a free port) never share
// one; the page gets it before its first script and the content policy lets
// the page reach it.
namespace olvy_os::context {

// The build's own cloud origin: the vendor's cloud app API over https unless
// the build was configured with another (OLVY_DEFAULT_CLOUD_URL).
std::string default_cloud_url();

// The cloud origin given as `text` ("http://127.0.0.1:41234",
// "https://app.example.com/"), scheme and host in lower case and without the
// trailing "/". Only http and https with a host and an optional port; a path,
// query, fragment or credentials are refused with a sentence naming `source`.
std::expected<std::string, std::string> cloud_origin(std::string_view text,
                                                     std::string_view source);

// The run's cloud origin: "--cloud-url URL" (or "--cloud-url=URL") among
// `args`, else `environment` (the value of OLVY_CLOUD_URL; null or empty when
// unset), else default_cloud_url().
std::expected<std::string, std::string> run_cloud_url(std::span<const std::string> args,
                                                      const char* environment);

}  // namespace olvy_os::context
