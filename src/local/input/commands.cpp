#include "local/input/commands.hpp"

#include <exception>

#include <fmt/format.h>

#include "local/act/driving.hpp"
#include "local/input/keyboard.hpp"
#include "command/app.hpp"
#include "command/guarded.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::local::input {

using main::guarded;

asio::awaitable<main::Result<std::string>> local_type_text(const main::CommandContext& ctx,
                                                           std::string app, std::string text,
                                                           main::opt<std::string> actor) {
  const main::App& host = ctx.app;
  if (auto gate = act::act_rails_check(host); !gate)
    co_return std::unexpected(std::move(gate.error()));
  auto work = [&host, app = std::move(app), text = std::move(text), actor = std::move(actor)] {
    return guarded("Type failed", [&] { return type_text_blocking(host, app, text, actor); });
  };
  auto task = host.runtime().run_blocking(std::move(work));
  main::Result<std::string> result = co_await std::move(task);
  co_return result;
}

asio::awaitable<main::Result<std::string>> local_press_keys(const main::CommandContext& ctx,
                                                            std::string app, std::string chord,
                                                            main::opt<std::string> actor) {
  const main::App& host = ctx.app;
  if (auto gate = act::act_rails_check(host); !gate)
    co_return std::unexpected(std::move(gate.error()));
  auto work = [&host, app = std::move(app), chord = std::move(chord), actor = std::move(actor)] {
    return guarded("Key press failed",
                   [&] { return press_keys_blocking(host, app, chord, actor); });
  };
  auto task = host.runtime().run_blocking(std::move(work));
  main::Result<std::string> result = co_await std::move(task);
  co_return result;
}

}  // namespace olvy_os::local::input
