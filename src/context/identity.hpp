#pragma once

#include <string_view>

namespace olvy_os::context {

// Names the keychain service and the log folder.
inline constexpr std::string_view app_identifier = "com.vezira.app";

inline constexpr std::string_view product_name = "Olvy OS";

inline constexpr std::string_view main_window_label = "main";

// The origin of the interface's own pages, served from the embedded table.
inline constexpr std::string_view app_origin = "olvy://localhost";

}  // namespace olvy_os::context
