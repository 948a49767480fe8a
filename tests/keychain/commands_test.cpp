#include "keychain/commands.hpp"

#include <functional>

#include <gtest/gtest.h>

namespace olvy_os::keychain {
namespace {

constexpr std::string_view app_id = "com.vezira.app";

// A step of a scenario and the answer it should give: a value, null, or an error.
struct Step {
  std::function<command::Result<std::optional<std::string>>(SecretStore&)> run;
  command::Result<std::optional<std::string>> expected;
};

command::Result<std::optional<std::string>> as_null(command::Result<void> done) {
  if (!done) return std::unexpected(done.error());
  return std::optional<std::string>{};
}

auto get_step(std::string_view service, std::string key) {
  return [service, key](SecretStore& s) { return get(s, service, key); };
}
auto set_step(std::string_view service, std::string key, std::string value) {
  return [service, key, value](SecretStore& s) { return as_null(set(s, service, key, value)); };
}
auto delete_step(std::string_view service, std::string key) {
  return [service, key](SecretStore& s) { return as_null(remove(s, service, key)); };
}

const std::optional<std::string> null;
std::optional<std::string> text(std::string value) {
  return value;
}
std::unexpected<std::string> error(std::string value) {
  return std::unexpected(std::move(value));
}

TEST(KeychainCommands, FollowTheKeychainRulesInMemory) {
  const std::string nul_value("a\0b", 3);
  struct Case {
    const char* label;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"a key never set reads as null", {{get_step(app_id, "olvy_refresh"), null}}},
      {"deleting a key never set answers null, twice",
       {{delete_step(app_id, "device_id"), null}, {delete_step(app_id, "device_id"), null}}},
      {"the second of two values is kept",
       {{set_step(app_id, "olvy_refresh", "one"), null},
        {set_step(app_id, "olvy_refresh", "two"), null},
        {get_step(app_id, "olvy_refresh"), text("two")}}},
      {"a deleted key reads as null",
       {{set_step(app_id, "device_id", "d-1"), null},
        {delete_step(app_id, "device_id"), null},
        {get_step(app_id, "device_id"), null}}},
      {"keys are case-sensitive",
       {{set_step(app_id, "device_id", "d-1"), null}, {get_step(app_id, "Device_id"), null}}},
      {"another identifier keeps its own items",
       {{set_step(app_id, "device_id", "d-1"), null},
        {get_step("com.vezira.app.dev", "device_id"), null},
        {set_step("com.vezira.app.dev", "device_id", "d-2"), null},
        {get_step(app_id, "device_id"), text("d-1")}}},
      {"values keep every byte, NUL included",
       {{set_step(app_id, "k", nul_value), null}, {get_step(app_id, "k"), text(nul_value)}}},
      {"an empty key names no item",
       {{get_step(app_id, ""),
         error("keyring entry: The key is empty; name the item with at least one character.")},
        {set_step(app_id, "", "v"),
         error("keyring entry: The key is empty; name the item with at least one character.")},
        {delete_step(app_id, ""),
         error("keyring entry: The key is empty; name the item with at least one character.")}}},
      {"a NUL in the key would name another item and is refused",
       {{set_step(app_id, "device_id", "d-1"), null},
        {get_step(app_id, std::string("device_id\0x", 11)),
         error("keyring entry: The key holds a NUL character, which an item name cannot hold.")}}},
  };
  for (const auto& c : cases) {
    MemorySecretStore store;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(c.steps[i].run(store), c.steps[i].expected) << c.label << ", step " << i + 1;
    }
  }
}

TEST(KeychainCommands, KeepNoCopyOfADeletedItem) {
  MemorySecretStore store;
  ASSERT_TRUE(set(store, app_id, "olvy_refresh", "token").has_value());
  EXPECT_EQ(store.size(), 1u);
  ASSERT_TRUE(remove(store, app_id, "olvy_refresh").has_value());
  EXPECT_EQ(store.size(), 0u);
}

TEST(KeychainCommands, RefuseAStoredSecretThatIsNotUtf8) {
  MemorySecretStore store;
  ASSERT_TRUE(store.write(Entry{std::string(app_id), "k"}, "\xff\xfe").has_value());
  EXPECT_EQ(get(store, app_id, "k"),
            error("keychain get: The stored secret is not valid UTF-8 text."));
}

// A store whose every operation fails with its own text.
class BrokenStore final : public SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> read(const Entry&) override {
    return std::unexpected(std::string("The collection is locked."));
  }
  std::expected<void, std::string> write(const Entry&, std::string_view) override {
    return std::unexpected(std::string("No such collection."));
  }
  std::expected<void, std::string> remove(const Entry&) override {
    return std::unexpected(std::string("The service did not answer."));
  }
};

TEST(KeychainCommands, PrefixTheStoresOwnErrorTextByOperation) {
  BrokenStore store;
  EXPECT_EQ(get(store, app_id, "k"), error("keychain get: The collection is locked."));
  EXPECT_EQ(set(store, app_id, "k", "v"), error("keychain set: No such collection."));
  EXPECT_EQ(remove(store, app_id, "k"), error("keychain delete: The service did not answer."));
}

}  // namespace
}  // namespace olvy_os::keychain
