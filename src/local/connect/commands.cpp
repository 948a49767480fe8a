/*
 * Routes a connect request by the name given: a Chromium browser goes to the pairing card, Safari
 * to the automation check, and anything else to the running-application path. The coroutine only
 * normalises the text and picks the route; the work that may wait is packed into a lambda and
 * awaited on the blocking pool.
 */
#include "local/connect/commands.hpp"

#include <fmt/format.h>

#include "command/app.hpp"
#include "command/guarded.hpp"
#include "local/browser/automation.hpp"
#include "local/browser_chromium/relay.hpp"
#include "runtime/runtime.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::connect::commands {

command::Result<DefaultBrowser> browser_default(const command::CommandContext& ctx) {
  return connect::browser_default(ctx.app);
}

asio::awaitable<command::Result<std::string>> local_connect_app(const command::CommandContext& ctx,
                                                                std::string app, std::string action,
                                                                command::opt<std::string> actor) {
  // The work lambdas capture this reference, so the App must outlive the awaited job.
  const command::App& host = ctx.app;
  const std::string trimmed(text::trim(app));
  if (trimmed.empty()) co_return std::unexpected(std::string("No app was named to connect."));
  // The lower-cased copy serves only to choose the route: " Chrome " becomes "chrome" and matches
  // the browser table.
  const auto query = text::to_lower(trimmed);

  if (auto browser = chromium_match(query)) {
    // Any linked extension counts, whichever browser it runs in.
    const auto connected = fmt::format("{} is connected.", browser->name);
    // With an extension already linked, the answer comes back at once, without a card or a pool
    // job.
    if (browser_chromium::chromium_status(host).connected) co_return connected;
    // The browser entry, action and actor are copied into the lambda, so the job does not depend
    // on this block's locals.
    auto work = [&host, browser = *browser, action, actor]() -> command::Result<std::string> {
      return command::guarded(
          "The pairing card did not finish", [&]() -> command::Result<std::string> {
            if (auto paired = connect_chromium(host, std::string(browser.bundle_id),
                                               std::string(browser.name), action, actor);
                !paired) {
              return std::unexpected(paired.error());
            }
            return fmt::format("{} is connected.", browser.name);
          });
    };
    co_return co_await host.runtime().run_blocking(std::move(work));
  }

  // Safari has no entry in the Chromium table, so its name and bundle id are matched here, again
  // as whole text.
  if (query == "safari" || query == "com.apple.safari") {
    auto work = [&host]() -> command::Result<std::string> {
      return command::guarded("The Safari connect check did not finish",
                              [&]() -> command::Result<std::string> {
                                if (auto allowed = browser::ensure_automation(host); !allowed) {
                                  return std::unexpected(allowed.error());
                                }
                                return std::string("Safari is connected.");
                              });
    };
    co_return co_await host.runtime().run_blocking(std::move(work));
  }

  // Passes the trimmed text rather than the lower-cased query, so a failure sentence quotes the
  // application with the capitals the caller used.
  auto work = [&host, trimmed, action, actor]() -> command::Result<std::string> {
    return command::guarded("The connect check did not finish",
                            [&] { return connect_other_app(host, trimmed, action, actor); });
  };
  co_return co_await host.runtime().run_blocking(std::move(work));
}

}  // namespace olvy_os::local::connect::commands
