#pragma once

#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command/context.hpp"
#include "shell/shell.hpp"

// The open chooser a page asks for files with. The files chosen become
// readable through the gated reads for the rest of the run (PickedFiles); their
// folders do not.
namespace olvy_os::workspace {

// The filters of a call, each {name, extensions}: a non-empty caption, and
// extensions of letters, digits, "-", "_" or "+" only, so a filter never
// becomes a wider pattern than the page named.
std::expected<std::vector<shell::FileFilter>, std::string> read_file_filters(
    const std::vector<command::JsonObject>& filters);

// Shows the open chooser on the main thread and waits for the user: call only
// off the main thread.
shell::PickFilesResult pick_open_files(const command::App& app, shell::OpenFilesRequest request);

}  // namespace olvy_os::workspace

namespace olvy_os::workspace::commands {

// "plugin:dialog|open" {multiple?, filters?, title?}: the chosen path, the list
// of chosen paths when `multiple`, or null when the user cancelled.
command::Result<nlohmann::ordered_json> dialog_open(
    const command::CommandContext& ctx, command::opt<bool> multiple,
    command::opt<std::vector<command::JsonObject>> filters, command::opt<std::string> title);

}  // namespace olvy_os::workspace::commands
