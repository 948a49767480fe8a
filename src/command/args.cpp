/*
 * Turns one JSON value into a C++ value or an error sentence, without coercing strings, booleans
 * or null into other types. Each reader tests the JSON type first; a mismatch goes through
 * wrong_type, an integer outside the target's range through out_of_range, and both use describe to
 * say what was found. The integer readers share read_integer, and the list readers stop at the
 * first bad item. The error names neither key nor command; invalid_args adds those.
 */
#include "command/args.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace olvy_os::command::args {
namespace {

using nlohmann::json;

std::unexpected<std::string> wrong_type(const json& value, std::string_view expected) {
  return std::unexpected(fmt::format("invalid type: {}, expected {}", describe(value), expected));
}

// For the right kind of value outside the range: 300 read as u8 gives "invalid value: integer
// `300`, expected u8", while 1.5 is a wrong type.
std::unexpected<std::string> out_of_range(const json& value, std::string_view expected) {
  return std::unexpected(fmt::format("invalid value: {}, expected {}", describe(value), expected));
}

// Integers arrive as signed or unsigned JSON numbers; a fraction is a type error.
template <typename T>
std::expected<T, std::string> read_integer(const json& value, std::string_view expected) {
  // Must come before the signed branch: is_number_integer() is true for unsigned numbers too, and
  // get<std::int64_t>() would turn 18446744073709551615 into -1.
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    // Comparing as 64-bit unsigned covers every target; for i64 it refuses 9223372036854775808,
    // which the cast would wrap to a negative number.
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return out_of_range(value, expected);
    }
    return static_cast<T>(n);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (n < 0) return out_of_range(value, expected);
      // Runs only once n is known not to be negative, so the cast keeps its value; it can only
      // fail for targets narrower than 64 bits.
      if (static_cast<std::uint64_t>(n) > std::numeric_limits<T>::max()) {
        return out_of_range(value, expected);
      }
    }
    return static_cast<T>(n);
  }
  return wrong_type(value, expected);
}

}  // namespace

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::string:
      // dump() adds the quotes and escapes inner quotes and line breaks.
      return fmt::format("string {}", value.dump());
    case json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case json::value_t::number_float:
      // dump() keeps the fraction of a whole number, so 2.0 reads as `2.0` and not like an
      // integer.
      return fmt::format("floating point `{}`", value.dump());
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    case json::value_t::binary:
      return "byte array";
    case json::value_t::discarded:
      return "nothing";
  }
  return "value";
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, detail);
}

std::string missing_key(std::string_view command, std::string_view key) {
  return fmt::format("command {} missing required key {}", command, key);
}

std::expected<std::string, std::string> Reader<std::string>::read(const json& value) {
  if (!value.is_string()) return wrong_type(value, "a string");
  return value.get<std::string>();
}

std::expected<bool, std::string> Reader<bool>::read(const json& value) {
  if (!value.is_boolean()) return wrong_type(value, "a boolean");
  return value.get<bool>();
}

std::expected<double, std::string> Reader<double>::read(const json& value) {
  // Integers are accepted as well, so 5 reads as 5.0; beyond 2^53 the conversion may round.
  if (!value.is_number()) return wrong_type(value, "f64");
  return value.get<double>();
}

std::expected<std::int64_t, std::string> Reader<std::int64_t>::read(const json& value) {
  return read_integer<std::int64_t>(value, "i64");
}

std::expected<std::uint32_t, std::string> Reader<std::uint32_t>::read(const json& value) {
  return read_integer<std::uint32_t>(value, "u32");
}

std::expected<std::uint64_t, std::string> Reader<std::uint64_t>::read(const json& value) {
  return read_integer<std::uint64_t>(value, "u64");
}

std::expected<std::vector<std::string>, std::string> Reader<std::vector<std::string>>::read(
    const json& value) {
  if (!value.is_array()) return wrong_type(value, "a sequence");
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    auto text = Reader<std::string>::read(item);
    // One bad item refuses the whole list; the error describes that item but not its position.
    if (!text) return std::unexpected(text.error());
    out.push_back(std::move(*text));
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> Reader<std::vector<std::uint8_t>>::read(
    const json& value) {
  if (!value.is_array()) return wrong_type(value, "a sequence");
  std::vector<std::uint8_t> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    // Each item must lie in 0 to 255; 256 or -1 is an error, never truncated.
    auto byte = read_integer<std::uint8_t>(item, "u8");
    if (!byte) return std::unexpected(byte.error());
    out.push_back(*byte);
  }
  return out;
}

std::expected<JsonObject, std::string> Reader<JsonObject>::read(const json& value) {
  if (!value.is_object()) return wrong_type(value, "a map");
  return JsonObject{value};
}

std::expected<std::vector<JsonObject>, std::string> Reader<std::vector<JsonObject>>::read(
    const json& value) {
  if (!value.is_array()) return wrong_type(value, "a sequence");
  std::vector<JsonObject> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    auto object = Reader<JsonObject>::read(item);
    if (!object) return std::unexpected(object.error());
    out.push_back(std::move(*object));
  }
  return out;
}

}  // namespace olvy_os::command::args
