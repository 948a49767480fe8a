#pragma once

#include <functional>

#include "context/app_context.hpp"
#include "updater/updater.hpp"

namespace olvy_os::main {

// Reads an environment variable: null when unset.
using EnvironmentReader = std::function<const char*(const char*)>;

// Where updates come from, the key they must be signed with and the file they
// replace: the compiled-in endpoint and key and the running program. Only with
// the test flag are OLVY_TEST_UPDATER_ENDPOINT, OLVY_TEST_UPDATER_PUBKEY and
// OLVY_TEST_UPDATER_INSTALL_TO read, each replacing its own value; the
// signature check stays on either way.
updater::Settings update_settings(const context::AppContext& ctx, bool test_flag,
                                  const EnvironmentReader& environment);

}  // namespace olvy_os::main
