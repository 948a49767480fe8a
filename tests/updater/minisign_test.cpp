#include "updater/minisign.hpp"

#include <gtest/gtest.h>

#include "signing.hpp"

namespace olvy_os::updater {
namespace {

using testing::SigningKey;

TEST(Minisign, AcceptsOnlyAnUnalteredFileSignedByTheTrustedKey) {
  const SigningKey trusted = SigningKey::make();
  const SigningKey other = SigningKey::make();
  const std::vector<std::uint8_t> program = {'E', 'L', 'F', 1, 2, 3, 4, 5};
  std::vector<std::uint8_t> flipped = program;
  flipped[5] ^= 0x01;

  struct Case {
    std::string label;
    const SigningKey& signer;
    bool prehashed;
    bool other_key_id;
    std::string comment_shown;  // empty: the signed comment
    const std::vector<std::uint8_t>& verified;
    std::string error;  // empty: accepted
  };
  const std::string mismatch = "The update's signature does not match its file.";
  const std::string other_key =
      "The update was signed with another key than the one this app trusts.";
  const Case cases[] = {
      {"pre-hashed", trusted, true, false, "", program, ""},
      {"plain", trusted, false, false, "", program, ""},
      {"one byte flipped, pre-hashed", trusted, true, false, "", flipped, mismatch},
      {"one byte flipped, plain", trusted, false, false, "", flipped, mismatch},
      {"another key id", trusted, true, true, "", program, other_key},
      {"altered trusted comment", trusted, true, false, "timestamp:1765900000\tfile:other", program,
       "The update's trusted comment does not match its signature."},
      {"another key's signature", other, true, false, "", program, other_key},
  };
  for (const auto& c : cases) {
    SigningKey::Options options;
    options.prehashed = c.prehashed;
    options.other_key_id = c.other_key_id;
    options.trusted_comment_shown = c.comment_shown;
    auto result =
        minisign::verify(c.verified, c.signer.sign(program, options), trusted.public_key_file());
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value()) << c.label << ": " << result.error();
    } else {
      ASSERT_FALSE(result.has_value()) << c.label;
      EXPECT_EQ(result.error(), c.error) << c.label;
    }
  }
}

TEST(Minisign, RefusesAnotherKeysSignatureEvenUnderTheTrustedKeyId) {
  SigningKey trusted = SigningKey::make();
  SigningKey impostor = SigningKey::make();
  impostor.key_id = trusted.key_id;
  const std::vector<std::uint8_t> program = {1, 2, 3};
  auto result = minisign::verify(program, impostor.sign(program, {}), trusted.public_key_file());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "The update's signature does not match its file.");
}

TEST(Minisign, RefusesMalformedKeysAndSignatures) {
  const SigningKey key = SigningKey::make();
  const std::vector<std::uint8_t> program = {1, 2, 3};
  const std::string good = key.sign(program, {});
  struct Case {
    std::string label;
    std::string signature;
    std::string public_key;
    std::string error;
  };
  const Case cases[] = {
      {"signature not base64", "@@@", key.public_key_file(),
       "The update's signature is not a valid signature file."},
      {"signature of two lines", testing::to_base64("untrusted comment: x\nRWQ=\n"),
       key.public_key_file(), "The update's signature is not a valid signature file."},
      {"key not base64", good, "***", "The update-signing key is not a valid public key."},
      {"key of one line", good, testing::to_base64("untrusted comment: x\n"),
       "The update-signing key is not a valid public key."},
  };
  for (const auto& c : cases) {
    auto result = minisign::verify(program, c.signature, c.public_key);
    ASSERT_FALSE(result.has_value()) << c.label;
    EXPECT_EQ(result.error(), c.error) << c.label;
  }
}

}  // namespace
}  // namespace olvy_os::updater
