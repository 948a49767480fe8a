#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/json_text.hpp"

// What every command handler sees. A handler is a plain function
//   Result<T> handler(const CommandContext&, Args...)
// (or, for an async command, one returning asio::awaitable<Result<T>>), where
// each Args is read from the call's JSON by the command table and T is written
// back with its to_json.
namespace olvy_os::command {

class App;

// A command's outcome: a value, or one English sentence for the caller.
template <typename T>
using Result = std::expected<T, std::string>;

// The command answer as it crosses the bridge. Typed records keep their
// declared key order, so answers are ordered JSON; a handler's generic
// nlohmann::json value converts with its keys in ascending order.
using CommandResult = Result<nlohmann::ordered_json>;

// A handler may answer with JSON text it wrote itself.
using shell::JsonText;

// Optional arguments: absent or null in the call's JSON.
template <typename T>
using opt = std::optional<T>;

// An argument read as a raw JSON object, for object types whose own reader is
// not written yet.
struct JsonObject {
  nlohmann::json value;
};

// Who made a call: the window's label and the page's origin.
struct Caller {
  std::string window_label;
  std::string origin;
};

struct CommandContext {
  App& app;
  std::string_view name;  // the table's own copy: valid for the process's life
  Caller caller;
};

}  // namespace olvy_os::command
