#pragma once

#include <memory>
#include <string>
#include <string_view>

// Console lines with their secrets masked. The web view's console in test runs
// (and any other line the host passes on) can carry a session token in an
// address ("...?token=eyJ...") or a header; the masked line keeps its shape
// with the secret replaced.
namespace olvy_os::log {

inline constexpr std::string_view masked_value = "[masked]";

// `line` with the value of every query parameter named token, access_token,
// code or password (after "?", "&" or ";", any letter case) and the credential
// after every "Bearer " replaced by `masked_value`. Anything else is kept.
std::string mask_secrets(std::string_view line);

// Everything written to one descriptor (standard output, say), including by
// child processes that inherit it, passes through `mask_secrets` line by line
// before it reaches where the descriptor led. Restores the descriptor when it
// goes away, passing on what was written until then.
class ConsoleMask {
 public:
  // Nothing when no pipe or thread could be made; the descriptor is then left as it was.
  static std::unique_ptr<ConsoleMask> install(int fd);
  ~ConsoleMask();
  ConsoleMask(const ConsoleMask&) = delete;
  ConsoleMask& operator=(const ConsoleMask&) = delete;

  struct State;

 private:
  explicit ConsoleMask(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace olvy_os::log
