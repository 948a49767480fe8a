#pragma once

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Where the interface's secrets live: one generic-password item per
// (service, account). The host keeps no copy, cache or list of keys.
namespace olvy_os::keychain {

// An item's name: the application identifier and the page's key.
struct Entry {
  std::string service;
  std::string account;
};

// Checks that the pair can name an item. Refuses an empty part, and a NUL
// character, which the Secret Service's text attributes would cut short so
// that the pair named another item.
std::expected<Entry, std::string> open_entry(std::string_view service, std::string_view account);

// Every method blocks until the store answers; call them from one thread at a
// time (the commands run on the main thread).
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The stored bytes, or nothing when there is no item.
  virtual std::expected<std::optional<std::string>, std::string> read(const Entry& entry) = 0;

  // Creates the item or replaces its secret.
  virtual std::expected<void, std::string> write(const Entry& entry, std::string_view secret) = 0;

  // Removes the item; a missing item is not an error.
  virtual std::expected<void, std::string> remove(const Entry& entry) = 0;
};

// The desktop's Secret Service (through libsecret), in the default collection.
std::unique_ptr<SecretStore> make_secret_service_store();

// Items in memory, for tests.
class MemorySecretStore final : public SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> read(const Entry& entry) override;
  std::expected<void, std::string> write(const Entry& entry, std::string_view secret) override;
  std::expected<void, std::string> remove(const Entry& entry) override;

  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> items_;
};

}  // namespace olvy_os::keychain
