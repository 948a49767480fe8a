#include "main/command_table.hpp"

#include <unordered_map>
#include <cstdint>
#include <string>
#include <vector>

#include "main/command_builder.hpp"
#include "main/not_yet.hpp"

namespace olvy_os::main {
namespace {

constexpr Mode sync = Mode::sync;
constexpr Mode async = Mode::async;
constexpr Mode waits = Mode::waits_for_user;

// Every command of the program: name as the page sends it, where it runs, and
// its argument keys in reading order. Rows still on `not_yet` are the commands
// whose subsystems are not built: they read their arguments and answer
// "`<name>` is not available yet."
const Command commands[] = {
    command<&not_yet<std::string>>("open_file", sync, "path"),
    command<&not_yet<std::string>>("local_youtube_captions", async, "videoId"),
    command<&not_yet<>>("local_watch_notes", sync),
    command<&not_yet<>>("local_watch_latest", sync),
    command<&not_yet<>>("local_watch_status", sync),
    command<&not_yet<>>("local_watch_stop", sync),
    command<&not_yet<opt<std::uint64_t>, opt<std::string>, opt<std::string>>>("local_watch_start", async, "intervalMs", "monitor", "actor"),
    command<&not_yet<opt<std::string>>>("local_capture_screen", async, "monitor"),
    command<&not_yet<>>("local_screen_recording_status", sync),
    command<&not_yet<>>("local_screen_recording_request", sync),
    command<&not_yet<>>("local_open_screen_recording_settings", sync),
    command<&not_yet<>>("local_open_calendar_settings", sync),
    command<&not_yet<>>("local_calendar_request", sync),
    command<&not_yet<>>("local_calendar_status", sync),
    command<&not_yet<>>("local_microphone_request", sync),
    command<&not_yet<>>("local_open_microphone_settings", sync),
    command<&not_yet<>>("local_microphone_status", sync),
    command<&not_yet<opt<std::string>, opt<double>, opt<double>, std::int64_t, opt<std::int64_t>, opt<std::string>>>("local_scroll_at", async, "monitor", "nx", "ny", "dy", "dx", "actor"),
    command<&not_yet<opt<std::string>, double, double, opt<bool>, opt<std::string>>>("local_click_at", async, "monitor", "nx", "ny", "double", "actor"),
    command<&not_yet<std::string, std::string, opt<std::string>>>("local_write_file", waits, "path", "content", "actor"),
    command<&not_yet<std::string, std::string>>("local_ensure_folder", async, "path", "action"),
    command<&not_yet<std::string, bool>>("local_grant_request_respond", async, "nonce", "allow"),
    command<&not_yet<std::string>>("local_revoke_app", sync, "bundleId"),
    command<&not_yet<std::string>>("local_grant_app", waits, "app"),
    command<&not_yet<>>("local_list_app_grants", sync),
    command<&not_yet<std::string, std::string, opt<std::string>>>("local_press_keys", async, "app", "chord", "actor"),
    command<&not_yet<std::string, std::string, opt<std::string>>>("local_type_text", async, "app", "text", "actor"),
    command<&not_yet<std::string, std::string>>("local_connect_app", async, "app", "action"),
    command<&not_yet<>>("browser_default", sync),
    command<&not_yet<>>("chromium_current_page", async),
    command<&not_yet<std::string, std::uint32_t, std::uint32_t>>("chromium_set_viewport", async, "handle", "width", "height"),
    command<&not_yet<std::string, std::string, opt<std::string>>>("chromium_handle_dialog", async, "handle", "action", "promptText"),
    command<&not_yet<std::string>>("chromium_read_console", async, "handle"),
    command<&not_yet<std::string>>("chromium_go_back", async, "handle"),
    command<&not_yet<std::string, std::vector<std::string>>>("chromium_press_keys", async, "handle", "keys"),
    command<&not_yet<std::string, opt<std::string>, opt<std::string>, opt<std::string>>>("chromium_hover", async, "handle", "elementRef", "selector", "text"),
    command<&not_yet<std::string, std::string>>("chromium_evaluate", async, "handle", "script"),
    command<&not_yet<std::string, std::string>>("chromium_find_element", async, "handle", "query"),
    command<&not_yet<std::string>>("chromium_close_tab", async, "handle"),
    command<&not_yet<opt<std::string>>>("chromium_list_tabs", async, "owner"),
    command<&not_yet<std::string, opt<std::string>>>("chromium_show_tab", async, "handle", "owner"),
    command<&not_yet<std::string, std::int64_t>>("chromium_scroll", async, "handle", "dy"),
    command<&not_yet<std::string, opt<std::string>, opt<std::string>, std::string>>("chromium_select", async, "handle", "elementRef", "selector", "value"),
    command<&not_yet<std::string, std::string>>("chromium_fill", async, "handle", "fields"),
    command<&not_yet<std::string, opt<std::string>, opt<std::string>, opt<std::string>, opt<bool>>>("chromium_click", async, "handle", "elementRef", "selector", "text", "native"),
    command<&not_yet<std::string>>("chromium_wait_for_load", async, "handle"),
    command<&not_yet<std::string>>("chromium_read_page", async, "handle"),
    command<&not_yet<std::string, std::string>>("chromium_navigate", async, "handle", "url"),
    command<&not_yet<std::string, bool, opt<std::string>>>("chromium_open_page", async, "url", "background", "owner"),
    command<&not_yet<>>("chromium_status", sync),
    command<&not_yet<>>("chromium_pairing_code", async),
    command<&not_yet<std::string, std::uint32_t, std::uint32_t>>("browser_set_viewport", waits, "handle", "width", "height"),
    command<&not_yet<std::string, std::string, opt<std::string>>>("browser_handle_dialog", waits, "handle", "action", "promptText"),
    command<&not_yet<std::string>>("browser_read_console", waits, "handle"),
    command<&not_yet<std::string>>("browser_go_back", waits, "handle"),
    command<&not_yet<std::string, std::vector<std::string>>>("browser_press_keys", waits, "handle", "keys"),
    command<&not_yet<std::string, opt<std::string>, opt<std::string>, opt<std::string>>>("browser_hover", waits, "handle", "elementRef", "selector", "text"),
    command<&not_yet<std::string, std::string>>("browser_evaluate", waits, "handle", "script"),
    command<&not_yet<std::string, std::string>>("browser_find_element", waits, "handle", "query"),
    command<&not_yet<>>("browser_current_page", sync),
    command<&not_yet<std::string>>("browser_close_tab", waits, "handle"),
    command<&not_yet<>>("browser_media_playing", sync),
    command<&not_yet<opt<std::string>>>("browser_list_tabs", sync, "owner"),
    command<&not_yet<std::string, opt<std::string>>>("browser_show_tab", waits, "handle", "owner"),
    command<&not_yet<std::string, std::int64_t>>("browser_scroll", waits, "handle", "dy"),
    command<&not_yet<std::string, opt<std::string>, opt<std::string>, std::string>>("browser_select", waits, "handle", "elementRef", "selector", "value"),
    command<&not_yet<std::string, std::string, opt<std::string>>>("browser_fill", waits, "handle", "fields", "actor"),
    command<&not_yet<std::string, opt<std::string>, opt<std::string>, opt<std::string>, opt<bool>, opt<std::string>>>("browser_click", waits, "handle", "elementRef", "selector", "text", "native", "actor"),
    command<&not_yet<std::string>>("browser_wait_for_load", waits, "handle"),
    command<&not_yet<std::string>>("browser_read_page", waits, "handle"),
    command<&not_yet<std::string, std::string>>("browser_navigate", waits, "handle", "url"),
    command<&not_yet<std::string, bool, opt<std::string>>>("browser_open_page", waits, "url", "background", "owner"),
    command<&not_yet<>>("local_driving_resume", sync),
    command<&not_yet<>>("local_panic_stop", sync),
    command<&not_yet<std::string, std::string, opt<std::string>>>("local_click_element", async, "app", "locator", "actor"),
    command<&not_yet<std::string, opt<std::string>>>("local_open_path", waits, "path", "actor"),
    command<&not_yet<std::string>>("local_app_icon", async, "app"),
    command<&not_yet<std::string, opt<std::string>>>("local_open_app", sync, "app", "actor"),
    command<&not_yet<std::string, opt<std::string>, opt<std::string>>>("local_find_on_screen", async, "query", "app", "monitor"),
    command<&not_yet<opt<std::string>, opt<std::uint64_t>, opt<std::string>>>("local_describe_screen", async, "app", "maxElements", "monitor"),
    command<&not_yet<>>("local_list_apps", async),
    command<&not_yet<>>("local_accessibility_status", sync),
    command<&not_yet<>>("local_accessibility_request", sync),
    command<&not_yet<>>("local_open_accessibility_settings", sync),
    command<&not_yet<>>("local_platform_capabilities", sync),
    command<&not_yet<>>("host_platform", sync),
    command<&not_yet<std::string>>("local_read_dir", sync, "path"),
    command<&not_yet<std::string>>("local_read_file_base64", sync, "path"),
    command<&not_yet<std::string>>("local_read_text_file", sync, "path"),
    command<&not_yet<std::string, std::string, std::string>>("log_from_webview", sync, "level", "scope", "message"),
    command<&not_yet<opt<std::uint64_t>>>("read_log_tail", sync, "maxBytes"),
    command<&not_yet<>>("reveal_log_file", sync),
    command<&not_yet<>>("diagnostics_log_path", sync),
    command<&not_yet<>>("get_ke_disk_state", sync),
    command<&not_yet<std::string>>("read_ke_from_disk", sync, "absPath"),
    command<&not_yet<std::string>>("sync_all_skills_to_disk", sync, "skillsJson"),
    command<&not_yet<std::string>>("delete_skill_from_disk", sync, "slug"),
    command<&not_yet<std::string>>("sync_skill_to_disk", sync, "skillJson"),
    command<&not_yet<std::vector<std::uint8_t>, std::string, std::string>>("export_bytes_to_path", sync, "bytes", "targetPath", "token"),
    command<&not_yet<>>("pick_folder_path", waits),
    command<&not_yet<std::string>>("pick_save_path", waits, "defaultName"),
    command<&not_yet<std::string, std::string>>("ensure_folder_at_path", sync, "path", "token"),
    command<&not_yet<std::string, std::string, std::string, std::string>>("export_to_path", sync, "content", "filename", "targetPath", "token"),
    command<&not_yet<std::string>>("sync_all_kes_to_disk", sync, "entriesJson"),
    command<&not_yet<std::string>>("open_workspace_folder", sync, "subfolder"),
    command<&not_yet<std::string>>("delete_ke_folder", sync, "folderPath"),
    command<&not_yet<std::string, std::string>>("rename_ke_folder", sync, "oldPath", "newPath"),
    command<&not_yet<std::string>>("ensure_ke_folder", sync, "folderPath"),
    command<&not_yet<std::string, std::string>>("move_ke_on_disk", sync, "fromPath", "toPath"),
    command<&not_yet<bool>>("set_watcher_paused", sync, "paused"),
    command<&not_yet<std::string>>("get_ke_id_by_path", sync, "absPath"),
    command<&not_yet<std::string>>("delete_ke_by_id", sync, "keId"),
    command<&not_yet<std::string>>("delete_ke_from_disk", sync, "relPath"),
    command<&not_yet<std::string, std::string>>("cleanup_ke_duplicates", sync, "keId", "keepPath"),
    command<&not_yet<std::string, std::string, std::string, std::string>>("write_ke_to_disk", sync, "title", "content", "folderPath", "frontmatterJson"),
    command<&not_yet<std::string>>("is_path_accessible", sync, "path"),
    command<&not_yet<std::string, std::string>>("grant_folder_access", sync, "path", "label"),
    command<&not_yet<std::string>>("revoke_folder_access", sync, "path"),
    command<&not_yet<>>("get_workspace_info", sync),
    command<&not_yet<>>("init_workspace", sync),
    command<&not_yet<opt<JsonObject>, std::string, std::string, std::string, opt<std::string>, opt<std::string>, opt<std::string>, opt<std::string>, opt<std::string>, opt<std::string>, opt<bool>>>("run_prompt", async, "connection", "systemPrompt", "userContent", "messageId", "helperId", "turnContext", "turnContextVolatile", "apiBaseUrl", "jwtToken", "conversationId", "ephemeral"),
    command<&not_yet<std::string, std::string, opt<std::string>, opt<std::string>, opt<std::string>>>("compact_session", async, "helperId", "summary", "apiBaseUrl", "jwtToken", "conversationId"),
    command<&not_yet<std::string>>("kill_session", async, "helperId"),
    command<&not_yet<>>("get_warm_sessions", sync),
    command<&not_yet<>>("get_billing_mode", sync),
    command<&not_yet<opt<std::string>>>("test_claude_connection", sync, "binaryPath"),
    command<&not_yet<>>("get_claude_auth", sync),
    command<&not_yet<>>("detect_claude_code", sync),
    command<&not_yet<std::string>>("keychain_delete", sync, "key"),
    command<&not_yet<std::string, std::string>>("keychain_set", sync, "key", "value"),
    command<&not_yet<std::string>>("keychain_get", sync, "key"),
};

}  // namespace

std::span<const Command> command_table() { return commands; }

const Command* find_command(std::string_view name) {
  // Every name is 9 to 36 bytes; anything else is unknown without a comparison.
  if (name.size() < 9 || name.size() > 36) return nullptr;
  static const auto index = [] {
    std::unordered_map<std::string_view, const Command*> by_name;
    for (const auto& c : commands) by_name.emplace(c.name, &c);
    return by_name;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace olvy_os::main
