// The runners of the command table's local/ rows, compiled apart from the
// table so that no one file compiles every handler's runner. One line per
// row of main/command_table.cpp that names a handler here; a missing line
// fails to link.

#include "command/runner.hpp"
#include "local/act/commands.hpp"
#include "local/act/driving.hpp"
#include "local/app_icon/commands.hpp"
#include "local/browser/commands.hpp"
#include "local/browser_chromium/commands.hpp"
#include "local/connect/commands.hpp"
#include "local/consent/commands.hpp"
#include "local/host/commands.hpp"
#include "local/input/commands.hpp"
#include "local/jit/commands.hpp"
#include "local/pointer/commands.hpp"
#include "local/screen/commands.hpp"
#include "local/vision/commands.hpp"
#include "local/watch/commands.hpp"
#include "local/youtube_captions/commands.hpp"

namespace olvy_os {

// Ties each handler to a runner through one of two macros. The plain form takes only the handler's
// address. The gated form takes a second address as well, and every gated line here passes the
// same check, local::act::act_rails_check, so a change to that function reaches all of them at
// once. The form is chosen handler by handler, not by folder: local::act and local::browser each
// have lines of both kinds. When a row is added or moved, pick the form deliberately, because a
// gated handler put under the plain macro no longer names the check on its line.
OLVY_GATED_COMMAND_RUNNER(&local::pointer::commands::local_scroll_at, &local::act::act_rails_check)
OLVY_GATED_COMMAND_RUNNER(&local::pointer::commands::local_click_at, &local::act::act_rails_check)
OLVY_COMMAND_RUNNER(&local::jit::commands::local_ensure_folder)
OLVY_COMMAND_RUNNER(&local::jit::commands::local_grant_request_respond)
OLVY_COMMAND_RUNNER(&local::consent::commands::local_revoke_app)
OLVY_COMMAND_RUNNER(&local::consent::commands::local_grant_app)
OLVY_COMMAND_RUNNER(&local::consent::commands::local_list_app_grants)
OLVY_GATED_COMMAND_RUNNER(&local::input::commands::local_press_keys, &local::act::act_rails_check)
OLVY_GATED_COMMAND_RUNNER(&local::input::commands::local_type_text, &local::act::act_rails_check)
OLVY_COMMAND_RUNNER(&local::act::commands::local_driving_resume)
OLVY_COMMAND_RUNNER(&local::act::commands::local_panic_stop)
OLVY_GATED_COMMAND_RUNNER(&local::act::commands::local_click_element, &local::act::act_rails_check)
OLVY_COMMAND_RUNNER(&local::act::commands::local_open_app)
OLVY_GATED_COMMAND_RUNNER(&local::act::commands::local_open_path, &local::act::act_rails_check)
OLVY_GATED_COMMAND_RUNNER(&local::act::commands::local_write_file, &local::act::act_rails_check)
OLVY_COMMAND_RUNNER(&local::connect::commands::browser_default)
OLVY_COMMAND_RUNNER(&local::connect::commands::local_connect_app)
OLVY_COMMAND_RUNNER(&local::app_icon::commands::local_app_icon)
OLVY_COMMAND_RUNNER(&local::screen::commands::local_accessibility_status)
OLVY_COMMAND_RUNNER(&local::screen::commands::local_accessibility_request)
OLVY_COMMAND_RUNNER(&local::screen::commands::local_open_accessibility_settings)
OLVY_COMMAND_RUNNER(&local::screen::commands::local_describe_screen)
OLVY_COMMAND_RUNNER(&local::screen::commands::local_find_on_screen)
OLVY_COMMAND_RUNNER(&local::screen::commands::local_list_apps)
OLVY_COMMAND_RUNNER(&local::vision::commands::local_capture_screen)
OLVY_COMMAND_RUNNER(&local::watch::commands::local_watch_notes)
OLVY_COMMAND_RUNNER(&local::watch::commands::local_watch_latest)
OLVY_COMMAND_RUNNER(&local::watch::commands::local_watch_status)
OLVY_COMMAND_RUNNER(&local::watch::commands::local_watch_stop)
OLVY_COMMAND_RUNNER(&local::watch::commands::local_watch_start)
OLVY_COMMAND_RUNNER(&local::vision::commands::local_screen_recording_status)
OLVY_COMMAND_RUNNER(&local::vision::commands::local_screen_recording_request)
OLVY_COMMAND_RUNNER(&local::vision::commands::local_open_screen_recording_settings)
OLVY_COMMAND_RUNNER(&local::host::commands::host_platform)
OLVY_COMMAND_RUNNER(&local::host::commands::local_platform_capabilities)
OLVY_COMMAND_RUNNER(&local::host::commands::local_calendar_request)
OLVY_COMMAND_RUNNER(&local::host::commands::local_calendar_status)
OLVY_COMMAND_RUNNER(&local::host::commands::local_microphone_request)
OLVY_COMMAND_RUNNER(&local::host::commands::local_microphone_status)
OLVY_COMMAND_RUNNER(&local::host::commands::local_open_calendar_settings)
OLVY_COMMAND_RUNNER(&local::host::commands::local_open_microphone_settings)
OLVY_COMMAND_RUNNER(&local::youtube_captions::commands::local_youtube_captions)
OLVY_GATED_COMMAND_RUNNER(&local::browser::commands::browser_open_page,
                          &local::act::act_rails_check)
OLVY_GATED_COMMAND_RUNNER(&local::browser::commands::browser_navigate, &local::act::act_rails_check)
OLVY_GATED_COMMAND_RUNNER(&local::browser::commands::browser_wait_for_load,
                          &local::act::act_rails_check)
OLVY_GATED_COMMAND_RUNNER(&local::browser::commands::browser_go_back, &local::act::act_rails_check)
OLVY_GATED_COMMAND_RUNNER(&local::browser::commands::browser_show_tab, &local::act::act_rails_check)
OLVY_GATED_COMMAND_RUNNER(&local::browser::commands::browser_close_tab,
                          &local::act::act_rails_check)
OLVY_GATED_COMMAND_RUNNER(&local::browser::commands::browser_current_page,
                          &local::act::act_rails_check)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_list_tabs)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_media_playing)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_set_viewport)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_handle_dialog)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_read_console)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_press_keys)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_hover)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_evaluate)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_find_element)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_scroll)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_select)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_fill)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_click)
OLVY_COMMAND_RUNNER(&local::browser::commands::browser_read_page)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_status)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_pairing_code)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_current_page)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_set_viewport)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_handle_dialog)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_read_console)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_go_back)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_press_keys)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_hover)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_evaluate)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_find_element)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_close_tab)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_list_tabs)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_show_tab)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_scroll)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_select)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_fill)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_click)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_wait_for_load)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_read_page)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_navigate)
OLVY_COMMAND_RUNNER(&local::browser_chromium::commands::chromium_open_page)

}  // namespace olvy_os
