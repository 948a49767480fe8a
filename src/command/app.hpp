#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "command/host_state.hpp"

namespace olvy_os::shell {
class Shell;
}
namespace olvy_os::runtime {
class Runtime;
}
namespace olvy_os::context {
struct AppContext;
}
namespace olvy_os::platform {
struct Services;
}

namespace olvy_os::command {

// The application handle every command and set-up step receives: the shell,
// the runtime, the machine's services and the host's per-process state. Made
// by the host assembly (main/host), which picks the backends and owns the state.
class App {
 public:
  App(shell::Shell& shell, runtime::Runtime& runtime, const context::AppContext& context,
      const platform::Services& machine, HostState& state)
      : shell_(shell), runtime_(runtime), context_(context), machine_(machine), state_(state) {}

  shell::Shell& shell() const { return shell_; }
  runtime::Runtime& runtime() const { return runtime_; }
  // The compiled-in configuration; built once before the application.
  const context::AppContext& context() const { return context_; }
  // The machine's services (displays, applications, input ...).
  const platform::Services& machine() const { return machine_; }

  // The host's T (its driving gate, consent registry, ...). Any thread.
  template <typename T>
  T& state() const {
    return state_.get<T>();
  }
  HostState& host_state() const { return state_; }

  // Sends an event to every window. Safe from any thread.
  void emit(std::string event, nlohmann::ordered_json payload) const;

 private:
  shell::Shell& shell_;
  runtime::Runtime& runtime_;
  const context::AppContext& context_;
  const platform::Services& machine_;
  HostState& state_;
};

}  // namespace olvy_os::command
