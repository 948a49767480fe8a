#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// The records of the Chromium tab registry.
namespace olvy_os::local::browser_chromium {

// A tab the assistant opened, under its "c-" handle. Only the handle and the
// URL ever leave the host.
struct TabEntry {
  std::string handle;
  std::string url;
  std::string owner;  // the companion id it was opened for; empty when none
  std::int64_t tab_id = 0;
};
void to_json(nlohmann::ordered_json& out, const TabEntry& tab);

// What opening a page answers: the new tab's handle and a sentence.
struct OpenResult {
  std::string handle;
  std::string result;
};
void to_json(nlohmann::ordered_json& out, const OpenResult& opened);

}  // namespace olvy_os::local::browser_chromium
