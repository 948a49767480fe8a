#pragma once

#include <expected>
#include <string>

namespace olvy_os::command {
class App;
}

namespace olvy_os::local::browser {

// Asks Safari for its name over Apple Events. The first such event is what
// makes macOS ask the user whether this app may automate Safari, so the
// connect flow runs it when the user connects Safari. Answers the runner's
// sentence unchanged on failure. Blocks while macOS asks: blocking pool only.
std::expected<void, std::string> ensure_automation(const command::App& app);

}  // namespace olvy_os::local::browser
