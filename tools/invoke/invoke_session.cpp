/*
 * Turns script lines into work for the shell's main thread and prints the results as JSON lines.
 * The reader thread enters through take_line, which picks an action by the line's key, then
 * sleeps, polls for a state or posts a task with shell_.post. Answers return through a callback
 * that prints them and counts outstanding_ down. The loop ends with code 0 once input_ended has
 * run and that count is zero.
 */
#include "invoke/invoke_session.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <thread>

#include <fmt/format.h>

#include "command/context.hpp"
#include "context/identity.hpp"
#include "context/origin.hpp"
#include "local/jit/registry.hpp"
#include "local/watch/session.hpp"
#include "shell/bridge.hpp"

namespace olvy_os::tools {

using nlohmann::json;
using nlohmann::ordered_json;

InvokeSession::InvokeSession(command::App& app, shell::HeadlessShell& shell, std::ostream& out)
    : app_(app), shell_(shell), out_(out) {
  // The handler holds a bare this, so the session must outlive every emit of the shell.
  shell_.on_emit([this](const shell::EmittedEvent& event) {
    print(ordered_json{{"event", event.event}, {"payload", event.payload}});
  });
}

void InvokeSession::print(const ordered_json& line) {
  // With the replace handler, invalid UTF-8 in a payload becomes a replacement character; the
  // default handler would throw here.
  out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
  out_.flush();
}

void InvokeSession::take_line(const std::string& line) {
  ++line_number_;
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;
  auto bounded = shell::bridge::parse_bounded(line);
  json& request = bounded.value;
  if (!request.is_object()) {
    ++invalid_lines_;
    std::cerr << fmt::format("olvy-invoke: line {} is not a JSON object; skipped.\n", line_number_);
    return;
  }
  // Keys are tried in a fixed order, and a value of the wrong type mostly falls through to the
  // next test. {"sleep_ms": -5} is not unsigned, so it ends at the invalid-line message, but with
  // a "cmd" beside it the call would run.
  if (auto sleep = request.find("sleep_ms"); sleep != request.end()) {
    if (sleep->is_number_unsigned()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(sleep->get<std::uint64_t>()));
      return;
    }
  }
  if (auto name = request.find("cmd"); name != request.end() && name->is_string()) {
    // A call nested too deeply still gets a seq and an "err" line and does not count as an invalid
    // line.
    if (bounded.too_deep_key) {
      refuse(name->get<std::string>(),
             shell::bridge::too_deep_sentence(name->get_ref<const std::string&>(),
                                              *bounded.too_deep_key));
      return;
    }
    // call() reads both keys as strings, and json's value() throws on another type, which would
    // escape the reader thread. A missing key passes and gets its default there; an explicit null
    // is refused.
    for (const char* key : {"window", "origin"}) {
      if (auto given = request.find(key); given != request.end() && !given->is_string()) {
        refuse(name->get<std::string>(), fmt::format("The line's \"{}\" must be a text.", key));
        return;
      }
    }
    call(request);
    return;
  }
  // value() with a null default makes a missing key fail the type test. "allow" must be a real
  // boolean: 1 or "true" falls through.
  if (auto respond = request.find("respond"); respond != request.end() && respond->is_object() &&
                                              respond->value("kind", json()).is_string() &&
                                              respond->value("allow", json()).is_boolean()) {
    answer_card((*respond)["kind"].get<std::string>(), (*respond)["allow"].get<bool>());
    return;
  }
  if (auto dialog = request.find("dialog"); dialog != request.end() && dialog->is_object()) {
    if (auto path = dialog->find("path"); path != dialog->end() && path->is_string()) {
      answer_dialog(std::vector<std::filesystem::path>{path->get<std::string>()});
      return;
    }
    // all_of is true for an empty array, so without the empty() test {"paths": []} would act like
    // a cancel, which is sent as an empty vector.
    if (auto paths = dialog->find("paths"); paths != dialog->end() && paths->is_array() &&
                                            !paths->empty() &&
                                            std::ranges::all_of(*paths, &json::is_string)) {
      std::vector<std::filesystem::path> chosen;
      for (const auto& each : *paths) chosen.emplace_back(each.get<std::string>());
      answer_dialog(chosen);
      return;
    }
    if (dialog->value("cancel", json()) == true) {
      answer_dialog(std::vector<std::filesystem::path>());
      return;
    }
  }
  if (auto watch = request.find("await_watch"); watch != request.end() && watch->is_object()) {
    if (auto changes = watch->find("changes_seen");
        changes != watch->end() && changes->is_number_unsigned()) {
      // The test is at least, not exactly: if 5 changes are already seen, waiting for 3 returns at
      // once.
      await_watch([count = changes->get<std::uint64_t>()](const local::watch::WatchStatus& status) {
        return status.changes_seen >= count;
      });
      return;
    }
    if (watch->value("active", json()) == false) {
      await_watch([](const local::watch::WatchStatus& status) { return !status.active; });
      return;
    }
  }
  if (auto kind = request.find("await_card"); kind != request.end() && kind->is_string()) {
    // The nonce is dropped and the card stays open for a later "respond" line.
    await_card(kind->get<std::string>());
    return;
  }
  if (auto partial = request.find("scenario"); partial != request.end() && partial->is_object()) {
    // This error stands when no applier is set. The applier runs on the reader thread, so it
    // finishes before the next line is taken.
    std::expected<void, std::string> applied = std::unexpected(std::string("no simulated machine"));
    if (apply_scenario_) applied = apply_scenario_(*partial);
    if (applied) return;
    ++invalid_lines_;
    std::cerr << fmt::format("olvy-invoke: line {} changes no scenario: {}; skipped.\n",
                             line_number_, applied.error());
    return;
  }
  ++invalid_lines_;
  std::cerr << fmt::format(
      "olvy-invoke: line {} is not a call {{\"cmd\": ...}}, {{\"sleep_ms\": N}}, "
      "{{\"await_card\": K}}, {{\"await_watch\": {{\"changes_seen\": N}}}}, "
      "{{\"await_watch\": {{\"active\": false}}}}, {{\"scenario\": {{...}}}}, {{\"dialog\": "
      "{{\"path\": P}}}}, "
      "{{\"dialog\": {{\"paths\": [P, ...]}}}}, {{\"dialog\": {{\"cancel\": true}}}} or "
      "{{\"respond\": {{\"kind\": K, \"allow\": B}}}}; "
      "skipped.\n",
      line_number_);
}

