/*
 * Gives each element action as a free function over an App and a tab handle, with text or an error
 * sentence as its result. An error means that the call was refused or that a script or press could
 * not be run. A value may still be the page's own report that an element was not found, so callers
 * should read it and not take it for success. Nothing is kept between calls apart from what the
 * page and the tab registry hold.
 */
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace olvy_os::command {
class App;
}

// The bodies of the Safari element commands. Each refuses bad arguments
// first (no gate, no rate slot), then passes the driving gate and the
// application gate (which may wait on a card), resolves the tab and runs one
// page script there. Blocking pool only.
namespace olvy_os::local::browser {

using OptText = std::optional<std::string>;

// At least one of ref, selector and text is needed. With native false, the page click is tried
// first and a native press follows if the page state stayed the same; with native true, the page
// click is skipped.
std::expected<std::string, std::string> click(const command::App& app, const std::string& handle,
                                              const OptText& ref, const OptText& selector,
                                              const OptText& text, bool native,
                                              const OptText& actor);
// Answers the rows as JSON text, each with its own outcome. Checkboxes and radio buttons that
// ignored the script are retried by native press.
std::expected<std::string, std::string> fill(const command::App& app, const std::string& handle,
                                             const std::string& fields, const OptText& actor);
std::expected<std::string, std::string> select(const command::App& app, const std::string& handle,
                                               const OptText& ref, const OptText& selector,
                                               const std::string& value);
std::expected<std::string, std::string> hover(const command::App& app, const std::string& handle,
                                              const OptText& ref, const OptText& selector,
                                              const OptText& text);
std::expected<std::string, std::string> scroll(const command::App& app, const std::string& handle,
                                               std::int64_t dy);
// Width and height are clamped to 320 to 3840 and 240 to 2400, and the window's top-left corner
// stays put.
std::expected<std::string, std::string> set_viewport(const command::App& app,
                                                     const std::string& handle, std::uint32_t width,
                                                     std::uint32_t height);
// prompt_text is handed to the page script along with the action; it may be absent.
std::expected<std::string, std::string> handle_dialog(const command::App& app,
                                                      const std::string& handle,
                                                      const std::string& action,
                                                      const OptText& prompt_text);
// An empty list is refused, as is a key that is not valid UTF-8.
std::expected<std::string, std::string> press_keys(const command::App& app,
                                                   const std::string& handle,
                                                   const std::vector<std::string>& keys);
std::expected<std::string, std::string> evaluate(const command::App& app, const std::string& handle,
                                                 const std::string& script);
std::expected<std::string, std::string> find_element(const command::App& app,
                                                     const std::string& handle,
                                                     const std::string& query);
std::expected<std::string, std::string> read_page(const command::App& app,
                                                  const std::string& handle);
std::expected<std::string, std::string> read_console(const command::App& app,
                                                     const std::string& handle);

}  // namespace olvy_os::local::browser
