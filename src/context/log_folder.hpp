#pragma once

#include <filesystem>

namespace olvy_os::context {

// The log folder named by the application identifier, under the per-user data
// folder ($XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path log_folder();

}  // namespace olvy_os::context
