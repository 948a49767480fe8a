#pragma once

#include <functional>
#include <future>
#include <memory>
#include <utility>

#include "shell/shell.hpp"

namespace olvy_os::workspace {

// Starts a native picker on the main thread and waits for the user's answer:
// call only off the main thread.
template <typename Answer>
Answer await_pick(shell::Shell& shell,
                  std::function<void(shell::Shell&, std::function<void(Answer)>)> start) {
  auto chosen = std::make_shared<std::promise<Answer>>();
  auto answer = chosen->get_future();
  shell.post([&shell, chosen, start = std::move(start)] {
    start(shell, [chosen](Answer result) { chosen->set_value(std::move(result)); });
  });
  return answer.get();
}

}  // namespace olvy_os::workspace
