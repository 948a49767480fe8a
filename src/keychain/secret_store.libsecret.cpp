/*
 * Reads, writes and removes secrets through libsecret's synchronous calls. Each operation builds
 * an attribute table from the entry, makes the call with the shared schema, and takes ownership of
 * the reported error before it looks at the outcome. For reads and removals the error alone marks
 * a failure: an empty result without one means that there was no item.
 */
#include <libsecret/secret.h>

#include <fmt/format.h>

#include "keychain/secret_store.hpp"

namespace olvy_os::keychain {
namespace {

// unique_ptr skips its deleter for a null pointer, so the usual case of no error needs no test
// here.
struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

struct TableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using TablePtr = std::unique_ptr<GHashTable, TableUnref>;

// The attribute names follow the keychain's own: service and account.
const SecretSchema* item_schema() {
  // Built once on first use and kept until the program ends, so the returned pointer stays valid
  // for every call.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    // With SECRET_SCHEMA_NONE the schema name takes part in matching. Changing it or an attribute
    // name would leave items stored earlier unfound.
    s.name = "org.freedesktop.Secret.Generic";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Borrows the entry's strings: the entry must outlive the table.
TablePtr attributes_of(const Entry& entry) {
  // No destroy functions are given, so the table frees neither keys nor values; the casts below
  // only satisfy the insert signature.
  TablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(table.get(), const_cast<char*>("service"),
                      const_cast<char*>(entry.service.c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("account"),
                      const_cast<char*>(entry.account.c_str()));
  return table;
}

std::string message_of(const ErrorPtr& error) {
  return error && error->message ? std::string(error->message)
                                 : std::string("The Secret Service gave no reason.");
}

class SecretServiceStore final : public SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> read(const Entry& entry) override {
    auto attributes = attributes_of(entry);
    GError* raw = nullptr;
    ValuePtr value(
        secret_password_lookupv_binary_sync(item_schema(), attributes.get(), nullptr, &raw));
    ErrorPtr error(raw);
    if (error) return std::unexpected(message_of(error));
    if (!value) return std::optional<std::string>{};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The bytes belong to the SecretValue, so they are copied before it is released. Using the
    // length keeps NUL bytes inside the secret.
    return std::optional<std::string>(std::string(bytes, length));
  }

  std::expected<void, std::string> write(const Entry& entry, std::string_view secret) override {
    auto attributes = attributes_of(entry);
    // The explicit length matters because a string_view need not end in a NUL.
    ValuePtr value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    // Key "token" under service "app" gives the label "token (app)". Lookups go by the attributes,
    // not by this label.
    const std::string label = fmt::format("{} ({})", entry.account, entry.service);
    GError* raw = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(
        item_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
        nullptr, &raw);
    ErrorPtr error(raw);
    if (!stored || error) return std::unexpected(message_of(error));
    return {};
  }

  std::expected<void, std::string> remove(const Entry& entry) override {
    auto attributes = attributes_of(entry);
    GError* raw = nullptr;
    // False without an error: there was no item, which is fine.
    (void)secret_password_clearv_sync(item_schema(), attributes.get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (error) return std::unexpected(message_of(error));
    return {};
  }
};

}  // namespace

std::unique_ptr<SecretStore> make_secret_service_store() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace olvy_os::keychain
