/*
 * Lets the page look for an update and install one, by passing its requests to the shared Updater
 * state. A check first filters the headers the page supplies, then adds the running program's
 * version from the application context. An installation names its release by `rid`, and a restart
 * is queued only after it succeeds.
 */
#include "updater/commands.hpp"

#include <algorithm>

#include "command/app.hpp"
#include "context/app_context.hpp"
#include "shell/shell.hpp"

namespace olvy_os::updater::commands {
namespace {

constexpr std::size_t max_headers = 8;
constexpr std::size_t max_header_value = 256;

bool is_check_header_name(std::string_view name) {
  constexpr std::string_view prefix = "x-olvy-";
  // Something must follow the prefix: "X-Olvy-" alone is refused and "X-Olvy-A" is accepted. The
  // size test also keeps name[i] in range in the loop below.
  if (name.size() <= prefix.size() || name.size() > 64) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// Printable ASCII only: nothing a page sends can end the header line.
bool is_plain_value(std::string_view value) {
  // Bytes above 0x7e fail whether char is signed or not: they are either negative or too large.
  return value.size() <= max_header_value &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// No headers given means an empty list, but a single bad entry refuses the whole set instead of
// being dropped.
command::Result<Headers> read_headers(const command::opt<command::JsonObject>& given) {
  Headers headers;
  if (!given) return headers;
  const std::string refused =
      "The update check may send only X-Olvy-... headers with short one-line values.";
  if (given->value.size() > max_headers) return std::unexpected(refused);
  for (const auto& [name, value] : given->value.items()) {
    // The string test must come first, because get_ref throws when the value has another type.
    if (!value.is_string() || !is_check_header_name(name) ||
        !is_plain_value(value.get_ref<const std::string&>())) {
      return std::unexpected(refused);
    }
    headers.emplace_back(name, value.get<std::string>());
  }
  return headers;
}

}  // namespace

command::Result<std::optional<Offer>> check(const command::CommandContext& ctx,
                                            command::opt<command::JsonObject> headers) {
  auto read = read_headers(headers);
  if (!read) return std::unexpected(read.error());
  const auto& identity = ctx.app.context().identity;
  return ctx.app.state<Updater>().check(*read, identity.version_text, identity.version);
}

command::Result<void> download_and_install(const command::CommandContext& ctx, std::int64_t rid) {
  auto installed = ctx.app.state<Updater>().download_and_install(rid);
  if (!installed) return std::unexpected(installed.error());
  // The restart runs on the main thread; it may end the event loop before
  // the page hears this answer, which is why the host logs the installation.
  shell::Shell& shell = ctx.app.shell();
  // The task may run after this call has returned, so it captures the shell itself and not `ctx`.
  shell.post([&shell] { shell.restart(); });
  return {};
}

}  // namespace olvy_os::updater::commands
