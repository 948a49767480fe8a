#pragma once

#include <algorithm>
#include <array>
#include <string_view>

// The events the host raises to its windows, in one list. A page may send
// events of its own to another window, but never one of these: a window that
// could raise "olvy-grant-request" could show a consent card the host never
// asked for, and "browser-extension-status" could claim a pairing that is not
// there. The shell's own "shell:..." events are refused by their prefix.
namespace olvy_os::command::host_events {

inline constexpr std::string_view grant_request = "olvy-grant-request";
inline constexpr std::string_view driving = "olvy-driving";
inline constexpr std::string_view watching = "olvy-watching";
inline constexpr std::string_view browser_extension_status = "browser-extension-status";
inline constexpr std::string_view browser_extension_pairing = "browser-extension-pairing";
inline constexpr std::string_view ke_file_changed = "ke_file_changed";
inline constexpr std::string_view skill_file_changed = "skill_file_changed";
inline constexpr std::string_view sub_token = "byo_sub_token";
inline constexpr std::string_view sub_tool_use = "byo_sub_tool_use";
inline constexpr std::string_view sub_content_done = "byo_sub_content_done";
inline constexpr std::string_view auth_error = "byo_auth_error";
inline constexpr std::string_view menu_navigate = "menu-navigate";
inline constexpr std::string_view menu_zoom = "menu-zoom";

inline constexpr std::array all = {
    grant_request,
    driving,
    watching,
    browser_extension_status,
    browser_extension_pairing,
    ke_file_changed,
    skill_file_changed,
    sub_token,
    sub_tool_use,
    sub_content_done,
    auth_error,
    menu_navigate,
    menu_zoom,
};

inline constexpr std::string_view shell_prefix = "shell:";

// True for a name only the host or its shell may raise.
constexpr bool is_reserved(std::string_view event) {
  return event.starts_with(shell_prefix) || std::ranges::find(all, event) != all.end();
}

}  // namespace olvy_os::command::host_events
