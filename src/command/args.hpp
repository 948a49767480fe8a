#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "command/context.hpp"

// Typed readers for command arguments. Each reads one JSON value strictly and
// describes a mismatch the way the page sees it:
//   invalid type: string "abc", expected a number
namespace olvy_os::command::args {

// "null", "boolean `true`", "string \"abc\"", "integer `5`", "floating point `1.5`",
// "sequence", "map".
std::string describe(const nlohmann::json& value);

template <typename T>
struct Reader;

#define OLVY_ARG_READER(Type)                                                  \
  template <>                                                                  \
  struct Reader<Type> {                                                        \
    static std::expected<Type, std::string> read(const nlohmann::json& value); \
  }

OLVY_ARG_READER(std::string);
OLVY_ARG_READER(bool);
OLVY_ARG_READER(double);
OLVY_ARG_READER(std::int64_t);
OLVY_ARG_READER(std::uint32_t);
OLVY_ARG_READER(std::uint64_t);
OLVY_ARG_READER(std::vector<std::string>);
OLVY_ARG_READER(std::vector<std::uint8_t>);
OLVY_ARG_READER(JsonObject);
OLVY_ARG_READER(std::vector<JsonObject>);

#undef OLVY_ARG_READER

// "invalid args `{key}` for command `{command}`: {detail}"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);

// "command {command} missing required key {key}"
std::string missing_key(std::string_view command, std::string_view key);

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};

// Reads the argument `key` of `command` from the call's arguments object. A
// missing key, or null, is no value for an optional argument and an error for
// a required one.
template <typename T>
std::expected<T, std::string> read(const nlohmann::json& arguments, std::string_view command,
                                   std::string_view key) {
  const nlohmann::json* value = nullptr;
  if (arguments.is_object()) {
    if (auto it = arguments.find(key); it != arguments.end()) value = &*it;
  }
  if constexpr (is_optional<T>::value) {
    if (value == nullptr || value->is_null()) return T{};
    auto read = Reader<typename T::value_type>::read(*value);
    if (!read) return std::unexpected(invalid_args(key, command, read.error()));
    return T{std::move(*read)};
  } else {
    if (value == nullptr) {
      return std::unexpected(invalid_args(key, command, missing_key(command, key)));
    }
    auto read = Reader<T>::read(*value);
    if (!read) return std::unexpected(invalid_args(key, command, read.error()));
    return read;
  }
}

}  // namespace olvy_os::command::args
