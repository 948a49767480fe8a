/*
 * Copies generic JSON into ordered JSON and runs command bodies as tasks on the runtime's io
 * context. A result that is already known takes the same path as a real coroutine:
 * answer_on_runtime wraps it in a small task and gives that to spawn_on_runtime, whose completion
 * handler answers if the task throws.
 */
#include "command/builder.hpp"

#include <exception>

#include "command/app.hpp"
#include "log/log.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::command::detail {

nlohmann::ordered_json ordered_copy(const nlohmann::json& value) {
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // The source iterates its keys in ascending order and the ordered object keeps insertion
    // order, so the copy comes out sorted at each level.
    for (const auto& [key, item] : value.items()) out[key] = ordered_copy(item);
    return out;
  }
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : value) out.push_back(ordered_copy(item));
    return out;
  }
  // Scalars (and binary values) keep their exact type.
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return nullptr;
    case nlohmann::json::value_t::boolean:
      return value.get<bool>();
    case nlohmann::json::value_t::string:
      return value.get_ref<const std::string&>();
    case nlohmann::json::value_t::number_integer:
      return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned:
      return value.get<std::uint64_t>();
    case nlohmann::json::value_t::number_float:
      return value.get<double>();
    case nlohmann::json::value_t::binary:
      return nlohmann::ordered_json::binary(value.get_binary());
    default:
      return nullptr;
  }
}

void spawn_on_runtime(const CommandContext& context, asio::awaitable<void> body, Answer answer) {
  std::string name(context.name);
  asio::co_spawn(context.app.runtime().io(), std::move(body),
                 [answer = std::move(answer), name](std::exception_ptr failure) {
                   // A null pointer means the body ended without throwing, so no answer is sent
                   // from here.
                   if (!failure) return;
                   // The answer wrapper ignores this when the task already answered.
                   try {
                     std::rethrow_exception(failure);
                   } catch (const std::exception& e) {
                     log::error("olvy_os::main",
                                fmt::format("command {} threw: {}", name, e.what()));
                   } catch (...) {
                   }
                   // Also reached for exceptions not derived from std::exception, which are not
                   // logged; the caller gets the general sentence, without the exception's text.
                   answer(std::unexpected(unexpected_failure(name)));
                 });
}

namespace {

// Takes its parameters by value so they live in the coroutine frame; the task may run after the
// caller has returned.
asio::awaitable<void> answer_task(CommandResult result, Answer answer) {
  answer(std::move(result));
  co_return;
}

}  // namespace

void answer_on_runtime(const CommandContext& context, CommandResult result, Answer answer) {
  // Copies the answer into the task before the next line moves it into the failure handler; both
  // need one.
  auto body = answer_task(std::move(result), answer);
  spawn_on_runtime(context, std::move(body), std::move(answer));
}

}  // namespace olvy_os::command::detail
