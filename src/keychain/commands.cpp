#include "keychain/commands.hpp"

#include "context/identity.hpp"
#include "files/path_text.hpp"

namespace olvy_os::keychain {
namespace {

template <typename T>
main::Result<T> fail(std::string_view prefix, const std::string& reason) {
  return std::unexpected(std::string(prefix) + reason);
}

}  // namespace

main::Result<std::optional<std::string>> get(SecretStore& store, std::string_view service,
                                             std::string_view key) {
  auto entry = open_entry(service, key);
  if (!entry) return fail<std::optional<std::string>>("keyring entry: ", entry.error());
  auto stored = store.read(*entry);
  if (!stored) return fail<std::optional<std::string>>("keychain get: ", stored.error());
  if (*stored && !workspace::is_valid_utf8(**stored)) {
    return fail<std::optional<std::string>>("keychain get: ",
                                            "The stored secret is not valid UTF-8 text.");
  }
  return std::move(*stored);
}

main::Result<void> set(SecretStore& store, std::string_view service, std::string_view key,
                       std::string_view value) {
  auto entry = open_entry(service, key);
  if (!entry) return fail<void>("keyring entry: ", entry.error());
  if (auto written = store.write(*entry, value); !written) {
    return fail<void>("keychain set: ", written.error());
  }
  return {};
}

main::Result<void> remove(SecretStore& store, std::string_view service, std::string_view key) {
  auto entry = open_entry(service, key);
  if (!entry) return fail<void>("keyring entry: ", entry.error());
  if (auto removed = store.remove(*entry); !removed) {
    return fail<void>("keychain delete: ", removed.error());
  }
  return {};
}

SecretStore& system_store() {
  static const auto store = make_secret_service_store();
  return *store;
}

namespace commands {

main::Result<std::optional<std::string>> keychain_get(const main::CommandContext& /*ctx*/,
                                                      std::string key) {
  return get(system_store(), context::app_identifier, key);
}

main::Result<void> keychain_set(const main::CommandContext& /*ctx*/, std::string key,
                                std::string value) {
  return set(system_store(), context::app_identifier, key, value);
}

main::Result<void> keychain_delete(const main::CommandContext& /*ctx*/, std::string key) {
  return remove(system_store(), context::app_identifier, key);
}

}  // namespace commands
}  // namespace olvy_os::keychain
