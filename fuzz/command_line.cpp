// One call from a page, as the bridge hands it over: the request reader, then
// every row of both command tables reading the arguments it carries, as each
// row's runner would before running anything.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "main/command_table.hpp"
#include "main/shell_command_table.hpp"
#include "shell/bridge.hpp"

namespace bridge = olvy_os::shell::bridge;

namespace {

void read_with_every_row(std::span<const olvy_os::command::Command> table,
                         const nlohmann::json& arguments) {
  for (const auto& row : table) {
    auto read = row.check(row, arguments);
    // A refusal is a sentence for the page: it must be written out whole.
    if (!read) (void)bridge::answer_message(1, std::unexpected(read.error()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto request = bridge::parse_request(text);
  if (!request) {
    (void)bridge::answer_message(request.error().id, std::unexpected(request.error().sentence));
    return 0;
  }
  if (!request->args.is_object()) std::abort();
  read_with_every_row(olvy_os::main::command_table(), request->args);
  read_with_every_row(olvy_os::main::shell_command_table(), request->args);
  return 0;
}
