/*
 * Turns the command answers into JSON objects. The ordered type keeps keys as they are inserted,
 * so the order of the initializers is the order of the output.
 */
#include "local/browser/records.hpp"

namespace olvy_os::local::browser {
namespace {

// A default-constructed value is JSON null, so an absent text keeps its key, while an empty text
// stays "".
nlohmann::ordered_json or_null(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json();
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const OpenResult& value) {
  out = nlohmann::ordered_json{{"handle", value.handle}, {"result", value.result}};
}

void to_json(nlohmann::ordered_json& out, const CurrentPage& value) {
  out = nlohmann::ordered_json{
      {"browser", value.browser}, {"url", value.url}, {"title", value.title}};
}

void to_json(nlohmann::ordered_json& out, const MediaPlaying& value) {
  out = nlohmann::ordered_json{{"playing", value.playing},
                               {"owner", or_null(value.owner)},
                               {"handle", or_null(value.handle)},
                               {"title", or_null(value.title)}};
}

}  // namespace olvy_os::local::browser
