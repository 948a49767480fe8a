/*
 * Builds the content security policy as an ordered list of directives, adds script sources for a
 * single page and flattens the result into a header value. default_policy combines fixed service
 * addresses with the hosts it is given. with_script_sources works on its own copy, so one base
 * policy can serve many pages, and to_header_value comes last because it yields plain text.
 */
#include "context/csp.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace olvy_os::context::csp {
namespace {

// Third-party services the interface talks to; not deployment values.
constexpr std::string_view ipc_loopback = "http://ipc.localhost";
constexpr std::string_view dev_server_http = "http://localhost:5173";
constexpr std::string_view dev_server_ws = "ws://localhost:5173";
// The local cloud stand-in's sibling service; it binds 127.0.0.1 only.
constexpr std::string_view cloud_standin_sibling = "http://127.0.0.1:8421";
// A leading "*." matches subdomains only, not the bare domain.
constexpr std::string_view livekit_domain = "*.livekit.cloud";
constexpr std::string_view sentry_domain = "*.sentry.io";
constexpr std::string_view stripe_api = "https://api.stripe.com";
constexpr std::string_view stripe_telemetry = "https://m.stripe.network";
constexpr std::string_view stripe_metrics = "https://q.stripe.com";
constexpr std::string_view stripe_script = "https://js.stripe.com";
constexpr std::string_view stripe_checkout = "https://checkout.stripe.com";
constexpr std::string_view stripe_hooks = "https://hooks.stripe.com";
constexpr std::string_view brandfetch_cdn = "https://cdn.brandfetch.io";
constexpr std::string_view fonts_styles = "https://fonts.googleapis.com";
constexpr std::string_view fonts_files = "https://fonts.gstatic.com";

std::string over(std::string_view scheme, std::string_view host) {
  return fmt::format("{}://{}", scheme, host);
}

}  // namespace

Policy default_policy(const Hosts& hosts) {
  auto s = [](std::string_view v) { return std::string(v); };
  std::vector<std::string> connect = {"'self'", "ipc:", s(ipc_loopback), s(dev_server_http),
                                      s(dev_server_ws)};
  // The run's cloud, unless it is the cloud app API the list names anyway.
  if (!hosts.cloud_origin.empty() && hosts.cloud_origin != over("https", hosts.cloud_app_api)) {
    connect.push_back(hosts.cloud_origin);
  }
  // Sockets need entries of their own, since an https source does not match a wss connection.
  connect.insert(connect.end(),
                 {s(cloud_standin_sibling), over("https", hosts.cloud_app_api),
                  over("wss", hosts.cloud_app_api), over("https", hosts.cloud_api),
                  over("wss", hosts.cloud_api), over("https", livekit_domain),
                  over("wss", livekit_domain), over("https", sentry_domain), s(stripe_api),
                  s(stripe_telemetry), s(stripe_metrics), s(brandfetch_cdn)});
  // Call recordings are played from the cloud's addresses, as the voice service's media is from its
  // own.
  std::vector<std::string> media = {"'self'", "data:", "blob:"};
  // Compared with both cloud hosts, because both are appended below and the origin would otherwise
  // be listed twice.
  if (!hosts.cloud_origin.empty() && hosts.cloud_origin != over("https", hosts.cloud_app_api) &&
      hosts.cloud_origin != over("https", hosts.cloud_api)) {
    media.push_back(hosts.cloud_origin);
  }
  media.insert(media.end(), {over("https", hosts.cloud_app_api), over("https", hosts.cloud_api),
                             over("https", livekit_domain)});
  Policy policy;
  // default-src is the fallback for fetch directives that are not listed, but base-uri and
  // form-action have no fallback and would be unrestricted if left out. Inline styles are allowed
  // here; inline scripts are not, and run only through the hashes or nonces that
  // with_script_sources adds.
  policy.directives = {
      {"default-src", {"'self'"}},
      {"connect-src", std::move(connect)},
      {"script-src", {"'self'", s(stripe_script)}},
      {"style-src", {"'self'", "'unsafe-inline'", s(fonts_styles)}},
      {"img-src", {"'self'", "data:", "blob:", "https:"}},
      {"media-src", std::move(media)},
      {"font-src", {"'self'", "data:", s(fonts_files)}},
      {"frame-src", {s(stripe_checkout), s(stripe_script), s(stripe_hooks)}},
      {"worker-src", {"'self'", "blob:"}},
      {"child-src", {"'self'", "blob:", s(stripe_script), s(stripe_checkout), s(stripe_hooks)}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"form-action", {"'self'"}},
  };
  return policy;
}

// Directives are joined by "; " and sources by a space, as in "default-src 'self'; object-src
// 'none'". A directive without sources is written as its name alone, and an empty policy gives an
// empty string.
std::string to_header_value(const Policy& policy) {
  std::string out;
  for (const auto& directive : policy.directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const auto& source : directive.sources) {
      out += ' ';
      out += source;
    }
  }
  return out;
}

// policy is taken by value, so the caller's policy stays as it was.
Policy with_script_sources(Policy policy, std::span<const std::string_view> extra) {
  auto it = std::ranges::find(policy.directives, "script-src", &Directive::name);
  if (it == policy.directives.end()) {
    policy.directives.push_back({"script-src", {}});
    // push_back may move the elements, so the iterator is taken anew.
    it = std::prev(policy.directives.end());
  }
  // Once script-src exists, default-src no longer applies to scripts; without 'self' a list of
  // hashes alone would block the page's own script files.
  if (std::ranges::find(it->sources, "'self'") == it->sources.end()) {
    it->sources.insert(it->sources.begin(), "'self'");
  }
  it->sources.reserve(it->sources.size() + extra.size());
  // Copies the text of each view, so the caller's strings need not outlive this call.
  for (auto source : extra) it->sources.emplace_back(source);
  return policy;
}

}  // namespace olvy_os::context::csp
