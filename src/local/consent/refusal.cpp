/*
 * Gives each refusal kind its sentence and its short name, and builds the refusal value the
 * consent checks return. Both lookups are plain switches over the same enum, so a new kind needs a
 * case in each.
 */
#include "local/consent/refusal.hpp"

namespace olvy_os::local::consent {

std::string_view refusal_text(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::outside:
      return "That path is outside the folders you granted access to.";
    case RefusalKind::blocked:
      return "That application is on the safety block-list and can never be driven.";
    case RefusalKind::not_granted:
      return "You haven't allowed Kesh to control this app yet. A card on screen asks for it; "
             "nothing runs until it is allowed there.";
    case RefusalKind::signature_changed:
      return "That application's code signature has changed since you allowed it.";
    case RefusalKind::sensitive:
      return "That path contains sensitive credentials and is blocked.";
    case RefusalKind::protected_config:
      return "The companion cannot modify its own permissions or configuration.";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an integer.
  return "That was refused.";
}

ConsentRefusal refusal(RefusalKind kind) {
  // Copies the sentence into an owned string, so a caller may replace or move the message.
  return ConsentRefusal{kind, std::string(refusal_text(kind))};
}

std::string_view kind_name(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::outside:
      return "Outside";
    case RefusalKind::blocked:
      return "Blocked";
    case RefusalKind::not_granted:
      return "NotGranted";
    case RefusalKind::signature_changed:
      return "SignatureChanged";
    case RefusalKind::sensitive:
      return "Sensitive";
    // The one name that differs from its enumerator: "Protected", without "Config".
    case RefusalKind::protected_config:
      return "Protected";
  }
  return "Unknown";
}

}  // namespace olvy_os::local::consent
