#pragma once

#include <exception>
#include <string_view>

#include <fmt/format.h>

namespace olvy_os::command {

// Runs a command's blocking body so that it always answers: an escaping
// exception becomes "{what}: {description}". `body` returns a Result<T>.
template <typename F>
auto guarded(std::string_view what, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("{}: {}", what, e.what()));
  } catch (...) {
    return std::unexpected(fmt::format("{}: unknown failure", what));
  }
}

}  // namespace olvy_os::command
