/*
 * Answers page commands about windows, the system opener and events by checking what the page
 * supplied and then calling the shell. Handlers that act on a window look it up by label on each
 * call, so a label no longer open becomes an error sentence, not a null pointer. Opening a window
 * goes in stages: read the options, judge the label, judge the address by the label's kind, check
 * the geometry, then hand one filled config to the shell. Destroying and closing only queue work.
 * The one state kept here is the listener counter.
 */
#include "facilities/window_commands.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <optional>
#include <type_traits>

#include <fmt/format.h>

#include "command/app.hpp"
#include "command/args.hpp"
#include "command/builder.hpp"
#include "command/host_events.hpp"
#include "context/app_context.hpp"
#include "context/identity.hpp"
#include "context/window.hpp"
#include "log/log.hpp"
#include "shell/shell.hpp"

namespace olvy_os::facilities::commands {
namespace {

// The calling window, or the sentence saying it is gone.
command::Result<shell::Window*> calling_window(const command::CommandContext& ctx) {
  // The label comes from the caller and not from an argument, so the zoom and scale commands act
  // on the caller's own window only.
  shell::Window* window = ctx.app.shell().window(ctx.caller.window_label);
  if (window == nullptr) {
    return std::unexpected(
        fmt::format("The window '{}' is not open any more.", ctx.caller.window_label));
  }
  return window;
}

}  // namespace

command::Result<void> set_webview_zoom(const command::CommandContext& ctx, double value) {
  // NaN fails every comparison, so `value <= 0` alone would let it through; isfinite stops it, and
  // the infinities, before any window is looked up.
  if (!std::isfinite(value) || value <= 0) {
    return std::unexpected(fmt::format("A page zoom must be a positive number, not {}.", value));
  }
  auto window = calling_window(ctx);
  if (!window) return std::unexpected(window.error());
  (*window)->set_zoom(value);
  return {};
}

command::Result<double> scale_factor(const command::CommandContext& ctx) {
  auto window = calling_window(ctx);
  if (!window) return std::unexpected(window.error());
  return (*window)->scale_factor();
}

command::Result<void> shell_open(const command::CommandContext& ctx, std::string path) {
  // The address is not repeated: it may carry private text.
  if (!context::opener_allows(path)) {
    return std::unexpected(
        std::string("Only web, mail and telephone addresses can be opened; this one was refused."));
  }
  // Reached only by addresses the check above allowed; a failure to open one is passed on in the
  // shell's own words.
  if (auto opened = ctx.app.shell().open(path); !opened) return std::unexpected(opened.error());
  return {};
}

}  // namespace olvy_os::facilities::commands

