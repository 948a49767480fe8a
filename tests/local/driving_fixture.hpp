#pragma once

#include <algorithm>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "context/identity.hpp"
#include "context/origin.hpp"
#include "local/consent/app_grants.hpp"
#include "local/jit/registry.hpp"
#include "platform/input_posting.hpp"
#include "platform/sim/scenario.hpp"
#include "support/build_paths.hpp"
#include "support/run_tool.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"
#include "support/user_folders.hpp"

// A host on the two-monitor scenario for the pointer and keyboard bodies, with
// private user folders for the grant file and an input seam that can make
// chosen events fail to be created.
namespace olvy_os::testing {

inline std::string two_monitors_path() {
  return std::string(OLVY_SOURCE_DIR) + "/tests/scenarios/two_monitors_pointer.json";
}

inline platform::Scenario two_monitors(const nlohmann::json& changes = nlohmann::json::object()) {
  auto loaded = platform::load_scenario_file(two_monitors_path());
  EXPECT_TRUE(loaded.has_value()) << loaded.error();
  auto changed = platform::apply_to_scenario(loaded.value_or(platform::Scenario{}), changes);
  EXPECT_TRUE(changed.has_value()) << changed.error();
  return changed.value_or(platform::Scenario{});
}

// Passes events to the simulated Mac, except that the posting calls whose
// 1-based numbers are in `fail_once` fail (a passing hitch), and every call
// from `fail_from` on fails (a lasting one).
class FlakyInput final : public platform::InputPosting {
 public:
  explicit FlakyInput(platform::InputPosting& real) : real_(real) {}

  bool post_mouse(std::int32_t pid, const platform::MouseEvent& e) override {
    return admit() && real_.post_mouse(pid, e);
  }
  bool post_scroll(std::int32_t pid, const platform::ScrollEvent& e) override {
    return admit() && real_.post_scroll(pid, e);
  }
  bool post_key(std::int32_t pid, const platform::KeyEvent& e) override {
    return admit() && real_.post_key(pid, e);
  }

  void fail(std::set<int> once, std::optional<int> from = std::nullopt) {
    std::lock_guard lock(mutex_);
    fail_once_ = std::move(once);
    fail_from_ = from;
    calls_ = 0;
  }

 private:
  bool admit() {
    std::lock_guard lock(mutex_);
    ++calls_;
    return !fail_once_.contains(calls_) && !(fail_from_ && calls_ >= *fail_from_);
  }

  platform::InputPosting& real_;
  std::mutex mutex_;
  std::set<int> fail_once_;
  std::optional<int> fail_from_;
  int calls_ = 0;
};

class DrivingHost {
 public:
  explicit DrivingHost(const nlohmann::json& changes = nlohmann::json::object())
      : host(two_monitors(changes)),
        input(host.mac->input()),
        machine{host.machine.displays,
                host.machine.windows,
                host.machine.screen_capture,
                host.machine.running_applications,
                host.machine.installed_apps,
                host.machine.accessibility,
                input,
                host.machine.secure_input,
                host.machine.permissions,
                host.machine.processes,
                host.machine.opener,
                host.machine.clock},
        app(host.shell, host.runtime, TestHost::shared_context(), machine, host.assembly.state()) {}

  // Writes a grant for the running application `name`, as the grant command does.
  void grant(const std::string& name) {
    auto granted = local::consent::grant_running_app(host.machine, name);
    ASSERT_TRUE(granted.has_value()) << name << ": " << granted.error();
  }

