#pragma once

// The definitions of the row runners declared in command/builder.hpp: where
// each part of a command runs. Included by the files that compile runners.

#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "command/app.hpp"
#include "command/builder.hpp"
#include "log/log.hpp"
#include "runtime/asio.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::command::detail {

template <auto Handler>
Result<typename handler_traits<decltype(Handler)>::arguments> read_for(
    const Command& command, const nlohmann::json& arguments) {
  using Tuple = typename handler_traits<decltype(Handler)>::arguments;
  return read_arguments<Tuple>(command, arguments,
                               std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

// Runs a plain handler and turns any escaping exception into a sentence.
template <auto Handler, typename Tuple>
CommandResult call_plain(const CommandContext& context, Tuple&& arguments) {
  try {
    return to_command_result(
        std::apply([&](auto&&... a) { return Handler(context, std::forward<decltype(a)>(a)...); },
                   std::forward<Tuple>(arguments)));
  } catch (const std::exception& e) {
    log::error("olvy_os::main", fmt::format("command {} threw: {}", context.name, e.what()));
    return std::unexpected(unexpected_failure(context.name));
  }
}

template <auto Handler>
void run_sync(const Command& command, CommandContext context, const nlohmann::json& arguments,
              Answer answer) {
  auto read = read_for<Handler>(command, arguments);
  if (!read) return answer(std::unexpected(std::move(read.error())));
  answer(call_plain<Handler>(context, std::move(*read)));
}

// Runs the plain handler on the blocking pool and answers with its result.
template <auto Handler, typename Tuple>
asio::awaitable<void> body_on_blocking_pool(CommandContext context, Tuple arguments,
                                            Answer answer) {
  // g++ 12 mishandles temporaries inside co_await expressions: every awaited
  // value is built as a named local first.
  auto work = [context, a = std::move(arguments)]() mutable {
    return call_plain<Handler>(context, std::move(a));
  };
  auto task = context.app.runtime().run_blocking(std::move(work));
  CommandResult result = co_await std::move(task);
  answer(std::move(result));
}

template <auto Handler>
asio::awaitable<void> async_body(const Command& command, CommandContext context,
                                 nlohmann::json arguments, Answer answer) {
  using Traits = handler_traits<decltype(Handler)>;
  auto read = read_for<Handler>(command, arguments);
  if (!read) {
    answer(std::unexpected(std::move(read.error())));
    co_return;
  }
  if constexpr (Traits::coroutine) {
    auto task =
        std::apply([&](auto&&... a) { return Handler(context, std::forward<decltype(a)>(a)...); },
                   std::move(*read));
    auto result = co_await std::move(task);
    answer(to_command_result(std::move(result)));
  } else if (command.mode == Mode::blocking) {
    auto body = body_on_blocking_pool<Handler>(context, std::move(*read), answer);
    co_await std::move(body);
  } else {
    answer(call_plain<Handler>(context, std::move(*read)));
  }
}

// The gate on the runtime's thread; only when it passes, the body on the
// blocking pool.
template <auto Gate, auto Handler>
asio::awaitable<void> gated_body(const Command& command, CommandContext context,
                                 nlohmann::json arguments, Answer answer) {
  auto read = read_for<Handler>(command, arguments);
  if (!read) {
    answer(std::unexpected(std::move(read.error())));
    co_return;
  }
  if (auto passed = Gate(context.app); !passed) {
    answer(std::unexpected(std::move(passed.error())));
    co_return;
  }
  auto body = body_on_blocking_pool<Handler>(context, std::move(*read), answer);
  co_await std::move(body);
}

template <auto Handler, auto Gate>
void run(const Command& command, CommandContext context, const nlohmann::json& arguments,
         Answer answer) {
  using Traits = handler_traits<decltype(Handler)>;
  if constexpr (!std::is_same_v<decltype(Gate), std::nullptr_t>) {
    auto body = gated_body<Gate, Handler>(command, context, arguments, answer);
    spawn_on_runtime(context, std::move(body), std::move(answer));
  } else {
    if constexpr (!Traits::coroutine) {
      if (command.mode == Mode::sync) return run_sync<Handler>(command, context, arguments, answer);
    }
    auto body = async_body<Handler>(command, context, arguments, answer);
    spawn_on_runtime(context, std::move(body), std::move(answer));
  }
}

}  // namespace olvy_os::command::detail

// The runner of a table row, compiled in this file: one line per handler
// (OLVY_GATED_COMMAND_RUNNER for a row made with gate_then_blocking<&gate>).
#define OLVY_COMMAND_RUNNER(handler)                                                             \
  template void olvy_os::command::detail::run<handler, nullptr>(                                 \
      const olvy_os::command::Command&, olvy_os::command::CommandContext, const nlohmann::json&, \
      olvy_os::command::Answer);
#define OLVY_GATED_COMMAND_RUNNER(handler, gate)                                                 \
  template void olvy_os::command::detail::run<handler, gate>(                                    \
      const olvy_os::command::Command&, olvy_os::command::CommandContext, const nlohmann::json&, \
      olvy_os::command::Answer);
