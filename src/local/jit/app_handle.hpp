#pragma once

namespace olvy_os::main {
class App;
}

// APP: the application handle every consent card needs. The set-up step
// stores it once; it is never replaced or cleared.
namespace olvy_os::local::jit {

// Keeps a copy of `app` unless a handle is already kept; true when this call
// kept it. Safe from any thread.
bool set_app(const main::App& app);

// The kept handle, or nullptr before the set-up step has run. Safe from any
// thread; the handle lives until the process ends.
const main::App* app();

}  // namespace olvy_os::local::jit
