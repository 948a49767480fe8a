#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace olvy_os::command {
class App;
}

namespace olvy_os::local::act {

// Presses the control `locator` names in the running application `app_text`
// (a name or bundle id) through its accessibility press action, after the
// Accessibility card, the screen gate and the application grant. Answers the
// sentence for the model. Blocks while a card waits: blocking pool only.
std::expected<std::string, std::string> click_element_blocking(
    const command::App& app, std::string_view app_text, std::string_view locator,
    const std::optional<std::string>& actor);

}  // namespace olvy_os::local::act
