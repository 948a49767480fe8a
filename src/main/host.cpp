/*
 * Builds the per-process state of the subsystems and the App that commands work through. The
 * constructor registers every state object before the host can be used, and the destructor ends
 * the watcher before that state goes.
 */
#include "main/host.hpp"

#include <memory>

#include "claude_bridge/session_pool.hpp"
#include "keychain/secret_store.hpp"
#include "local/act/driving.hpp"
#include "local/app_icon/app_icon.hpp"
#include "local/browser/registry.hpp"
#include "local/browser_chromium/relay.hpp"
#include "local/jit/registry.hpp"
#include "local/watch/commands.hpp"
#include "updater/updater.hpp"
#include "workspace/dialog_grants.hpp"
#include "workspace/ke_files.hpp"
#include "workspace/picked_files.hpp"
#include "workspace/watcher.hpp"

namespace olvy_os::main {

void provide_host_state(command::HostState& state) {
  state.provide<local::act::DrivingGate>();
  state.provide<local::jit::JitRegistry>();
  state.provide<local::browser::BrowserState>();
  // Registered under the SecretStore type with a function that makes the concrete store, so users
  // of the state do not depend on which backend it is.
  state.provide<keychain::SecretStore>(
      [] { return std::shared_ptr<keychain::SecretStore>(keychain::make_secret_service_store()); });
  state.provide<claude_bridge::SessionPool>();
  state.provide<claude_bridge::CompactingSet>();
  state.provide<claude_bridge::BgOpsBootstrapLock>();
  state.provide<claude_bridge::BridgeTimings>();
  state.provide<workspace::WatcherState>();
  state.provide<local::watch::Pacer>();
  state.provide<workspace::KePathIndex>();
  state.provide<local::app_icon::IconCache>();
  state.provide<updater::Updater>();
  state.provide<workspace::DialogGrants>();
  state.provide<workspace::PickedFiles>();
  state.provide<local::browser_chromium::RelayServer>();
}

// state_ is declared before app_, so it exists when app_ receives it and outlives app_ on
// destruction. It is still empty at that moment; the objects are provided only in the body.
Host::Host(shell::Shell& shell, runtime::Runtime& runtime, const context::AppContext& context,
           const platform::Services& machine)
    : app_(shell, runtime, context, machine, state_) {
  provide_host_state(state_);
}

Host::~Host() {
  // The watcher thread reaches the host's state and shell on every pass; the
  // state's objects are destroyed in no particular order.
  state_.get<workspace::WatcherState>().end();
}

}  // namespace olvy_os::main
