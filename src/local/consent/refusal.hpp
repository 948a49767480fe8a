#pragma once

#include <string>
#include <string_view>

// The failure of every consent check: a sentence for the model and the user,
// and a kind for the few callers that branch on it (only `not_granted` leads
// to a consent card; every other kind is final).
namespace olvy_os::local::consent {

// The numbers are the kinds' stable order.
enum class RefusalKind {
  outside = 0,            // a path outside the workspace and the granted folders
  blocked = 1,            // an application on the safety block-list
  not_granted = 2,        // no grant for the application yet
  signature_changed = 3,  // the application's signing team differs or cannot be read
  sensitive = 4,          // a path that looks like a credential store
  protected_config = 5,   // the host's own permissions or configuration
};

struct ConsentRefusal {
  RefusalKind kind = RefusalKind::outside;
  std::string message;

  friend bool operator==(const ConsentRefusal&, const ConsentRefusal&) = default;
};

// The kind's standard sentence.
std::string_view refusal_text(RefusalKind kind);

// A refusal of that kind with its standard sentence.
ConsentRefusal refusal(RefusalKind kind);

// "Outside", "Blocked", "NotGranted", "SignatureChanged", "Sensitive", "Protected".
std::string_view kind_name(RefusalKind kind);

}  // namespace olvy_os::local::consent
