#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The updater's HTTP client: one GET with a time limit and a size limit, to
// the addresses updates may come from.
namespace olvy_os::updater::http {

// https, or plain http to 127.0.0.1 (a server on this machine); no user name
// or password in the address.
bool allowed_address(std::string_view url);

struct Limits {
  std::chrono::seconds total;
  std::size_t max_bytes;
};

// The body of a 2xx answer, or one sentence. Blocks the calling thread (the
// blocking pool) for at most `limits.total`, and gives up soon after
// `*cancelled` becomes true. Redirects are followed to https addresses only.
std::expected<std::vector<std::uint8_t>, std::string> get(
    std::string_view url, const std::vector<std::pair<std::string, std::string>>& headers,
    Limits limits, const std::atomic<bool>* cancelled = nullptr);

}  // namespace olvy_os::updater::http