void InvokeSession::call(const json& request) {
  // Taken on the reader thread before posting, so numbers follow input order even when a later
  // call is answered first.
  const std::uint64_t seq = next_seq_++;
  std::string name = request["cmd"].get<std::string>();
  json args = request.value("args", json::object());
  std::string window = request.value("window", std::string(context::main_window_label));
  std::string origin = request.value("origin", std::string(context::app_origin));

  std::promise<void> dispatched;
  auto dispatched_future = dispatched.get_future();
  // dispatched is captured by reference, which holds only because this function waits below before
  // its stack frame goes.
  shell_.post([this, seq, name, args = std::move(args), window = std::move(window),
               origin = std::move(origin), &dispatched]() mutable {
    // Must come before shell_.call: a sync command runs answered() inside it, and counting down
    // from 0 would wrap the unsigned counter.
    ++outstanding_;
    shell_.call(shell::PageCall{name, std::move(args), std::move(window), std::move(origin),
                                [this, seq, name](command::CommandResult result) {
                                  ordered_json line{{"seq", seq}, {"cmd", name}};
                                  if (result) {
                                    line["ok"] = std::move(*result);
                                  } else {
                                    line["err"] = std::move(result.error());
                                  }
                                  print(line);
                                  answered();
                                }});
    dispatched.set_value();
  });
  // A sync call is answered inside the dispatch, so this also waits for it.
  dispatched_future.wait();
}

void InvokeSession::refuse(std::string name, std::string sentence) {
  const std::uint64_t seq = next_seq_++;
  ordered_json line{{"seq", seq}, {"cmd", std::move(name)}, {"err", std::move(sentence)}};
  // Posted to keep printing on the main thread. outstanding_ is untouched because no callback will
  // count it down.
  shell_.post([this, line = std::move(line)] { print(line); });
}

std::string InvokeSession::await_card(const std::string& kind) {
  // Waits, as the interface would, for a card of this kind to be open; the
  // session's time-out ends the wait if none comes.
  for (;;) {
    for (const auto& [nonce, pending] : local::jit::registry(app_).waiting()) {
      if (local::jit::kind_word(pending.kind) == kind) return nonce;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void InvokeSession::await_watch(
    const std::function<bool(const local::watch::WatchStatus&)>& reached) {
  // Polls the screen watch as the interface would; the session's time-out ends
  // the wait if the state never comes.
  while (!reached(local::watch::current_status())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void InvokeSession::answer_card(const std::string& kind, bool allow) {
  const std::string nonce = await_card(kind);
  // Going through call() gives the reply its own seq and output line, with the default window and
  // origin.
  call(
      json{{"cmd", "local_grant_request_respond"}, {"args", {{"nonce", nonce}, {"allow", allow}}}});
}

void InvokeSession::answer_dialog(const shell::PickFilesResult& choice) {
  // As a user would: the chooser is answered once it is open; the session's
  // time-out ends the wait if none opens.
  for (;;) {
    // A promise can be set only once, so each round needs a new one. Testing and answering in one
    // posted task keeps other main-thread work from closing the chooser in between.
    std::promise<bool> tried;
    auto answered = tried.get_future();
    shell_.post([this, &choice, &tried] {
      const bool open = shell_.pending_picks() > 0;
      if (open) shell_.answer_pick_files(choice);
      tried.set_value(open);
    });
    if (answered.get()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void InvokeSession::answered() {
  --outstanding_;
  // Zero alone is not the end, since the count also drops to zero between sync calls while input
  // remains.
  if (input_done_ && outstanding_ == 0) shell_.exit(0);
}

void InvokeSession::input_ended() {
  // Posted because both fields belong to the main thread. The check here covers calls that were
  // all answered before input ended, when answered() will not run again.
  shell_.post([this] {
    input_done_ = true;
    if (outstanding_ == 0) shell_.exit(0);
  });
}

}  // namespace olvy_os::tools
