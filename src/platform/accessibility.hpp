#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace olvy_os::platform {

// A reference to one accessibility element, owned for as long as any copy
// lives. Two references are the same element when they hold the same object
// (identity, not equality of the elements), which is what seen-sets key on.
// A reference is only meaningful to the backend that made it.
class AxRef {
 public:
  AxRef() = default;
  explicit AxRef(std::shared_ptr<const void> element) : element_(std::move(element)) {}

  const void* identity() const { return element_.get(); }
  explicit operator bool() const { return element_ != nullptr; }
  friend bool operator==(const AxRef& a, const AxRef& b) { return a.identity() == b.identity(); }

  // For the backend that made the reference.
  const std::shared_ptr<const void>& object() const { return element_; }

 private:
  std::shared_ptr<const void> element_;
};

struct AxRefHash {
  std::size_t operator()(const AxRef& ref) const {
    return std::hash<const void*>{}(ref.identity());
  }
};

struct AxPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const AxPoint&, const AxPoint&) = default;
};

struct AxSize {
  double w = 0;
  double h = 0;
  friend bool operator==(const AxSize&, const AxSize&) = default;
};

// A value of a type no caller reads (a text range, a URL, ...), named by type.
struct AxOther {
  std::string type_name;
  friend bool operator==(const AxOther&, const AxOther&) = default;
};

// An attribute value in the form the system gives it. Numbers keep their kind:
// an integer number and a floating one are different alternatives.
struct AxValue {
  using List = std::vector<AxValue>;
  std::variant<std::string, bool, std::int64_t, double, AxPoint, AxSize, AxRef, List, AxOther> data;
};

// The system's accessibility error codes (0 is success).
using AxError = std::int32_t;
namespace ax_error {
inline constexpr AxError success = 0;
inline constexpr AxError failure = -25200;
inline constexpr AxError illegal_argument = -25201;
inline constexpr AxError invalid_element = -25202;
inline constexpr AxError cannot_complete = -25204;
inline constexpr AxError attribute_unsupported = -25205;
inline constexpr AxError action_unsupported = -25206;
inline constexpr AxError api_disabled = -25211;
inline constexpr AxError no_value = -25212;
}  // namespace ax_error

// The accessibility tree of other applications. Every call may block while the
// target application answers (up to the messaging time-out), so callers run on
// blocking-pool threads. Trust is checked through `Permissions`; an untrusted
// process gets `api_disabled` from every call here.
class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // The application element of the process. Always returns a reference, even
  // for a process that does not exist; reads on it then fail.
  virtual AxRef application_element(std::int32_t pid) = 0;

  // The value of the attribute `name` (for example "AXChildren"), or the
  // error code: `attribute_unsupported` or `no_value` when there is none,
  // `cannot_complete` when the application did not answer in time.
  virtual std::expected<AxValue, AxError> attribute_value(const AxRef& element,
                                                          std::string_view name) = 0;

  // The element's action names as given: items are usually texts, but nothing
  // guarantees it.
  virtual std::expected<std::vector<AxValue>, AxError> action_names(const AxRef& element) = 0;

  // Performs the named action; `success` or the system's error code.
  virtual AxError perform_action(const AxRef& element, std::string_view action) = 0;

  // Sets how long requests to this element wait for its application, in
  // seconds; applies to later calls on the same reference.
  virtual AxError set_messaging_timeout(const AxRef& element, double seconds) = 0;
};

}  // namespace olvy_os::platform
