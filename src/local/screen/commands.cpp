/*
 * Connects the screen commands to the functions that do the work. The three reading commands wrap
 * their body in a guard and await it on the blocking pool, since reading other applications can
 * take long and may wait on a card. The permission commands call straight through on the calling
 * thread. Refusals come back as error values of the result.
 */
#include "local/screen/commands.hpp"

#include <fmt/format.h>

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/ax/live.hpp"
#include "local/screen/settings.hpp"
#include "log/log.hpp"
#include "platform/services.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::local::screen::commands {
namespace {

constexpr std::string_view log_target = "olvy_os::local::screen";
constexpr std::string_view read_failed = "Accessibility read failed";

}  // namespace

asio::awaitable<command::Result<command::JsonText>> local_describe_screen(
    const command::CommandContext& ctx, command::opt<std::string> app,
    command::opt<std::uint64_t> max_elements, command::opt<std::string> monitor) {
  // An awaitable's body starts only when it is awaited, so the context must still be alive then.
  // The pooled work holds the host by reference and copies of the arguments, so the host must
  // outlive that work.
  const command::App& host = ctx.app;
  // The answer's text is written on the pool too: for a large tree it costs
  // about what the walk does.
  auto work = [&host, app, max_elements, monitor]() -> command::Result<command::JsonText> {
    return command::guarded(read_failed, [&]() -> command::Result<command::JsonText> {
      auto view = describe_screen_blocking(host, app, max_elements, monitor);
      if (!view) {
        log::warn(log_target, fmt::format("[machine] screen describe failed: {}", view.error()));
        return std::unexpected(std::move(view.error()));
      }
      command::JsonText answer;
      // Writes the text directly into the answer, with no JSON tree built in between.
      append_json(answer.text, *view);
      return answer;
    });
  };
  co_return co_await ctx.app.runtime().run_blocking(std::move(work));
}

asio::awaitable<command::Result<std::vector<FoundElement>>> local_find_on_screen(
    const command::CommandContext& ctx, std::string query, command::opt<std::string> app,
    command::opt<std::string> monitor) {
  const command::App& host = ctx.app;
  // The query is already this coroutine's own copy, so it can be moved into the closure.
  auto work = [&host, query = std::move(query), app,
               monitor]() -> command::Result<std::vector<FoundElement>> {
    return command::guarded(read_failed,
                            [&] { return find_on_screen_blocking(host, query, app, monitor); });
  };
  co_return co_await ctx.app.runtime().run_blocking(std::move(work));
}

asio::awaitable<command::Result<std::vector<AppSummary>>> local_list_apps(
    const command::CommandContext& ctx) {
  const command::App& host = ctx.app;
  auto work = [&host]() -> command::Result<std::vector<AppSummary>> {
    return command::guarded(read_failed, [&] { return list_apps_blocking(host); });
  };
  co_return co_await ctx.app.runtime().run_blocking(std::move(work));
}

command::Result<bool> local_accessibility_status(const command::CommandContext& ctx) {
  return ctx.app.machine().permissions.accessibility_trusted();
}

command::Result<bool> local_accessibility_request(const command::CommandContext& ctx) {
  const bool trusted = ax::live::ax_request_trust_live(ctx.app.machine().permissions);
  log::info("olvy_os::local::screen",
            fmt::format("[machine] Accessibility requested — trusted={}", trusted));
  return trusted;
}

command::Result<void> local_open_accessibility_settings(const command::CommandContext& ctx) {
  // The qualifier is needed: without it the name would find this very function, which takes a
  // context, and not the one in the enclosing namespace that takes the host.
  return screen::local_open_accessibility_settings(ctx.app);
}

}  // namespace olvy_os::local::screen::commands
