#pragma once

// Turns a typed handler into a table row: the row reads each argument with
// the handler's parameter type, in the order of the keys given, runs the
// handler where the mode says and writes its result as JSON.

#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "log/log.hpp"
#include "command/app.hpp"
#include "command/args.hpp"
#include "command/row.hpp"
#include "command/not_yet.hpp"
#include "runtime/asio.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::command::detail {

template <typename T>
struct is_awaitable : std::false_type {};
template <typename T, typename E>
struct is_awaitable<asio::awaitable<T, E>> : std::true_type {};

template <typename F>
struct handler_traits;

template <typename R, typename... Args>
struct handler_traits<R (*)(const CommandContext&, Args...)> {
  using result = R;
  using arguments = std::tuple<std::decay_t<Args>...>;
  static constexpr std::size_t arity = sizeof...(Args);
  static constexpr bool coroutine = is_awaitable<R>::value;
};

// A generic value as ordered JSON; its keys stay in ascending order.
nlohmann::ordered_json ordered_copy(const nlohmann::json& value);

// Typed values go through their to_json(nlohmann::ordered_json&, const T&).
template <typename T>
nlohmann::ordered_json value_to_json(const T& value) {
  if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
    return value;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return ordered_copy(value);
  } else if constexpr (args::is_optional<T>::value) {
    return value ? value_to_json(*value) : nlohmann::ordered_json(nullptr);
  } else {
    return nlohmann::ordered_json(value);
  }
}

template <typename T>
CommandResult to_command_result(Result<T>&& result) {
  if (!result) return std::unexpected(std::move(result.error()));
  if constexpr (std::is_void_v<T>) {
    return nlohmann::ordered_json(nullptr);
  } else {
    return value_to_json(*result);
  }
}

inline std::string unexpected_failure(std::string_view name) {
  return fmt::format("The command {} failed unexpectedly; try again.", name);
}

template <typename Tuple, std::size_t... I>
Result<Tuple> read_arguments(const Command& command, const nlohmann::json& arguments,
                             std::index_sequence<I...>) {
  std::tuple<std::optional<std::tuple_element_t<I, Tuple>>...> slots;
  std::string error;
  // && stops at the first failure, so later keys are not read.
  bool ok = ([&] {
    auto value = args::read<std::tuple_element_t<I, Tuple>>(arguments, command.name, command.keys[I]);
    if (!value) {
      error = std::move(value.error());
      return false;
    }
    std::get<I>(slots).emplace(std::move(*value));
    return true;
  }() && ...);
  if (!ok) return std::unexpected(std::move(error));
  return Tuple{std::move(*std::get<I>(slots))...};
}

template <auto Handler>
Result<typename handler_traits<decltype(Handler)>::arguments> read_for(const Command& command,
                                                                       const nlohmann::json& arguments) {
  using Tuple = typename handler_traits<decltype(Handler)>::arguments;
  return read_arguments<Tuple>(command, arguments,
                               std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

// Runs a plain handler and turns any escaping exception into a sentence.
template <auto Handler, typename Tuple>
CommandResult call_plain(const CommandContext& context, Tuple&& arguments) {
  try {
    return to_command_result(std::apply(
        [&](auto&&... a) { return Handler(context, std::forward<decltype(a)>(a)...); },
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

// Starts `body` as a task on the runtime; a task that throws answers with the
// command's failure sentence (the answer wrapper ignores a second answer).
void spawn_on_runtime(const CommandContext& context, asio::awaitable<void> body, Answer answer);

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
    auto task = std::apply(
        [&](auto&&... a) { return Handler(context, std::forward<decltype(a)>(a)...); },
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

template <auto Handler>
void run_async(const Command& command, CommandContext context, const nlohmann::json& arguments,
               Answer answer) {
  auto body = async_body<Handler>(command, context, arguments, answer);
  spawn_on_runtime(context, std::move(body), std::move(answer));
}

template <auto Gate, auto Handler>
void run_gated(const Command& command, CommandContext context, const nlohmann::json& arguments,
               Answer answer) {
  auto body = gated_body<Gate, Handler>(command, context, arguments, answer);
  spawn_on_runtime(context, std::move(body), std::move(answer));
}

// Answers `result` from a task on the runtime, as an async command would.
void answer_on_runtime(const CommandContext& context, CommandResult result, Answer answer);

// A row whose subsystem is not built yet: reads the arguments with these
// types and answers "`<name>` is not available yet." where its mode says.
template <typename... Args>
void run_not_built(const Command& command, CommandContext context,
                   const nlohmann::json& arguments, Answer answer) {
  using Tuple = std::tuple<Args...>;
  auto read = read_arguments<Tuple>(command, arguments, std::index_sequence_for<Args...>{});
  CommandResult result = read ? to_command_result(not_yet<>(context))
                              : CommandResult(std::unexpected(std::move(read.error())));
  if (command.mode == Mode::sync) return answer(std::move(result));
  answer_on_runtime(context, std::move(result), std::move(answer));
}

}  // namespace olvy_os::command::detail

namespace olvy_os::command {

// What a row's gate checks before its body runs: nothing, or the sentence
// that refuses the call.
using Gate = std::expected<void, std::string> (*)(const App& app);

// The mode of a row whose gate runs on the runtime's thread and whose body
// then runs on the blocking pool: `gate_then_blocking<&some_gate>`.
template <Gate G>
struct GateThenBlocking {};
template <Gate G>
inline constexpr GateThenBlocking<G> gate_then_blocking{};

// One table row: `command<&handler>("name", Mode::sync, "key1", "key2")`.
template <auto Handler, typename... Keys>
constexpr Command command(std::string_view name, Mode mode, Keys... keys) {
  using Traits = detail::handler_traits<decltype(Handler)>;
  static_assert(Traits::arity == sizeof...(Keys), "one key per handler argument");
  static_assert(sizeof...(Keys) <= Command::max_arguments);
  Command row{name, mode, {std::string_view(keys)...}, sizeof...(Keys), nullptr};
  if (mode == Mode::sync) {
    if constexpr (!Traits::coroutine) row.run = &detail::run_sync<Handler>;
  } else if (mode != Mode::gate_then_blocking) {
    row.run = &detail::run_async<Handler>;
  }
  return row;
}

// A row whose gate runs on the runtime's thread and whose plain handler then
// runs on the blocking pool:
//   `command<&handler>("name", gate_then_blocking<&gate>, "key1")`.
template <auto Handler, Gate G, typename... Keys>
constexpr Command command(std::string_view name, GateThenBlocking<G>, Keys... keys) {
  using Traits = detail::handler_traits<decltype(Handler)>;
  static_assert(Traits::arity == sizeof...(Keys), "one key per handler argument");
  static_assert(sizeof...(Keys) <= Command::max_arguments);
  static_assert(!Traits::coroutine, "the body of a gated row is a plain function");
  return Command{name, Mode::gate_then_blocking, {std::string_view(keys)...}, sizeof...(Keys),
                 &detail::run_gated<G, Handler>};
}

// A row for a command whose subsystem is not built yet: its arguments are
// read with these types, then it answers "`<name>` is not available yet."
template <typename... Args, typename... Keys>
constexpr Command not_built(std::string_view name, Mode mode, Keys... keys) {
  static_assert(sizeof...(Args) == sizeof...(Keys), "one key per argument type");
  static_assert(sizeof...(Keys) <= Command::max_arguments);
  return Command{name, mode, {std::string_view(keys)...}, sizeof...(Keys),
                 &detail::run_not_built<Args...>, false};
}

}  // namespace olvy_os::command
