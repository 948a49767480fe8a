#pragma once

#include "command/app.hpp"
#include "command/host_state.hpp"

namespace olvy_os::main {

// The program as one object: the per-process state of every subsystem and the
// App over it and the backends it is given. The host, the test host and
// olvy-invoke each build their program through it; nothing else makes an App
// with state of its own.
class Host {
 public:
  Host(shell::Shell& shell, runtime::Runtime& runtime, const context::AppContext& context,
       const platform::Services& machine);
  // Stops the threads that use the host before any of its state goes.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  command::App& app() { return app_; }
  // For tests and tools that swap a backend (a secret store, ...) before use.
  command::HostState& state() { return state_; }

 private:
  command::HostState state_;
  command::App app_;
};

// Gives `state` every object the subsystems keep per process.
void provide_host_state(command::HostState& state);

}  // namespace olvy_os::main
