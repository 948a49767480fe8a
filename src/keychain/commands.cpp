/*
 * Handles a keychain request in two stages: the service and key are checked into an Entry, then
 * the store is asked to act on that entry. A failure at either stage comes back as text whose
 * prefix tells the stages apart, and a name that fails the check never reaches the store. The
 * page-facing functions at the end supply the application identifier and the store held in the
 * application's state, so a page chooses the key but not the service.
 */
#include "keychain/commands.hpp"

#include "command/app.hpp"
#include "context/identity.hpp"
#include "files/path_text.hpp"

namespace olvy_os::keychain {
namespace {

// T appears only in the return type and cannot be deduced, so callers spell it out.
template <typename T>
command::Result<T> fail(std::string_view prefix, const std::string& reason) {
  return std::unexpected(std::string(prefix) + reason);
}

}  // namespace

command::Result<std::optional<std::string>> get(SecretStore& store, std::string_view service,
                                                std::string_view key) {
  auto entry = open_entry(service, key);
  if (!entry) return fail<std::optional<std::string>>("keyring entry: ", entry.error());
  auto stored = store.read(*entry);
  if (!stored) return fail<std::optional<std::string>>("keychain get: ", stored.error());
  // The store hands back raw bytes, so they are checked before being passed on as text. A missing
  // item skips the check and goes back as an empty optional, not as an error.
  if (*stored && !files::is_valid_utf8(**stored)) {
    return fail<std::optional<std::string>>("keychain get: ",
                                            "The stored secret is not valid UTF-8 text.");
  }
  return std::move(*stored);
}

command::Result<void> set(SecretStore& store, std::string_view service, std::string_view key,
                          std::string_view value) {
  auto entry = open_entry(service, key);
  if (!entry) return fail<void>("keyring entry: ", entry.error());
  if (auto written = store.write(*entry, value); !written) {
    return fail<void>("keychain set: ", written.error());
  }
  return {};
}

command::Result<void> remove(SecretStore& store, std::string_view service, std::string_view key) {
  auto entry = open_entry(service, key);
  if (!entry) return fail<void>("keyring entry: ", entry.error());
  if (auto removed = store.remove(*entry); !removed) {
    return fail<void>("keychain delete: ", removed.error());
  }
  return {};
}

SecretStore& system_store(const command::App& app) {
  return app.state<SecretStore>();
}

namespace commands {

command::Result<std::optional<std::string>> keychain_get(const command::CommandContext& ctx,
                                                         std::string key) {
  return get(system_store(ctx.app), context::app_identifier, key);
}

command::Result<void> keychain_set(const command::CommandContext& ctx, std::string key,
                                   std::string value) {
  return set(system_store(ctx.app), context::app_identifier, key, value);
}

command::Result<void> keychain_delete(const command::CommandContext& ctx, std::string key) {
  return remove(system_store(ctx.app), context::app_identifier, key);
}

}  // namespace commands
}  // namespace olvy_os::keychain