  // The posted input events, one short line each:
  //   "802 left_down 2400,540 state 1", "802 key 55 down command,shift",
  //   "802 scroll 2400,540 lines 3/0", "802 key 0 down text héllo".
  std::vector<std::string> posted() const {
    std::vector<std::string> lines;
    for (const auto& e : host.mac->journal().entries()) {
      const std::string kind = e["kind"];
      if (kind == "mouse") {
        lines.push_back(fmt::format("{} {} {},{} state {}", e["pid"].get<int>(),
                                    e["event"].get<std::string>(), e["x"].get<double>(),
                                    e["y"].get<double>(), e["click_state"].get<int>()));
      } else if (kind == "scroll") {
        lines.push_back(fmt::format("{} scroll {},{} lines {}/{}", e["pid"].get<int>(),
                                    e["x"].get<double>(), e["y"].get<double>(),
                                    e["wheel1"].get<int>(), e["wheel2"].get<int>()));
      } else if (kind == "key") {
        std::string line =
            fmt::format("{} key {} {}", e["pid"].get<int>(), e["key_code"].get<int>(),
                        e["down"].get<bool>() ? "down" : "up");
        std::vector<std::string> mods = e["modifiers"];
        if (!mods.empty()) line += " " + fmt::format("{}", fmt::join(mods, ","));
        if (e.contains("text")) line += " text " + e["text"].get<std::string>();
        lines.push_back(std::move(line));
      }
    }
    return lines;
  }

  // Payloads of the events of this name emitted so far, compact JSON each.
  std::vector<std::string> events(const std::string& name) {
    host.shell.run_pending();
    std::vector<std::string> out;
    for (const auto& e : host.shell.emitted()) {
      if (e.event == name) out.push_back(e.payload.dump());
    }
    return out;
  }

  // Runs `body` on a worker, waits for its consent card, lets `meanwhile` move
  // the machine on, answers the card, and returns the body's outcome.
  template <typename Body, typename Meanwhile>
  std::expected<std::string, std::string> answering_card(Body body, bool allow,
                                                         Meanwhile meanwhile) {
    auto waiter = std::async(std::launch::async, std::move(body));
    std::optional<nlohmann::json> card;
    host.pump_until(
        [&] {
          for (const auto& e : host.shell.emitted()) {
            if (e.event == "olvy-grant-request") card = nlohmann::json::parse(e.payload.dump());
          }
          return card.has_value();
        },
        std::chrono::seconds(5));
    if (!card) {
      ADD_FAILURE() << "no consent card was raised";
    } else {
      meanwhile();
      auto answered =
          host.call("local_grant_request_respond", {{"nonce", (*card)["nonce"]}, {"allow", allow}});
      EXPECT_TRUE(answered.has_value()) << answered.error();
    }
    return waiter.get();
  }

  UserFolders folders;  // before the host: the grant file lives in them
  TestHost host;
  FlakyInput input;
  platform::Services machine;
  command::App app;  // the host's state over the flaky input
};

// One olvy-invoke run: the answers in call order, the events and the journal
// entries (without their "seq") in the order printed.
struct InvokeRun {
  std::vector<nlohmann::json> answers;
  std::vector<nlohmann::json> events;
  std::vector<nlohmann::json> journal;

  std::vector<nlohmann::json> payloads(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events) {
      if (e["event"] == event) out.push_back(e["payload"]);
    }
    return out;
  }
};

// Runs olvy-invoke on the two-monitor scenario (with `changes` applied) with
// `home` as the home and configuration folder, so grants persist across runs.
// One olvy-invoke input line calling `name`.
inline nlohmann::json call(const std::string& name, nlohmann::json args) {
  return nlohmann::json{{"cmd", name}, {"args", std::move(args)}};
}

