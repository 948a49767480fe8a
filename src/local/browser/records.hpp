#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// What the Safari page and tab commands answer, keys in declared order.
namespace olvy_os::local::browser {

struct OpenResult {
  std::string handle;
  std::string result;
  friend bool operator==(const OpenResult&, const OpenResult&) = default;
};

struct CurrentPage {
  std::string browser;
  std::string url;
  std::string title;
  friend bool operator==(const CurrentPage&, const CurrentPage&) = default;
};

// owner, handle and title are null when nothing plays.
struct MediaPlaying {
  bool playing = false;
  std::optional<std::string> owner;
  std::optional<std::string> handle;
  std::optional<std::string> title;
  friend bool operator==(const MediaPlaying&, const MediaPlaying&) = default;
};

void to_json(nlohmann::ordered_json& out, const OpenResult& value);
void to_json(nlohmann::ordered_json& out, const CurrentPage& value);
void to_json(nlohmann::ordered_json& out, const MediaPlaying& value);

}  // namespace olvy_os::local::browser
