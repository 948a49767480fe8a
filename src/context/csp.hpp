#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The content security policy of the app's pages.
namespace olvy_os::context::csp {

struct Directive {
  std::string name;
  std::vector<std::string> sources;

  friend bool operator==(const Directive&, const Directive&) = default;
};

struct Policy {
  std::vector<Directive> directives;

  friend bool operator==(const Policy&, const Policy&) = default;
};

// Vendor host names come from the deployment settings and the cloud origin
// from the run; everything else is fixed.
struct Hosts {
  std::string cloud_app_api;  // e.g. "app.example.com"
  std::string cloud_api;
  std::string cloud_origin;  // the run's cloud, e.g. "http://127.0.0.1:41234"; none when empty
};

// The shipped policy: 13 directives in their fixed order.
Policy default_policy(const Hosts& hosts);

// "name src src; name src; ..." as sent in the header.
std::string to_header_value(const Policy& policy);

// The policy with `extra` appended to "script-src" ("'self'" put first when
// the directive lacks it; the directive added when missing).
Policy with_script_sources(Policy policy, std::span<const std::string_view> extra);

}  // namespace olvy_os::context::csp
