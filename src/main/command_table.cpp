/*
 * Holds the program's own commands as one constant array and finds a row by its name. Each row
 * binds a handler, given as a template argument, to the name the page sends, the way it runs and
 * the keys of its arguments. The dispatcher asks find_command for the row, checks the caller, and
 * then runs the handler through the row's own run function. Both public functions hand out views
 * into the same array, which lives as long as the program, so callers neither own nor free what
 * they get. The lookup index is derived from the array, so the two cannot drift apart.
 */
#include "main/command_table.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "claude_bridge/commands.hpp"
#include "command/builder.hpp"
#include "diagnostics/commands.hpp"
#include "keychain/commands.hpp"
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
#include "local_fs/commands.hpp"
#include "workspace/commands.hpp"
#include "workspace/dialog_commands.hpp"

namespace olvy_os::main {
namespace {

using command::Command;
using command::command;
using command::JsonObject;
using command::Mode;
using command::not_built;
using command::opt;

// Where each row runs (see command::Mode).
constexpr Mode sync = Mode::sync;
// An async row is answered when its task ends, which may be long after dispatch_command has
// returned, so answers can reach the page in a different order from its calls. The mode is chosen
// row by row and not by name prefix: chromium_pairing_code is async while chromium_status beside
// it is sync. Check the row itself before relying on where a handler runs.
constexpr Mode async = Mode::async;
// For handlers that can hold their thread for a while, such as detect_claude_code. A sync row is
// answered while dispatch_command is still on the main thread, so turning a slow blocking row into
// a sync one would stall the event loop, and with it every answer waiting to be posted there,
// until the handler returned.
constexpr Mode blocking = Mode::blocking;
// Has the same value as blocking, so nothing at run time can tell the two apart; the second name
// only informs whoever reads the table. Swapping one for the other in a row changes no behaviour.
// Changing a waits row such as pick_folder_path or local_grant_app to sync does: the main thread
// would then be held for as long as the user takes to decide.
constexpr Mode waits = Mode::blocking;  // blocking, and it may wait for the user
// Stands in the mode column but is not a Mode: it is an instance of a template that carries
// act_rails_check as a compile-time argument, hence the auto. A row that uses it has the check put
// in front of its handler, and the handler then runs as a blocking one. The gate belongs to the
// row, so a new command gets it only by naming it here. For example, browser_navigate names it,
// while browser_click is a waits row and has no gate in this table. Replacing it with plain
// blocking would still compile and would drop the check.
constexpr auto driving_gate_on_runtime_then_blocking =
    command::gate_then_blocking<&local::act::act_rails_check>;

// Every command of the program: name as the page sends it, where it runs, and
// its argument keys in reading order. `not_built` rows are the commands whose
// subsystems are not built yet: they read their arguments and answer
// "`<name>` is not available yet."
// clang-format off
const Command commands[] = {
    command<&local_fs::commands::open_file>("open_file", sync, "path"),
    command<&local::youtube_captions::commands::local_youtube_captions>("local_youtube_captions", async, "videoId"),
    command<&local::watch::commands::local_watch_notes>("local_watch_notes", sync),
    command<&local::watch::commands::local_watch_latest>("local_watch_latest", sync),
    command<&local::watch::commands::local_watch_status>("local_watch_status", sync),
    command<&local::watch::commands::local_watch_stop>("local_watch_stop", sync),
    command<&local::watch::commands::local_watch_start>("local_watch_start", async, "intervalMs", "monitor", "actor"),
    command<&local::vision::commands::local_capture_screen>("local_capture_screen", async, "monitor"),
    command<&local::vision::commands::local_screen_recording_status>("local_screen_recording_status", sync),
    command<&local::vision::commands::local_screen_recording_request>("local_screen_recording_request", sync),
    command<&local::vision::commands::local_open_screen_recording_settings>("local_open_screen_recording_settings", blocking),
    command<&local::host::commands::local_open_calendar_settings>("local_open_calendar_settings", blocking),
    command<&local::host::commands::local_calendar_request>("local_calendar_request", sync),
    command<&local::host::commands::local_calendar_status>("local_calendar_status", sync),
    command<&local::host::commands::local_microphone_request>("local_microphone_request", sync),
    command<&local::host::commands::local_open_microphone_settings>("local_open_microphone_settings", blocking),
    command<&local::host::commands::local_microphone_status>("local_microphone_status", sync),
    command<&local::pointer::commands::local_scroll_at>("local_scroll_at", driving_gate_on_runtime_then_blocking, "monitor", "nx", "ny", "dy", "dx", "actor"),
    command<&local::pointer::commands::local_click_at>("local_click_at", driving_gate_on_runtime_then_blocking, "monitor", "nx", "ny", "double", "actor"),
    command<&local::act::commands::local_write_file>("local_write_file", driving_gate_on_runtime_then_blocking, "path", "content", "actor"),
    command<&local::jit::commands::local_ensure_folder>("local_ensure_folder", waits, "path", "action"),
    command<&local::jit::commands::local_grant_request_respond>("local_grant_request_respond", blocking, "nonce", "allow"),
    command<&local::consent::commands::local_revoke_app>("local_revoke_app", sync, "bundleId"),
    command<&local::consent::commands::local_grant_app>("local_grant_app", waits, "app"),
    command<&local::consent::commands::local_list_app_grants>("local_list_app_grants", sync),
    command<&local::input::commands::local_press_keys>("local_press_keys", driving_gate_on_runtime_then_blocking, "app", "chord", "actor"),
    command<&local::input::commands::local_type_text>("local_type_text", driving_gate_on_runtime_then_blocking, "app", "text", "actor"),
    command<&local::connect::commands::local_connect_app>("local_connect_app", async, "app", "action", "actor"),
    command<&local::connect::commands::browser_default>("browser_default", sync),
    command<&local::browser_chromium::commands::chromium_current_page>("chromium_current_page", async),
    command<&local::browser_chromium::commands::chromium_set_viewport>("chromium_set_viewport", async, "handle", "width", "height"),
    command<&local::browser_chromium::commands::chromium_handle_dialog>("chromium_handle_dialog", async, "handle", "action", "promptText"),
    command<&local::browser_chromium::commands::chromium_read_console>("chromium_read_console", async, "handle"),
    command<&local::browser_chromium::commands::chromium_go_back>("chromium_go_back", async, "handle"),
    command<&local::browser_chromium::commands::chromium_press_keys>("chromium_press_keys", async, "handle", "keys"),
    command<&local::browser_chromium::commands::chromium_hover>("chromium_hover", async, "handle", "elementRef", "selector", "text"),
    command<&local::browser_chromium::commands::chromium_evaluate>("chromium_evaluate", async, "handle", "script"),
    command<&local::browser_chromium::commands::chromium_find_element>("chromium_find_element", async, "handle", "query"),
    command<&local::browser_chromium::commands::chromium_close_tab>("chromium_close_tab", async, "handle"),
    command<&local::browser_chromium::commands::chromium_list_tabs>("chromium_list_tabs", async, "owner"),
    command<&local::browser_chromium::commands::chromium_show_tab>("chromium_show_tab", async, "handle", "owner"),
    command<&local::browser_chromium::commands::chromium_scroll>("chromium_scroll", async, "handle", "dy"),
    command<&local::browser_chromium::commands::chromium_select>("chromium_select", async, "handle", "elementRef", "selector", "value"),
    command<&local::browser_chromium::commands::chromium_fill>("chromium_fill", async, "handle", "fields"),
    command<&local::browser_chromium::commands::chromium_click>("chromium_click", async, "handle", "elementRef", "selector", "text", "native"),
    command<&local::browser_chromium::commands::chromium_wait_for_load>("chromium_wait_for_load", async, "handle"),
    command<&local::browser_chromium::commands::chromium_read_page>("chromium_read_page", async, "handle"),
    command<&local::browser_chromium::commands::chromium_navigate>("chromium_navigate", async, "handle", "url"),
    command<&local::browser_chromium::commands::chromium_open_page>("chromium_open_page", async, "url", "background", "owner"),
    command<&local::browser_chromium::commands::chromium_status>("chromium_status", sync),
    command<&local::browser_chromium::commands::chromium_pairing_code>("chromium_pairing_code", async),
    command<&local::browser::commands::browser_set_viewport>("browser_set_viewport", waits, "handle", "width", "height"),
    command<&local::browser::commands::browser_handle_dialog>("browser_handle_dialog", waits, "handle", "action", "promptText"),
    command<&local::browser::commands::browser_read_console>("browser_read_console", waits, "handle"),
    command<&local::browser::commands::browser_go_back>("browser_go_back", driving_gate_on_runtime_then_blocking, "handle"),
    command<&local::browser::commands::browser_press_keys>("browser_press_keys", waits, "handle", "keys"),
    command<&local::browser::commands::browser_hover>("browser_hover", waits, "handle", "elementRef", "selector", "text"),
    command<&local::browser::commands::browser_evaluate>("browser_evaluate", waits, "handle", "script"),
    command<&local::browser::commands::browser_find_element>("browser_find_element", waits, "handle", "query"),
    command<&local::browser::commands::browser_current_page>("browser_current_page", driving_gate_on_runtime_then_blocking),
    command<&local::browser::commands::browser_close_tab>("browser_close_tab", driving_gate_on_runtime_then_blocking, "handle"),
    command<&local::browser::commands::browser_media_playing>("browser_media_playing", blocking),
    command<&local::browser::commands::browser_list_tabs>("browser_list_tabs", blocking, "owner"),
    command<&local::browser::commands::browser_show_tab>("browser_show_tab", driving_gate_on_runtime_then_blocking, "handle", "owner"),
    command<&local::browser::commands::browser_scroll>("browser_scroll", waits, "handle", "dy"),
    command<&local::browser::commands::browser_select>("browser_select", waits, "handle", "elementRef", "selector", "value"),
    command<&local::browser::commands::browser_fill>("browser_fill", waits, "handle", "fields", "actor"),
    command<&local::browser::commands::browser_click>("browser_click", waits, "handle", "elementRef", "selector", "text", "native", "actor"),
    command<&local::browser::commands::browser_wait_for_load>("browser_wait_for_load", driving_gate_on_runtime_then_blocking, "handle"),
    command<&local::browser::commands::browser_read_page>("browser_read_page", waits, "handle"),
    command<&local::browser::commands::browser_navigate>("browser_navigate", driving_gate_on_runtime_then_blocking, "handle", "url"),
    command<&local::browser::commands::browser_open_page>("browser_open_page", driving_gate_on_runtime_then_blocking, "url", "background", "owner"),
    command<&local::act::commands::local_driving_resume>("local_driving_resume", sync),
    command<&local::act::commands::local_panic_stop>("local_panic_stop", sync),
    command<&local::act::commands::local_click_element>("local_click_element", driving_gate_on_runtime_then_blocking, "app", "locator", "actor"),
    command<&local::act::commands::local_open_path>("local_open_path", driving_gate_on_runtime_then_blocking, "path", "actor"),
    command<&local::app_icon::commands::local_app_icon>("local_app_icon", async, "app"),
    command<&local::act::commands::local_open_app>("local_open_app", sync, "app", "actor"),
    command<&local::screen::commands::local_find_on_screen>("local_find_on_screen", async, "query", "app", "monitor"),
    command<&local::screen::commands::local_describe_screen>("local_describe_screen", async, "app", "maxElements", "monitor"),
    command<&local::screen::commands::local_list_apps>("local_list_apps", async),
    command<&local::screen::commands::local_accessibility_status>("local_accessibility_status", sync),
    command<&local::screen::commands::local_accessibility_request>("local_accessibility_request", sync),
    command<&local::screen::commands::local_open_accessibility_settings>("local_open_accessibility_settings", blocking),
    command<&local::host::commands::local_platform_capabilities>("local_platform_capabilities", sync),
    command<&local::host::commands::host_platform>("host_platform", sync),
    command<&local_fs::commands::local_read_dir>("local_read_dir", sync, "path"),
    command<&local_fs::commands::local_read_file_base64>("local_read_file_base64", sync, "path"),
    command<&local_fs::commands::local_read_text_file>("local_read_text_file", sync, "path"),
    command<&diagnostics::commands::log_from_webview>("log_from_webview", sync, "level", "scope", "message"),
    command<&diagnostics::commands::read_log_tail>("read_log_tail", sync, "maxBytes"),
    command<&diagnostics::commands::reveal_log_file>("reveal_log_file", sync),
    command<&diagnostics::commands::diagnostics_log_path>("diagnostics_log_path", sync),
    command<&workspace::commands::get_ke_disk_state>("get_ke_disk_state", sync),
    command<&workspace::commands::read_ke_from_disk>("read_ke_from_disk", sync, "absPath"),
    command<&workspace::commands::sync_all_skills_to_disk>("sync_all_skills_to_disk", sync, "skillsJson"),
    command<&workspace::commands::delete_skill_from_disk>("delete_skill_from_disk", sync, "slug"),
    command<&workspace::commands::sync_skill_to_disk>("sync_skill_to_disk", sync, "skillJson"),
    command<&workspace::commands::export_bytes_to_path>("export_bytes_to_path", sync, "bytes", "targetPath", "token"),
    command<&workspace::commands::pick_folder_path>("pick_folder_path", waits),
    command<&workspace::commands::pick_save_path>("pick_save_path", waits, "defaultName"),
    command<&workspace::commands::ensure_folder_at_path>("ensure_folder_at_path", sync, "path", "token"),
    command<&workspace::commands::export_to_path>("export_to_path", sync, "content", "filename", "targetPath", "token"),
    command<&workspace::commands::sync_all_kes_to_disk>("sync_all_kes_to_disk", sync, "entriesJson"),
    command<&workspace::commands::open_workspace_folder>("open_workspace_folder", sync, "subfolder"),
    command<&workspace::commands::delete_ke_folder>("delete_ke_folder", sync, "folderPath"),
    command<&workspace::commands::rename_ke_folder>("rename_ke_folder", sync, "oldPath", "newPath"),
    command<&workspace::commands::ensure_ke_folder>("ensure_ke_folder", sync, "folderPath"),
    command<&workspace::commands::move_ke_on_disk>("move_ke_on_disk", sync, "fromPath", "toPath"),
    command<&workspace::commands::set_watcher_paused>("set_watcher_paused", sync, "paused"),
    command<&workspace::commands::get_ke_id_by_path>("get_ke_id_by_path", sync, "absPath"),
    command<&workspace::commands::delete_ke_by_id>("delete_ke_by_id", sync, "keId"),
    command<&workspace::commands::delete_ke_from_disk>("delete_ke_from_disk", sync, "relPath"),
    command<&workspace::commands::cleanup_ke_duplicates>("cleanup_ke_duplicates", sync, "keId", "keepPath"),
    command<&workspace::commands::write_ke_to_disk>("write_ke_to_disk", sync, "title", "content", "folderPath", "frontmatterJson"),
    command<&workspace::commands::is_path_accessible>("is_path_accessible", sync, "path"),
    command<&workspace::commands::grant_folder_access>("grant_folder_access", sync, "path", "label"),
    command<&workspace::commands::revoke_folder_access>("revoke_folder_access", sync, "path"),
    command<&workspace::commands::get_workspace_info>("get_workspace_info", sync),
    command<&workspace::commands::init_workspace>("init_workspace", sync),
    command<&claude_bridge::commands::run_prompt>("run_prompt", async, "connection", "systemPrompt", "userContent", "messageId", "helperId", "turnContext", "turnContextVolatile", "apiBaseUrl", "jwtToken", "conversationId", "ephemeral"),
    command<&claude_bridge::commands::compact_session>("compact_session", async, "helperId", "summary", "apiBaseUrl", "jwtToken", "conversationId"),
    command<&claude_bridge::commands::kill_session>("kill_session", async, "helperId"),
    command<&claude_bridge::commands::get_warm_sessions>("get_warm_sessions", sync),
    command<&claude_bridge::commands::get_billing_mode>("get_billing_mode", blocking),
    command<&claude_bridge::commands::test_claude_connection>("test_claude_connection", blocking, "binaryPath"),
    command<&claude_bridge::commands::get_claude_auth>("get_claude_auth", blocking),
    command<&claude_bridge::commands::detect_claude_code>("detect_claude_code", blocking),
    command<&keychain::commands::keychain_delete>("keychain_delete", sync, "key"),
    command<&keychain::commands::keychain_set>("keychain_set", sync, "key", "value"),
    command<&keychain::commands::keychain_get>("keychain_get", sync, "key"),
};
// clang-format on

}  // namespace

// The span covers the array itself, not a copy, so a pointer from find_command points at an
// element of this span. For example, find_command("open_file") equals the address of element 0,
// and keychain_get is the last element. Row order matters only to code that walks the span; lookup
// by name does not depend on it.
std::span<const Command> command_table() {
  // The array converts to a span with its length taken from the type, so adding or removing a row
  // needs no count to be updated.
  return commands;
}

// Rejects by length first, then looks the name up in a hash index. The limits are written by hand
// from the table: open_file has 9 bytes and local_open_screen_recording_settings has 36. They must
// be widened together with the table. A row with an 8-byte or 37-byte name would still show up in
// command_table, yet this function would return null for it and the page would be told that the
// command is not found. An empty name also ends at this test.
const Command* find_command(std::string_view name) {
  // Every name is 9 to 36 bytes; anything else is unknown without a comparison.
  if (name.size() < 9 || name.size() > 36) return nullptr;
  // Built on the first call that passes the length test and kept for the rest of the process. The
  // language runs the initialiser of a local static once, even when several threads arrive
  // together; the others wait for it. Afterwards the map is const, so concurrent lookups only read
  // it and need no lock.
  static const auto index = [] {
    // The keys are views of the names held by the rows, which is sound because the rows outlive
    // the map. Keying by view also lets the caller's name be looked up without building a
    // std::string for each call. That view has to stay valid only until the function returns,
    // since it is not stored.
    std::unordered_map<std::string_view, const Command*> by_name;
    // The loop variable must stay a reference. With a copy, the stored address would be that of a
    // local that is gone after each pass, and every lookup would return a dangling pointer.
    // emplace keeps the entry already present, so if two rows shared a name the earlier one would
    // win and the later one could not be reached by name, with no error raised.
    for (const auto& c : commands) by_name.emplace(c.name, &c);
    // The map is built inside the lambda so that index itself can be const; filling it in the
    // function body would need a mutable static and a separate guard against two threads filling
    // it at once.
    return by_name;
  }();
  // The whole name is compared, including letter case. "Open_File" has 9 bytes and so passes the
  // length test, but finds nothing here.
  auto it = index.find(name);
  // Null is an ordinary result, not an error: dispatch_command turns it into false and leaves the
  // call unanswered, so that handle_page_call can still report the unknown name.
  return it == index.end() ? nullptr : it->second;
}

}  // namespace olvy_os::main
