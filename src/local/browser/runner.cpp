/*
 * Formats AppleScript for Safari, runs it in the osascript interpreter and turns the exit code and
 * output into a value or a readable sentence. js_in_tab, window_tab_count and window_alive hand
 * their script to the App overload of osascript, which passes the machine's process runner to the
 * overload that does the work. A script that exits with a failure goes through scripting_error,
 * which picks the sentence by searching the interpreter's error text. No state is kept between
 * calls, and each call asks for a new process.
 */
#include "local/browser/runner.hpp"

#include <charconv>

#include <fmt/format.h>

#include "command/app.hpp"
#include "files/path_text.hpp"
#include "log/log.hpp"
#include "platform/process_runner.hpp"
#include "platform/services.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::browser {
namespace {

constexpr std::string_view log_target = "olvy_os::local::browser";

// The text without Unicode white space at its end; leading white space stays.
std::string trim_end(std::string_view text) {
  // The trimmed view points into text, so the distance from the start of text to the end of the
  // view is the length to keep. For " ab " the view covers bytes 1 to 3, and the first three
  // bytes, " ab", are returned.
  auto trimmed = text::trim(text);
  // Blank text leaves here, before pointer arithmetic that needs a view still lying inside text.
  if (trimmed.empty()) return {};
  return std::string(
      text.substr(0, static_cast<std::size_t>(trimmed.data() + trimmed.size() - text.data())));
}

}  // namespace

std::string scripting_error(std::string_view detail) {
  if (detail.find("Allow JavaScript from Apple Events") != std::string_view::npos) {
    return "Safari needs one setting turned on: Safari ▸ Settings ▸ Developer ▸ \"Allow JavaScript "
           "from Apple Events\". Until then pages can be opened but not read or driven.";
  }
  if (detail.find("not allowed") != std::string_view::npos ||
      detail.find("-1743") != std::string_view::npos) {
    return "The user told macOS not to let Olvy OS control Safari, so pages cannot be driven. "
           "Respect that; if they change their mind it is under System Settings ▸ Privacy & "
           "Security ▸ Automation — the one switch macOS keeps to itself.";
  }
  // The number -1728 alone does not select this sentence: the text must also speak of a tab or
  // window. An error with -1728 about something else falls through to the general sentence below.
  if (detail.find("-1728") != std::string_view::npos &&
      (detail.find("get tab") != std::string_view::npos ||
       detail.find("get window") != std::string_view::npos ||
       detail.find("window id") != std::string_view::npos)) {
    return fmt::format(
        "That tab is gone — its Safari window was closed. List tabs and try again. ({})", detail);
  }
  return fmt::format("Safari scripting error: {}", detail);
}

std::expected<std::string, std::string> osascript(platform::ProcessRunner& runner,
                                                  std::string_view script,
                                                  const std::optional<std::string>& argument,
                                                  std::string_view program) {
  platform::ProcessRequest request;
  request.program = std::string(program);
  // The "--" ends the interpreter's options, so an argument that begins with a dash still reaches
  // the script as data.
  request.arguments = {"-e", std::string(script), "--"};
  if (argument) request.arguments.push_back(*argument);
  // No time limit: a script may wait on the user's Automation answer.
  request.time_limit = std::chrono::milliseconds{0};
  auto outcome = runner.run_process(request);
  if (!outcome) return std::unexpected(fmt::format("osascript failed to run: {}", outcome.error()));
  if (outcome->exit_code == 0) return trim_end(files::lossy_utf8(outcome->standard_output));
  // The trimmed view refers to a temporary string, so it is copied into detail within the same
  // statement.
  auto detail = std::string(text::trim(files::lossy_utf8(outcome->standard_error)));
  log::warn(log_target, fmt::format("[browser] Safari scripting failed: {}", detail));
  return std::unexpected(scripting_error(detail));
}

std::expected<std::string, std::string> osascript(const command::App& app, std::string_view script,
                                                  const std::optional<std::string>& argument) {
  return osascript(app.machine().processes, script, argument);
}

std::expected<std::string, std::string> js_in_tab(const command::App& app, std::int64_t window_id,
                                                  std::int64_t tab_index,
                                                  const std::string& page_script) {
  auto script = fmt::format(
      "on run argv\n tell application \"Safari\" to do JavaScript (item 1 of argv) in tab {} of "
      "window id {}\nend run",
      tab_index, window_id);
  return osascript(app, script, page_script);
}

std::expected<std::int64_t, std::string> window_tab_count(const command::App& app,
                                                          std::int64_t window_id) {
  auto counted = osascript(
      app, fmt::format("tell application \"Safari\" to return count of tabs of window id {}",
                       window_id));
  if (!counted) return std::unexpected(counted.error());
  auto text = text::trim(*counted);
  std::int64_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The whole answer has to be a number. "3" gives 3, while "3 x" stops before the end and an
  // empty answer sets the error, so both are reported instead of returning a partial count.
  if (error != std::errc{} || end != text.data() + text.size())
    return std::unexpected(fmt::format("Safari scripting error: a tab count of \"{}\"", text));
  return count;
}

bool window_alive(const command::App& app, std::int64_t window_id) {
  return osascript(
             app, fmt::format("tell application \"Safari\" to return count of tabs of window id {}",
                              window_id))
      .has_value();
}

}  // namespace olvy_os::local::browser
