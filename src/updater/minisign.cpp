/*
 * Checks a minisign signature with libsodium, working from base64 text for both the signature file
 * and the key file. Control runs one way: verify parses the key, then the signature, compares
 * their key ids, checks the signature over the file's bytes or their hash, and last checks the
 * second signature that covers the trusted comment. Each parser decodes twice, once for the file's
 * text and once for the base64 lines inside it, and answers malformed input with one fixed
 * sentence.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace olvy_os::updater::minisign {
namespace {

constexpr std::size_t key_id_bytes = 8;

// Filled from one decoded record: two algorithm letters, the 8-byte id, then the 32-byte key. The
// letters are checked while parsing and not kept.
struct PublicKey {
  std::array<std::uint8_t, key_id_bytes> key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key{};
};

// `global_signature` covers `signature` followed by `trusted_comment`, so both must stay byte for
// byte as they were read.
struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, key_id_bytes> key_id{};
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature{};
};

// Must run before other libsodium calls. Threads arriving together wait until the first has
// finished, and only a negative result is a failure, since sodium_init answers 1 when it has
// already run.
void init_sodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) std::abort();  // no entropy source: nothing can be verified
  });
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Four characters make three bytes, and the extra 3 leaves room for a partial last group: 10
  // characters give 2 * 3 + 3 = 9 bytes.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium reports success even when it stops early at a foreign
  // character, so the end must also be compared with the end of the text. No characters are
  // ignored, so a stray newline is refused.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\nb\n" gives "a" and "b", while a blank line in between is kept.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> decode_text(std::string_view base64) {
  auto bytes = decode_base64(base64);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::expected<PublicKey, std::string> read_public_key(std::string_view base64) {
  const std::string invalid = "The update-signing key is not a valid public key.";
  auto text = decode_text(base64);
  if (!text) return std::unexpected(invalid);
  auto lines = lines_of(*text);
  if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:")) {
    return std::unexpected(invalid);
  }
  auto raw = decode_base64(lines[1]);
  // The size is tested first, so reading the two letters and the copies below stay inside the 2 +
  // 8 + 32 = 42 bytes.
  if (!raw || raw->size() != 2 + key_id_bytes + crypto_sign_PUBLICKEYBYTES || (*raw)[0] != 'E' ||
      (*raw)[1] != 'd') {
    return std::unexpected(invalid);
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, key_id_bytes);
  std::memcpy(key.key.data(), raw->data() + 2 + key_id_bytes, key.key.size());
  return key;
}

std::expected<Signature, std::string> read_signature(std::string_view base64) {
  const std::string invalid = "The update's signature is not a valid signature file.";
  auto text = decode_text(base64);
  if (!text) return std::unexpected(invalid);
  auto lines = lines_of(*text);
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") ||
      !lines[2].starts_with(trusted_prefix)) {
    return std::unexpected(invalid);
  }
  auto raw = decode_base64(lines[1]);
  // The same layout as the key's record with a 64-byte signature in place of the key: 2 + 8 + 64 =
  // 74 bytes.
  if (!raw || raw->size() != 2 + key_id_bytes + crypto_sign_BYTES || (*raw)[0] != 'E') {
    return std::unexpected(invalid);
  }
  Signature sig;
  if ((*raw)[1] == 'D') {
    sig.prehashed = true;
  } else if ((*raw)[1] != 'd') {
    return std::unexpected(invalid);
  }
  std::memcpy(sig.key_id.data(), raw->data() + 2, key_id_bytes);
  std::memcpy(sig.signature.data(), raw->data() + 2 + key_id_bytes, crypto_sign_BYTES);
  // The prefix, its space included, is not part of what the global signature covers, so only the
  // text after it is kept.
  sig.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  auto global = decode_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return std::unexpected(invalid);
  std::memcpy(sig.global_signature.data(), global->data(), crypto_sign_BYTES);
  return sig;
}

}  // namespace

std::expected<void, std::string> verify(std::span<const std::uint8_t> bytes,
                                        std::string_view signature_base64,
                                        std::string_view public_key_base64) {
  init_sodium();
  auto key = read_public_key(public_key_base64);
  if (!key) return std::unexpected(key.error());
  auto sig = read_signature(signature_base64);
  if (!sig) return std::unexpected(sig.error());
  // The id is a label and proves nothing by matching; a mismatch gets its own sentence before any
  // signature is computed.
  if (sig->key_id != key->key_id) {
    return std::unexpected(
        std::string("The update was signed with another key than the one this app trusts."));
  }

  int checked = -1;
  if (sig->prehashed) {
    // The digest must have the full 64 bytes: BLAKE2b mixes the output length into its state, so a
    // shorter digest would be a different hash, not the start of this one.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), bytes.data(), bytes.size(), nullptr, 0);
    checked = crypto_sign_verify_detached(sig->signature.data(), digest.data(), digest.size(),
                                          key->key.data());
  } else {
    checked = crypto_sign_verify_detached(sig->signature.data(), bytes.data(), bytes.size(),
                                          key->key.data());
  }
  if (checked != 0) {
    return std::unexpected(std::string("The update's signature does not match its file."));
  }

  // The signed message is the bare 64-byte signature, without letters or id, then the comment: a
  // 20-byte comment makes 84 bytes.
  std::vector<std::uint8_t> covered(sig->signature.begin(), sig->signature.end());
  covered.insert(covered.end(), sig->trusted_comment.begin(), sig->trusted_comment.end());
  if (crypto_sign_verify_detached(sig->global_signature.data(), covered.data(), covered.size(),
                                  key->key.data()) != 0) {
    return std::unexpected(
        std::string("The update's trusted comment does not match its signature."));
  }
  return {};
}

}  // namespace olvy_os::updater::minisign