namespace olvy_os::facilities::commands {
namespace {

// Labels hold one-byte ASCII characters only, so this is a limit in characters as well.
constexpr std::size_t max_label_bytes = 200;
// The refusal sentence in emit_to spells out 128, so the two must change together.
constexpr std::size_t max_event_bytes = 128;
// Upper bound for width, height and both minimums; it also keeps the rounded value well inside an
// int.
constexpr double max_extent = 16384;
// Applies on both sides of zero, so positions left of or above the origin pass: -1920 is accepted,
// 100001 is not.
constexpr double max_offset = 100000;

// Written as explicit ranges, so the answer does not depend on the locale and the bytes of
// non-ASCII characters fail.
bool name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Settles which address rule and which background colour create_webview_window applies.
enum class WindowKind { panel, sign_in };

// An empty label passes the character test, because all_of holds for no characters, but then
// matches neither prefix and gives nothing.
std::optional<WindowKind> kind_of(std::string_view label) {
  if (label.size() > max_label_bytes || !std::ranges::all_of(label, name_character)) {
    return std::nullopt;
  }
  // The size test demands a name after the prefix: "detached-" has 9 bytes and is refused,
  // "detached-a" has 10 and is a panel. The prefixes are matched with their case.
  if (label.starts_with("detached-") && label.size() > 9) return WindowKind::panel;
  if (label.starts_with("oauth-") && label.size() > 6) return WindowKind::sign_in;
  return std::nullopt;
}

// The lambda takes unsigned char because a byte such as 0xC3 would be negative as a signed char
// and count as below 0x20. The backslash is included because browsers read it as "/" in web
// addresses.
bool has_control_or_space(std::string_view text) {
  return std::ranges::any_of(text,
                             [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '\\'; });
}

// A path of the app's own pages: "/..." and nothing that leaves the origin.
bool is_app_path(std::string_view url) {
  return url.starts_with('/') && !url.starts_with("//") && !has_control_or_space(url) &&
         url.find("://") == std::string_view::npos;
}

// An http or https address with a host and no user name or password.
bool is_sign_in_address(std::string_view url) {
  // Eight bytes are enough for the longer scheme, and a shorter address just gives a shorter copy.
  // Only this copy is lower-cased; `rest` is cut from the address as given.
  std::string lower(url.substr(0, 8));
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string_view rest;
  if (lower.starts_with("https://")) {
    rest = url.substr(8);
  } else if (lower.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  if (has_control_or_space(url)) return false;
  // Without a delimiter find_first_of gives npos and the whole rest is the authority. A rest of
  // "host:8443/cb?x=1" gives "host:8443"; "u:p@host/" gives "u:p@host" and is refused for its "@",
  // while an "@" after the first "/" does not matter.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The empty test must come first, since front() needs a character. A leading ":" is a port
  // without a host.
  return !authority.empty() && authority.find('@') == std::string_view::npos &&
         authority.front() != ':';
}

// An absent value gives `fallback` without a range check. A given value is checked before it is
// rounded: with `lowest` 1, 0.6 is refused although it would round to 1, while 800.5 passes and
// becomes 801.
command::Result<int> extent(std::optional<double> value, int fallback, double lowest,
                            std::string_view what) {
  if (!value) return fallback;
  if (!std::isfinite(*value) || *value < lowest || *value > max_extent) {
    return std::unexpected(fmt::format("A window's {} must be between {} and {} pixels, not {}.",
                                       what, lowest, max_extent, *value));
  }
  return static_cast<int>(std::lround(*value));
}

// The outer result fails on a bad number, while the inner optional is empty when the page gave
// none. The caller needs that difference, because 0 is a valid position.
command::Result<std::optional<int>> offset(std::optional<double> value, std::string_view what) {
  if (!value) return std::optional<int>();
  if (!std::isfinite(*value) || std::abs(*value) > max_offset) {
    return std::unexpected(
        fmt::format("A window's {} must be a screen position, not {}.", what, *value));
  }
  return std::optional<int>(static_cast<int>(std::lround(*value)));
}

// The window `label` names, else the caller's.
command::Result<shell::Window*> named_window(const command::CommandContext& ctx,
                                             const std::optional<std::string>& label) {
  // Only an absent label means the caller's window; a label that is given but not open is an error
  // and never falls back to the caller.
  const std::string& wanted = label ? *label : ctx.caller.window_label;
  shell::Window* window = ctx.app.shell().window(wanted);
  if (window == nullptr) {
    return std::unexpected(fmt::format("The window '{}' is not open any more.", wanted));
  }
  return window;
}

}  // namespace

command::Result<void> create_webview_window(const command::CommandContext& ctx,
                                            command::JsonObject options) {
  const auto& given = options.value;
  auto read_failed = std::optional<std::string>();
  // Keeps only the first error and answers a default value after a failure, so the reads below
  // need no check of their own and the page hears about the first bad key in reading order. The
  // tag argument lets T be deduced, as a lambda's template parameter cannot be named in a plain
  // call.
  auto get = [&]<typename T>(std::string_view key, std::type_identity<T>) -> T {
    auto value = command::args::read<T>(given, ctx.name, key);
    if (!value) {
      if (!read_failed) read_failed = value.error();
      return T{};
    }
    return std::move(*value);
  };
  using text = std::type_identity<std::string>;
  using number = std::type_identity<std::optional<double>>;
  using flag = std::type_identity<std::optional<bool>>;
  const std::string label = get("label", text{});
  const std::string url = get("url", text{});
  const auto title = get("title", std::type_identity<std::optional<std::string>>{});
  const auto width = get("width", number{});
  const auto height = get("height", number{});
  const auto min_width = get("minWidth", number{});
  const auto min_height = get("minHeight", number{});
  const auto x = get("x", number{});
  const auto y = get("y", number{});
  const auto center = get("center", flag{});
  const auto decorations = get("decorations", flag{});
  const auto resizable = get("resizable", flag{});
  const auto visible = get("visible", flag{});
  const auto focus = get("focus", flag{});
  const auto always_on_top = get("alwaysOnTop", flag{});
  // Must stay ahead of every use of the values: after a failed read they may be mere defaults,
  // such as an empty label.
  if (read_failed) return std::unexpected(*read_failed);

  // The kind comes before the address, because it picks the address rule: an app path for a panel,
  // a web address for a sign-in window.
  auto kind = kind_of(label);
  if (!kind) {
    return std::unexpected(std::string(
        "A window the interface opens is labelled \"detached-\" or \"oauth-\" and a name of "
        "letters, digits, \"-\" and \"_\"."));
  }
  // The address is not repeated: a sign-in address carries private text.
  if (*kind == WindowKind::panel && !is_app_path(url)) {
    return std::unexpected(std::string("A detached panel shows a page of Olvy OS only."));
  }
  if (*kind == WindowKind::sign_in && !is_sign_in_address(url)) {
    return std::unexpected(std::string(
        "A sign-in window shows an http or https address without a user name or password."));
  }
  shell::WindowConfig config;
  config.label = label;
  config.url = url;
  config.title = title.value_or(std::string(context::product_name));
  // A window without sizes is 800 by 600. Minimums may be 0, which is also their default, while a
  // real size starts at 1.
  auto w = extent(width, 800, 1, "width");
  if (!w) return std::unexpected(w.error());
  auto h = extent(height, 600, 1, "height");
  if (!h) return std::unexpected(h.error());
  auto mw = extent(min_width, 0, 0, "minimum width");
  if (!mw) return std::unexpected(mw.error());
  auto mh = extent(min_height, 0, 0, "minimum height");
  if (!mh) return std::unexpected(mh.error());
  auto left = offset(x, "x");
  if (!left) return std::unexpected(left.error());
  auto top = offset(y, "y");
  if (!top) return std::unexpected(top.error());
  config.width = *w;
  config.height = *h;
  config.min_width = *mw;
  config.min_height = *mh;
  // These test presence, not value, so a position of 0 counts as given. Both must be there: with
  // `x` alone, neither is set and the config keeps its own defaults.
  if (*left && *top) {
    config.x = *left;
    config.y = *top;
  }
  // With no flags given the window is decorated, resizable, visible and focused, but neither
  // centred nor kept on top.
  config.center = center.value_or(false);
  config.decorated = decorations.value_or(true);
  config.resizable = resizable.value_or(true);
  config.visible = visible.value_or(true);
  config.focused = focus.value_or(true);
  config.always_on_top = always_on_top.value_or(false);
  config.additional_browser_args = std::string(context::additional_browser_args);
  // Panels are the app's own dark pages; sign-in pages keep the default white.
  if (*kind == WindowKind::panel) config.background_color = context::main_window().background_color;
  // The page learns only success or failure; later commands find the window by its label.
  auto made = ctx.app.shell().create_window(config);
  if (!made) return std::unexpected(made.error());
  return {};
}

command::Result<void> window_destroy(const command::CommandContext& ctx,
                                     command::opt<std::string> label) {
  // Looked up now so that a label that is not open is answered as an error; the queued task has no
  // way to report one.
  auto window = named_window(ctx, label);
  if (!window) return std::unexpected(window.error());
  // After the answer: a page may destroy its own window.
  ctx.app.shell().post([&shell = ctx.app.shell(), name = (*window)->label()] {
    // The task carries the name and not the window pointer, because the window may be gone when it
    // runs. Two destroy commands in a row are therefore harmless: the second task finds nothing.
    if (auto* still = shell.window(name)) still->destroy();
  });
  return {};
}

command::Result<void> window_close(const command::CommandContext& ctx,
                                   command::opt<std::string> label) {
  auto window = named_window(ctx, label);
  if (!window) return std::unexpected(window.error());
  // Queued and looked up again by name, as in window_destroy; a window that has gone in the
  // meantime is passed over silently.
  ctx.app.shell().post([&shell = ctx.app.shell(), name = (*window)->label()] {
    if (auto* still = shell.window(name)) still->close();
  });
  return {};
}

command::Result<nlohmann::ordered_json> outer_position(const command::CommandContext& ctx,
                                                       command::opt<std::string> label) {
  auto window = named_window(ctx, label);
  if (!window) return std::unexpected(window.error());
  auto [left, top] = (*window)->outer_position();
  // The JSON library takes a list of pairs that each start with a string as an object, so this is
  // {"x": …, "y": …} and not an array of arrays.
  return nlohmann::ordered_json{{"x", left}, {"y", top}};
}

command::Result<nlohmann::ordered_json> outer_size(const command::CommandContext& ctx,
                                                   command::opt<std::string> label) {
  auto window = named_window(ctx, label);
  if (!window) return std::unexpected(window.error());
  auto [wide, high] = (*window)->outer_size();
  return nlohmann::ordered_json{{"width", wide}, {"height", high}};
}

command::Result<std::string> window_title(const command::CommandContext& ctx,
                                          command::opt<std::string> label) {
  auto window = named_window(ctx, label);
  if (!window) return std::unexpected(window.error());
  return (*window)->title();
}

command::Result<void> set_window_title(const command::CommandContext& ctx, std::string title,
                                       command::opt<std::string> label) {
  auto window = named_window(ctx, label);
  if (!window) return std::unexpected(window.error());
  (*window)->set_title(title);
  return {};
}

command::Result<std::vector<std::string>> get_all_windows(const command::CommandContext& ctx) {
  return ctx.app.shell().window_labels();
}

command::Result<void> emit_to(const command::CommandContext& ctx, std::string target,
                              std::string event, command::opt<command::JsonObject> payload) {
  // The empty test is needed because all_of is true for an empty name, and the length test before
  // it keeps the walk to 128 characters at most.
  const bool named =
      !event.empty() && event.size() <= max_event_bytes &&
      std::ranges::all_of(event, [](char c) { return name_character(c) || c == ':' || c == '/'; });
  if (!named) {
    return std::unexpected(std::string(
        "An event name is letters, digits, \"-\", \"_\", \":\" and \"/\", at most 128 of them."));
  }
  // Only the shell says that a window closes or is gone, and only the host
  // raises its own events: a page that could would fake cards and states.
  if (event.starts_with(command::host_events::shell_prefix)) {
    return std::unexpected(fmt::format("The event {} is sent by the shell only.", event));
  }
  if (command::host_events::is_reserved(event)) {
    return std::unexpected(
        fmt::format("The event {} is raised by the host only; a page cannot send it.", event));
  }
  // An absent payload is sent as JSON null. The explicit ordered_json gives both branches the same
  // type.
  nlohmann::ordered_json body =
      payload ? command::detail::ordered_copy(payload->value) : nlohmann::ordered_json(nullptr);
  ctx.app.shell().emit_to(std::move(target), std::move(event), std::move(body));
  return {};
}

command::Result<std::uint64_t> event_listen(const command::CommandContext& ctx, std::string event) {
  // One counter serves all windows. It is atomic, so concurrent calls get different numbers, and
  // it is raised before it is returned, so the first listener is 1.
  static std::atomic<std::uint64_t> next_listener{0};
  // For any other event nothing is registered here; the page just gets a number.
  if (event == shell::close_requested_event) {
    // Passing no label picks the caller's window, so a page cannot take over the close requests of
    // another one.
    auto window = named_window(ctx, std::nullopt);
    if (!window) return std::unexpected(window.error());
    (*window)->take_close_requests();
    // Until this, a close request closes the window without asking its page.
    log::info("olvy_os::facilities",
              fmt::format("Window '{}': its page takes its close requests.", (*window)->label()));
  }
  return ++next_listener;
}

}  // namespace olvy_os::facilities::commands
