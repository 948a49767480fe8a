#include "local/jit/commands.hpp"

#include <exception>

#include <fmt/format.h>

#include "local/jit/cards.hpp"
#include "command/app.hpp"
#include "command/guarded.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::local::jit {

using main::guarded;

asio::awaitable<main::Result<void>> local_grant_request_respond(const main::CommandContext& ctx,
                                                                std::string nonce, bool allow) {
  const main::App& app = ctx.app;
  auto work = [&app, nonce = std::move(nonce), allow] {
    return guarded("Grant response failed", [&] {
      return registry().respond(nonce, allow,
                                [&app](GrantKind kind, const std::string& subject,
                                       const std::string& display_name) {
                                  return apply_grant(app, kind, subject, display_name);
                                });
    });
  };
  auto task = ctx.app.runtime().run_blocking(std::move(work));
  main::Result<void> result = co_await std::move(task);
  co_return result;
}

asio::awaitable<main::Result<void>> local_ensure_folder(const main::CommandContext& ctx,
                                                        std::string path, std::string action) {
  const main::App& app = ctx.app;
  auto work = [&app, path = std::move(path), action = std::move(action)] {
    return guarded("Folder check failed", [&] { return ensure_folder(app, path, action); });
  };
  auto task = ctx.app.runtime().run_blocking(std::move(work));
  main::Result<void> result = co_await std::move(task);
  co_return result;
}

}  // namespace olvy_os::local::jit
