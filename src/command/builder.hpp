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

namespace olvy_os::main::detail {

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

template <auto Handler>
asio::awaitable<void> async_body(const Command& command, CommandContext context,
                                 nlohmann::json arguments, Answer answer) {
  using Traits = handler_traits<decltype(Handler)>;
  auto read = read_for<Handler>(command, arguments);
  if (!read) {
    answer(std::unexpected(std::move(read.error())));
    co_return;
  }
  // g++ 12 mishandles temporaries inside co_await expressions: every awaited
  // value is built as a named local first.
  if constexpr (Traits::coroutine) {
    auto task = std::apply(
        [&](auto&&... a) { return Handler(context, std::forward<decltype(a)>(a)...); },
        std::move(*read));
    auto result = co_await std::move(task);
    answer(to_command_result(std::move(result)));
  } else if (command.mode == Mode::waits_for_user) {
    auto work = [context, a = std::move(*read)]() mutable {
      return call_plain<Handler>(context, std::move(a));
    };
    auto task = context.app.runtime().run_blocking(std::move(work));
    CommandResult result = co_await std::move(task);
    answer(std::move(result));
  } else {
    answer(call_plain<Handler>(context, std::move(*read)));
  }
}

template <auto Handler>
void run_async(const Command& command, CommandContext context, const nlohmann::json& arguments,
               Answer answer) {
  auto& io = context.app.runtime().io();
  std::string name(command.name);
  asio::co_spawn(io, async_body<Handler>(command, std::move(context), arguments, answer),
                 [answer, name](std::exception_ptr failure) {
                   if (!failure) return;
                   // The answer wrapper ignores this when the task already answered.
                   try {
                     std::rethrow_exception(failure);
                   } catch (const std::exception& e) {
                     log::error("olvy_os::main", fmt::format("command {} threw: {}", name, e.what()));
                   } catch (...) {
                   }
                   answer(std::unexpected(unexpected_failure(name)));
                 });
}

}  // namespace olvy_os::main::detail

namespace olvy_os::main {

// One table row: `command<&handler>("name", Mode::sync, "key1", "key2")`.
template <auto Handler, typename... Keys>
constexpr Command command(std::string_view name, Mode mode, Keys... keys) {
  using Traits = detail::handler_traits<decltype(Handler)>;
  static_assert(Traits::arity == sizeof...(Keys), "one key per handler argument");
  static_assert(sizeof...(Keys) <= Command::max_arguments);
  Command row{name, mode, {std::string_view(keys)...}, sizeof...(Keys), nullptr};
  if (mode == Mode::sync) {
    if constexpr (!Traits::coroutine) row.run = &detail::run_sync<Handler>;
  } else {
    row.run = &detail::run_async<Handler>;
  }
  return row;
}

// A row for a command whose subsystem is not built yet: its arguments are
// read with these types, then it answers "`<name>` is not available yet."
template <typename... Args, typename... Keys>
constexpr Command not_built(std::string_view name, Mode mode, Keys... keys) {
  Command row = command<&not_yet<Args...>>(name, mode, keys...);
  row.built = false;
  return row;
}

}  // namespace olvy_os::main
