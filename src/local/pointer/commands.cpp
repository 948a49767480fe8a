#include "local/pointer/commands.hpp"

#include <exception>

#include <fmt/format.h>

#include "local/act/driving.hpp"
#include "local/pointer/pointer.hpp"
#include "command/app.hpp"
#include "command/guarded.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::local::pointer {

using main::guarded;

asio::awaitable<main::Result<std::string>> local_click_at(const main::CommandContext& ctx,
                                                          main::opt<std::string> monitor, double nx,
                                                          double ny, main::opt<bool> double_click,
                                                          main::opt<std::string> actor) {
  const main::App& app = ctx.app;
  if (auto gate = act::act_rails_check(app); !gate)
    co_return std::unexpected(std::move(gate.error()));
  auto work = [&app, monitor = std::move(monitor), nx, ny, twice = double_click.value_or(false),
               actor = std::move(actor)] {
    return guarded("Click failed",
                   [&] { return click_at_blocking(app, monitor, nx, ny, twice, actor); });
  };
  auto task = app.runtime().run_blocking(std::move(work));
  main::Result<std::string> result = co_await std::move(task);
  co_return result;
}

asio::awaitable<main::Result<std::string>> local_scroll_at(const main::CommandContext& ctx,
                                                           main::opt<std::string> monitor,
                                                           main::opt<double> nx,
                                                           main::opt<double> ny, std::int64_t dy,
                                                           main::opt<std::int64_t> dx,
                                                           main::opt<std::string> actor) {
  const main::App& app = ctx.app;
  if (auto gate = act::act_rails_check(app); !gate)
    co_return std::unexpected(std::move(gate.error()));
  auto work = [&app, monitor = std::move(monitor), nx = nx.value_or(0.5), ny = ny.value_or(0.5), dy,
               dx = dx.value_or(0), actor = std::move(actor)] {
    return guarded("Scroll failed",
                   [&] { return scroll_at_blocking(app, monitor, nx, ny, dy, dx, actor); });
  };
  auto task = app.runtime().run_blocking(std::move(work));
  main::Result<std::string> result = co_await std::move(task);
  co_return result;
}

}  // namespace olvy_os::local::pointer
