#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "keychain/secret_store.hpp"
#include "command/context.hpp"

// The page's secrets in the keychain, filed under the application identifier
// with the page's key as the account. Errors carry one of the prefixes
// "keyring entry: ", "keychain get: ", "keychain set: ", "keychain delete: ".
// Nothing here is logged.
namespace olvy_os::keychain {

// The stored text, or nothing when there is no item.
main::Result<std::optional<std::string>> get(SecretStore& store, std::string_view service,
                                             std::string_view key);
main::Result<void> set(SecretStore& store, std::string_view service, std::string_view key,
                       std::string_view value);
// A missing item is not an error.
main::Result<void> remove(SecretStore& store, std::string_view service, std::string_view key);

// The store the commands use: the Secret Service, made on first use. Main
// thread only.
SecretStore& system_store();

namespace commands {

main::Result<std::optional<std::string>> keychain_get(const main::CommandContext& ctx,
                                                      std::string key);
main::Result<void> keychain_set(const main::CommandContext& ctx, std::string key,
                                std::string value);
main::Result<void> keychain_delete(const main::CommandContext& ctx, std::string key);

}  // namespace commands
}  // namespace olvy_os::keychain
