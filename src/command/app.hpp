#pragma once

#include <string>

#include <nlohmann/json.hpp>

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

namespace olvy_os::main {

// The application handle every command and set-up step receives: the shell
// and the runtime, and the machine services as their subsystems arrive. Made
// once at start-up by the one function that picks the backends.
class App {
public:
  App(shell::Shell& shell, runtime::Runtime& runtime, const context::AppContext& context,
      const platform::Services& machine)
      : shell_(shell), runtime_(runtime), context_(context), machine_(machine) {}

  shell::Shell& shell() const { return shell_; }
  runtime::Runtime& runtime() const { return runtime_; }
  // The compiled-in configuration; built once before the application.
  const context::AppContext& context() const { return context_; }
  // The machine's services (displays, applications, input ...).
  const platform::Services& machine() const { return machine_; }

  // Sends an event to every window. Safe from any thread.
  void emit(std::string event, nlohmann::ordered_json payload) const;

private:
  shell::Shell& shell_;
  runtime::Runtime& runtime_;
  const context::AppContext& context_;
  const platform::Services& machine_;
};

}  // namespace olvy_os::main
