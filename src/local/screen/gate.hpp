#pragma once

#include <optional>
#include <string>

// The screen gate: applications that may never be looked at or driven,
// whatever the user grants. Every reading and acting path applies it to its
// target before anything else is asked.
namespace olvy_os::local::screen {

// Nothing when the application may be read and driven; otherwise the refusal
// sentence: an application without a bundle id cannot be identified, and a
// block-listed one is off limits. `name` names it in the sentence ("That app"
// when absent or blank). Any thread.
std::optional<std::string> gate_app(const std::optional<std::string>& bundle_id,
                                    const std::optional<std::string>& name);

}  // namespace olvy_os::local::screen
