/*
 * Builds page addresses under the app's origin and tells local origins from foreign ones.
 */
#include "context/origin.hpp"

#include <fmt/format.h>

namespace olvy_os::context {

// Leading slashes are dropped, so "/index.html" and "index.html" give the same address.
std::string app_url(std::string_view page) {
  while (page.starts_with('/')) page.remove_prefix(1);
  return fmt::format("{}/{}", app_origin, page);
}

bool is_local_origin(std::string_view origin, bool dev_server_enabled) {
  if (origin == app_origin) return true;
  return dev_server_enabled && origin == dev_server_origin;
}

}  // namespace olvy_os::context
