/*
 * Checks item names and keeps secrets in a map keyed by the (service, account) pair. The map's
 * methods do not check the entry again, so a caller that wants the naming rules applied builds it
 * with open_entry first.
 */
#include "keychain/secret_store.hpp"

namespace olvy_os::keychain {

std::expected<Entry, std::string> open_entry(std::string_view service, std::string_view account) {
  if (service.empty()) return std::unexpected(std::string("The service name is empty."));
  if (account.empty()) {
    return std::unexpected(
        std::string("The key is empty; name the item with at least one character."));
  }
  if (service.find('\0') != std::string_view::npos ||
      account.find('\0') != std::string_view::npos) {
    return std::unexpected(
        std::string("The key holds a NUL character, which an item name cannot hold."));
  }
  return Entry{std::string(service), std::string(account)};
}

std::expected<std::optional<std::string>, std::string> MemorySecretStore::read(const Entry& entry) {
  std::lock_guard lock(mutex_);
  auto it = items_.find({entry.service, entry.account});
  if (it == items_.end()) return std::optional<std::string>{};
  // Copies the secret while the lock is held, so a later write or remove cannot change what the
  // caller got.
  return std::optional<std::string>(it->second);
}

std::expected<void, std::string> MemorySecretStore::write(const Entry& entry,
                                                          std::string_view secret) {
  std::lock_guard lock(mutex_);
  items_[{entry.service, entry.account}] = std::string(secret);
  return {};
}

std::expected<void, std::string> MemorySecretStore::remove(const Entry& entry) {
  std::lock_guard lock(mutex_);
  // The count erase returns is ignored, which makes removing a missing item a success.
  items_.erase({entry.service, entry.account});
  return {};
}

std::size_t MemorySecretStore::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace olvy_os::keychain
