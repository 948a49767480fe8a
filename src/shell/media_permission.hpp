#pragma once

#include <string_view>

// Which pages may use capture devices. Voice needs the microphone in the main
// window; nothing in the app films, and no other page or window captures.
namespace olvy_os::shell::media_permission {

// What a page asked to capture.
struct Request {
  bool audio = false;
  bool video = false;
};

// True for a request for sound alone from a page of the app's own origin
// (`origin` as the web view serialises it) shown in the main window.
bool allows(const Request& request, std::string_view origin, std::string_view window_label);

}  // namespace olvy_os::shell::media_permission
