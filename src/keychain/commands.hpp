#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command/context.hpp"
#include "keychain/secret_store.hpp"

// The page's secrets in the keychain, filed under the application identifier
// with the page's key as the account. Errors carry one of the prefixes
// "keyring entry: ", "keychain get: ", "keychain set: ", "keychain delete: ".
// Nothing here is logged.
namespace olvy_os::command {
class App;
}

namespace olvy_os::keychain {

// The stored text, or nothing when there is no item.
command::Result<std::optional<std::string>> get(SecretStore& store, std::string_view service,
                                                std::string_view key);
command::Result<void> set(SecretStore& store, std::string_view service, std::string_view key,
                          std::string_view value);
// A missing item is not an error.
command::Result<void> remove(SecretStore& store, std::string_view service, std::string_view key);

// The store the commands use: the host's (the Secret Service, made on first
// use). Main thread only.
SecretStore& system_store(const command::App& app);

namespace commands {

command::Result<std::optional<std::string>> keychain_get(const command::CommandContext& ctx,
                                                         std::string key);
command::Result<void> keychain_set(const command::CommandContext& ctx, std::string key,
                                   std::string value);
command::Result<void> keychain_delete(const command::CommandContext& ctx, std::string key);

}  // namespace commands
}  // namespace olvy_os::keychain
