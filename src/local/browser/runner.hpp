#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace olvy_os::command {
class App;
}
namespace olvy_os::platform {
class ProcessRunner;
}

// Safari is driven only through AppleScript run by the system's interpreter.
// Every function here blocks until the interpreter exits (there is no time
// limit), so it runs on the blocking pool, never on the main thread or the
// runtime's thread.
namespace olvy_os::local::browser {

inline constexpr std::string_view osascript_program = "/usr/bin/osascript";

// Runs `script` as `PROGRAM -e SCRIPT -- [ARGUMENT]`. A URL or page script is
// always passed as the argument (read by the script as `item 1 of argv`),
// never spliced into the script text. Answers standard output with trailing
// white space removed, or one sentence for the model and the user.
std::expected<std::string, std::string> osascript(platform::ProcessRunner& runner,
                                                  std::string_view script,
                                                  const std::optional<std::string>& argument,
                                                  std::string_view program = osascript_program);

// The same over the host's machine.
std::expected<std::string, std::string> osascript(
    const command::App& app, std::string_view script,
    const std::optional<std::string>& argument = std::nullopt);

// The sentence for a failed run whose standard error, trimmed, is `detail`.
std::string scripting_error(std::string_view detail);

// Runs a page script in tab `tab_index` (1-based) of Safari window `window_id`
// and answers the text it evaluates to.
std::expected<std::string, std::string> js_in_tab(const command::App& app, std::int64_t window_id,
                                                  std::int64_t tab_index,
                                                  const std::string& page_script);

// The window's tab count, or the runner's sentence.
std::expected<std::int64_t, std::string> window_tab_count(const command::App& app,
                                                          std::int64_t window_id);

// Whether Safari still has the window; any failure, an Automation refusal
// included, counts as gone.
bool window_alive(const command::App& app, std::int64_t window_id);

}  // namespace olvy_os::local::browser