// Every line olvy-invoke printed for `lines` on the scenario file `scenario`,
// with `home` as the home and configuration folder (so grants persist across
// runs in one test).
inline std::vector<nlohmann::json> invoke_lines(const TempDir& home,
                                                const std::vector<nlohmann::json>& lines,
                                                const std::string& scenario) {
  std::string script;
  for (const auto& line : lines) script += line.dump() + "\n";
  auto run =
      run_tool(built_program("tools/olvy-invoke"), {"--scenario", scenario}, script,
               {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                "-OLVY_WORKSPACE_DIR", "-OLVY_SCENARIO"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  std::vector<nlohmann::json> out;
  for (const auto& text : run.lines) out.push_back(nlohmann::json::parse(text));
  return out;
}

// Those lines sorted into answers (in call order), events and journal entries
// (without their numbers).
inline InvokeRun sort_invoke_lines(std::vector<nlohmann::json> lines) {
  InvokeRun out;
  for (auto& line : lines) {
    if (line.contains("seq")) {
      out.answers.push_back(std::move(line));
    } else if (line.contains("event")) {
      out.events.push_back(std::move(line));
    } else if (line.contains("journal")) {
      line["journal"].erase("seq");
      out.journal.push_back(std::move(line["journal"]));
    }
  }
  std::ranges::sort(out.answers, {}, [](const nlohmann::json& a) { return a["seq"].get<int>(); });
  return out;
}

inline InvokeRun invoke(const TempDir& home, const std::vector<nlohmann::json>& lines,
                        const nlohmann::json& changes = nlohmann::json::object()) {
  std::string scenario = two_monitors_path();
  if (!changes.empty()) {
    auto document = nlohmann::json::parse(read_file(scenario));
    document.update(changes);
    scenario = (home / "scenario.json").string();
    write_file(scenario, document.dump());
  }
  return sort_invoke_lines(invoke_lines(home, lines, scenario));
}

// The same run as `invoke`, in this process: a fresh host (its own driving
// gate and consent registry) on the two-monitor scenario with `changes`
// applied, over the process's user folders (a UserFolders of the test).
// Calls are dispatched as they come, as olvy-invoke does; {"sleep_ms": N}
// runs the main loop for N ms, {"respond": {"kind": K, "allow": B}} answers
// the first open card of kind K.
inline InvokeRun run_in_host(const std::vector<nlohmann::json>& lines,
                             const nlohmann::json& changes = nlohmann::json::object()) {
  TestHost host(two_monitors(changes));
  std::vector<std::pair<int, nlohmann::json>> answers;
  int sent = 0;
  const auto send = [&](const std::string& name, nlohmann::json args) {
    const int seq = ++sent;
    host.shell.call(shell::PageCall{name, std::move(args), "main", std::string(context::app_origin),
                                    [&answers, seq](command::CommandResult r) {
                                      nlohmann::json line{{"seq", seq}};
                                      if (r) {
                                        line["ok"] = nlohmann::json::parse(r->dump());
                                      } else {
                                        line["err"] = r.error();
                                      }
                                      answers.emplace_back(seq, std::move(line));
                                    }});
  };
  for (const auto& line : lines) {
    if (line.contains("cmd")) {
      send(line["cmd"], line.value("args", nlohmann::json::object()));
    } else if (line.contains("sleep_ms")) {
      host.pump_until([] { return false; }, std::chrono::milliseconds(line["sleep_ms"].get<int>()));
    } else if (line.contains("respond")) {
      const std::string kind = line["respond"]["kind"];
      std::optional<std::string> nonce;
      host.pump_until([&] {
        for (const auto& [id, pending] : local::jit::registry(host.app).waiting()) {
          if (local::jit::kind_word(pending.kind) == kind) nonce = id;
        }
        return nonce.has_value();
      });
      EXPECT_TRUE(nonce.has_value()) << "no open card of kind " << kind;
      if (nonce) {
        send("local_grant_request_respond",
             {{"nonce", *nonce}, {"allow", line["respond"]["allow"].get<bool>()}});
      }
    }
  }
  EXPECT_TRUE(host.pump_until([&] { return answers.size() == static_cast<std::size_t>(sent); }));
  host.shell.run_pending();

  InvokeRun out;
  std::ranges::sort(answers, {}, [](const auto& a) { return a.first; });
  for (auto& [seq, line] : answers) out.answers.push_back(std::move(line));
  for (const auto& e : host.shell.emitted()) {
    out.events.push_back(
        {{"event", e.event}, {"payload", nlohmann::json::parse(e.payload.dump())}});
  }
  for (auto entry : host.mac->journal().entries()) {
    auto line = nlohmann::json::parse(nlohmann::ordered_json(entry).dump());
    line.erase("seq");
    out.journal.push_back(std::move(line));
  }
  return out;
}

// A body's outcome as one text: the sentence either way.
inline std::string said(const std::expected<std::string, std::string>& r) {
  return r ? *r : "refused: " + r.error();
}

}  // namespace olvy_os::testing
