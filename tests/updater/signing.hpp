#pragma once

// Minisign keys and signatures made in the test, so no private key is ever
// kept in the tree.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace olvy_os::updater::testing {

inline std::string to_base64(const std::uint8_t* data, std::size_t size) {
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

inline std::string to_base64(std::string_view text) {
  return to_base64(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

struct SigningKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key{};

  static SigningKey make() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
    SigningKey key;
    crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
    randombytes_buf(key.key_id.data(), key.key_id.size());
    return key;
  }

  // The public-key file, base64 as the host takes it.
  std::string public_key_file() const {
    std::vector<std::uint8_t> raw{'E', 'd'};
    raw.insert(raw.end(), key_id.begin(), key_id.end());
    raw.insert(raw.end(), public_key.begin(), public_key.end());
    return to_base64("untrusted comment: minisign public key\n" +
                     to_base64(raw.data(), raw.size()) + "\n");
  }

  struct Options {
    bool prehashed = true;
    std::string trusted_comment = "timestamp:1765900000\tfile:olvy-os";
    // Changes made after signing, to show each check.
    std::string trusted_comment_shown;  // empty: the signed one
    bool other_key_id = false;
  };

  // The signature file of `bytes`, base64 as the manifest carries it.
  std::string sign(const std::vector<std::uint8_t>& bytes, const Options& options) const {
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    if (options.prehashed) {
      std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
      crypto_generichash(digest.data(), digest.size(), bytes.data(), bytes.size(), nullptr, 0);
      crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(),
                           secret_key.data());
    } else {
      crypto_sign_detached(signature.data(), nullptr, bytes.data(), bytes.size(),
                           secret_key.data());
    }
    std::vector<std::uint8_t> covered(signature.begin(), signature.end());
    covered.insert(covered.end(), options.trusted_comment.begin(), options.trusted_comment.end());
    std::array<std::uint8_t, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, covered.data(), covered.size(), secret_key.data());

    std::vector<std::uint8_t> line{'E', static_cast<std::uint8_t>(options.prehashed ? 'D' : 'd')};
    line.insert(line.end(), key_id.begin(), key_id.end());
    if (options.other_key_id) line[2] ^= 0x01;
    line.insert(line.end(), signature.begin(), signature.end());
    const std::string& shown = options.trusted_comment_shown.empty()
                                   ? options.trusted_comment
                                   : options.trusted_comment_shown;
    return to_base64("untrusted comment: signature from minisign secret key\n" +
                     to_base64(line.data(), line.size()) + "\ntrusted comment: " + shown + "\n" +
                     to_base64(global.data(), global.size()) + "\n");
  }
};

}  // namespace olvy_os::updater::testing
