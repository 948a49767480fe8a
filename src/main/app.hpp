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

namespace olvy_os::main {

// The application handle every command and set-up step receives: the shell
// and the runtime, and the machine services as their subsystems arrive. Made
// once at start-up by the one function that picks the backends.
class App {
public:
  App(shell::Shell& shell, runtime::Runtime& runtime, const context::AppContext& context)
      : shell_(shell), runtime_(runtime), context_(context) {}

  shell::Shell& shell() const { return shell_; }
  runtime::Runtime& runtime() const { return runtime_; }
  // The compiled-in configuration; built once before the application.
  const context::AppContext& context() const { return context_; }

  // Sends an event to every window. Safe from any thread.
  void emit(std::string event, nlohmann::ordered_json payload) const;

private:
  shell::Shell& shell_;
  runtime::Runtime& runtime_;
  const context::AppContext& context_;
};

}  // namespace olvy_os::main
