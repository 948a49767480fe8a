#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "command/app.hpp"
#include "local/watch/session.hpp"
#include "shell/shell.headless.hpp"

namespace olvy_os::tools {

// Runs the lines of an olvy-invoke script against the real dispatcher. Input
// lines are taken on a reader thread; everything printed is printed on the
// main thread, one JSON line at a time.
class InvokeSession {
 public:
  InvokeSession(command::App& app, shell::HeadlessShell& shell, std::ostream& out);

  // Handles one input line; blocks the reader until a sync call is answered.
  void take_line(const std::string& line);

  // No more input: the loop ends once every call is answered.
  void input_ended();

  // Prints one JSON line. Main thread only.
  void print(const nlohmann::ordered_json& line);

  int invalid_lines() const { return invalid_lines_; }

  // What a {"scenario": {...}} line does: changes the simulated machine at
  // once, or says why it cannot. Without one such lines are refused.
  using ScenarioApplier = std::function<std::expected<void, std::string>(const nlohmann::json&)>;
  void on_scenario(ScenarioApplier apply) { apply_scenario_ = std::move(apply); }

 private:
  void call(const nlohmann::json& request);
  // Answers a call line with an error without dispatching it.
  void refuse(std::string name, std::string sentence);
  void answer_card(const std::string& kind, bool allow);
  // Blocks until a file chooser is open; answers the oldest with `choice`.
  void answer_dialog(const shell::PickFilesResult& choice);
  // Blocks until the screen watch's status satisfies `reached`.
  void await_watch(const std::function<bool(const local::watch::WatchStatus&)>& reached);
  // Blocks until a consent card of this kind is open; answers its nonce.
  std::string await_card(const std::string& kind);
  void answered();

  command::App& app_;
  shell::HeadlessShell& shell_;
  std::ostream& out_;
  std::uint64_t next_seq_ = 1;     // reader thread only
  std::uint64_t line_number_ = 0;  // reader thread only
  int invalid_lines_ = 0;          // reader thread only
  std::uint64_t outstanding_ = 0;  // main thread only
  bool input_done_ = false;        // main thread only
  ScenarioApplier apply_scenario_;
};

}  // namespace olvy_os::tools
