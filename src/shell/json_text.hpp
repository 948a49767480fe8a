#pragma once

// An answer already written as JSON text. A large answer (a screen's element
// tree) costs more to build as a JSON value and dump than to write directly,
// so a handler may return its text; the answer carries it as a tagged binary
// value and the bridge splices it in as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace olvy_os::shell {

// Well-formed JSON text, written the way the bridge dumps values.
struct JsonText {
  std::string text;
};

inline constexpr std::uint64_t json_text_subtype = 0x4a534f4e;  // "JSON"

inline nlohmann::ordered_json carry(JsonText&& value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.text.data());
  return nlohmann::ordered_json::binary(std::vector<std::uint8_t>(bytes, bytes + value.text.size()),
                                        json_text_subtype);
}

// The text a carried answer holds; nothing for every other value.
inline std::optional<std::string_view> carried_text(const nlohmann::ordered_json& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& binary = value.get_binary();
  if (!binary.has_subtype() || binary.subtype() != json_text_subtype) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(binary.data()), binary.size());
}

}  // namespace olvy_os::shell
