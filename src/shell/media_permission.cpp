/*
 * Grants audio without video when origin and window label equal the app's constants exactly; a
 * request with neither flag set is refused.
 */
#include "shell/media_permission.hpp"

#include "context/identity.hpp"
#include "context/origin.hpp"

namespace olvy_os::shell::media_permission {

bool allows(const Request& request, std::string_view origin, std::string_view window_label) {
  return request.audio && !request.video && origin == context::app_origin &&
         window_label == context::main_window_label;
}

}  // namespace olvy_os::shell::media_permission
