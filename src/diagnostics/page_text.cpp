#include "diagnostics/page_text.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "files/path_text.hpp"

namespace olvy_os::diagnostics {
namespace {

// Published prefixes of four token families: an AI provider's secret API
// keys, JSON Web Tokens (base64 of `{"`), a code host's personal access
// tokens, and a chat workspace's tokens.
constexpr std::array<std::string_view, 4> token_prefixes = {"sk-", "eyJ", "ghp_", "xox"};

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Byte length of the first `limit` characters of `text`, and whether more follow.
std::pair<std::size_t, bool> first_chars(std::string_view text, std::size_t limit) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
    if (chars == limit) return {i, true};
    ++chars;
  }
  return {text.size(), false};
}

// The first `limit` characters as valid UTF-8 (invalid sequences become
// U+FFFD, each one character).
std::pair<std::string, bool> take_chars(std::string_view text, std::size_t limit) {
  auto [bytes, more] = first_chars(text, limit);
  std::string clean = files::lossy_utf8(text.substr(0, bytes));
  // Replacement characters can add characters to a prefix of invalid input.
  auto [clean_bytes, clean_more] = first_chars(clean, limit);
  clean.resize(clean_bytes);
  return {std::move(clean), more || clean_more};
}

// The code point starting at `text[i]` of valid UTF-8 text, and its length.
std::pair<std::uint32_t, std::size_t> decode_at(std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) return {byte, 1};
  const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  std::uint32_t point = byte & (0x7F >> length);
  for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
    point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  return {point, length};
}

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string_view core_of(std::string_view word) {
  while (!word.empty() && !is_ascii_alnum(word.front())) word.remove_prefix(1);
  while (!word.empty() && !is_ascii_alnum(word.back())) word.remove_suffix(1);
  return word;
}

bool is_bearer(std::string_view core) {
  constexpr std::string_view bearer = "bearer";
  if (core.size() != bearer.size()) return false;
  for (std::size_t i = 0; i < core.size(); ++i) {
    char c = core[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != bearer[i]) return false;
  }
  return true;
}

bool looks_like_token(std::string_view core) {
  if (core.size() < 20) return false;
  for (auto prefix : token_prefixes) {
    if (core.starts_with(prefix)) return true;
  }
  return false;
}

bool is_run_char(char c) {
  return is_ascii_alnum(c) || c == '-' || c == '_' || c == '.';
}

// The pieces of a word between characters that no token holds ("key=sk-…"
// gives "key" and "sk-…"), each without punctuation at its ends; empty pieces
// are left out.
std::vector<std::string_view> pieces_of(std::string_view word) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= word.size(); ++i) {
    if (i < word.size() && is_run_char(word[i])) continue;
    if (auto piece = core_of(word.substr(start, i - start)); !piece.empty())
      pieces.push_back(piece);
    start = i + 1;
  }
  return pieces;
}

struct WordFacts {
  bool secret = false;         // the word itself is masked
  bool before_secret = false;  // the next non-empty word is masked
};

WordFacts facts_of(std::string_view word) {
  const std::string_view core = core_of(word);
  WordFacts facts{looks_like_token(core), is_bearer(core)};
  // Tokens and bearer values glued to other text: "key=sk-…",
  // "Authorization:Bearer" followed by the value, "Bearer:value".
  const auto pieces = pieces_of(word);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (looks_like_token(pieces[i])) facts.secret = true;
    if (is_bearer(pieces[i]) && i + 1 < pieces.size()) facts.secret = true;
  }
  if (!pieces.empty() && is_bearer(pieces.back())) facts.before_secret = true;
  return facts;
}

}  // namespace

std::string sanitize_scope(std::string_view scope) {
  const std::string cut = take_chars(scope, scope_limit).first;
  std::string kept;
  for (char c : cut) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-') {
      kept.push_back(c);
    }
  }
  return kept.empty() ? std::string("app") : kept;
}

std::string sanitize_message(std::string_view message) {
  auto [cut, more] = take_chars(message, message_limit);
  std::string clean;
  clean.reserve(cut.size() + truncation_mark.size());
  for (std::size_t i = 0; i < cut.size();) {
    auto [point, length] = decode_at(cut, i);
    if (point <= 0x1F || (point >= 0x7F && point <= 0x9F)) {
      clean.push_back(' ');
    } else {
      clean.append(cut, i, length);
    }
    i += length;
  }
  if (more) clean.append(truncation_mark);
  return clean;
}

std::string scrub_secrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Set by a word that ends in "bearer"; cleared by the next non-empty word,
  // which is the credential. Empty words (double spaces) never take the mask,
  // or "Bearer  value" would leak the value.
  bool after_bearer = false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(' ', start);
    const std::string_view word =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const WordFacts facts = facts_of(word);
    if ((after_bearer && !word.empty()) || facts.secret) {
      out.append(redacted);
    } else {
      out.append(word);
    }
    if (!word.empty()) after_bearer = facts.before_secret;
    if (end == std::string_view::npos) break;
    out.push_back(' ');
    start = end + 1;
  }
  return out;
}

}  // namespace olvy_os::diagnostics
