#pragma once

// Turns a typed handler into a table row: the row reads each argument with
// the handler's parameter type, in the order of the keys given, runs the
// handler where the mode says and writes its result as JSON.

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "command/args.hpp"
#include "command/not_yet.hpp"
#include "command/row.hpp"
#include "runtime/asio.hpp"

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
  } else if constexpr (std::is_same_v<T, JsonText>) {
    return shell::carry(std::move(*result));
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
    auto value =
        args::read<std::tuple_element_t<I, Tuple>>(arguments, command.name, command.keys[I]);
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

template <typename Tuple>
std::expected<void, std::string> check_arguments(const Command& command,
                                                 const nlohmann::json& arguments) {
  auto read = read_arguments<Tuple>(command, arguments,
                                    std::make_index_sequence<std::tuple_size_v<Tuple>>{});
  if (!read) return std::unexpected(std::move(read.error()));
  return {};
}

// Starts `body` as a task on the runtime; a task that throws answers with the
// command's failure sentence (the answer wrapper ignores a second answer).
void spawn_on_runtime(const CommandContext& context, asio::awaitable<void> body, Answer answer);

// Reads the arguments, runs `Handler` where the row's mode says (after `Gate`,
// for a gated row) and answers once. Declared here and defined in
// command/runner.hpp, so that a table of rows does not compile every handler's
// runner: the command table's runners are compiled per subsystem
// (main/runners/*.cpp), a test's rows by the test.
template <auto Handler, auto Gate>
void run(const Command& command, CommandContext context, const nlohmann::json& arguments,
         Answer answer);

// Answers `result` from a task on the runtime, as an async command would.
void answer_on_runtime(const CommandContext& context, CommandResult result, Answer answer);

// A row whose subsystem is not built yet: reads the arguments with these
// types and answers "`<name>` is not available yet." where its mode says.
template <typename... Args>
void run_not_built(const Command& command, CommandContext context, const nlohmann::json& arguments,
                   Answer answer) {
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
  row.check = &detail::check_arguments<typename Traits::arguments>;
  // A coroutine cannot answer before the dispatch returns; a gated row names its gate.
  const bool runs = mode == Mode::sync ? !Traits::coroutine : mode != Mode::gate_then_blocking;
  if (runs) row.run = &detail::run<Handler, nullptr>;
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
  return Command{name,
                 Mode::gate_then_blocking,
                 {std::string_view(keys)...},
                 sizeof...(Keys),
                 &detail::run<Handler, G>,
                 true,
                 &detail::check_arguments<typename Traits::arguments>};
}

// A row for a command whose subsystem is not built yet: its arguments are
// read with these types, then it answers "`<name>` is not available yet."
template <typename... Args, typename... Keys>
constexpr Command not_built(std::string_view name, Mode mode, Keys... keys) {
  static_assert(sizeof...(Args) == sizeof...(Keys), "one key per argument type");
  static_assert(sizeof...(Keys) <= Command::max_arguments);
  return Command{name,
                 mode,
                 {std::string_view(keys)...},
                 sizeof...(Keys),
                 &detail::run_not_built<Args...>,
                 false,
                 &detail::check_arguments<std::tuple<Args...>>};
}

}  // namespace olvy_os::command
