#pragma once

#include <fmt/format.h>

#include "command/context.hpp"

namespace olvy_os::command {

// The answer of a command whose subsystem is not built yet. Its arguments are
// still read, so callers see the same argument errors as later.
template <typename... Args>
Result<void> not_yet(const CommandContext& context, Args...) {
  return std::unexpected(fmt::format("`{}` is not available yet.", context.name));
}

}  // namespace olvy_os::command
