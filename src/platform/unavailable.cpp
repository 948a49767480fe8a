/*
 * Gives every platform interface a default that fails by naming the method called. Methods whose
 * error type is a string return the sentence as that error; the others go through refuse, which
 * throws it inside NotAvailable. services presents one object as the whole set of backends, so a
 * test double can override a few methods and leave the rest to fail loudly.
 */
#include "platform/unavailable.hpp"

#include <fmt/format.h>

namespace olvy_os::platform {

// Both ways of failing build their text here, so a test sees the same wording whether the error is
// returned or thrown.
std::string not_available_sentence(std::string_view method) {
  return fmt::format("{} is not available here.", method);
}

namespace {

// Being [[noreturn]] lets methods with a result type end in this call without a return statement.
[[noreturn]] void refuse(std::string_view method) {
  throw NotAvailable(not_available_sentence(method));
}

}  // namespace

// The error type here is int, which cannot carry the sentence, so this throws despite returning
// std::expected.
std::expected<std::vector<DisplayId>, int> Unavailable::active_display_ids(std::size_t) {
  refuse("active_display_ids");
}

DisplayId Unavailable::main_display_id() {
  refuse("main_display_id");
}

Rect Unavailable::display_bounds(DisplayId) {
  refuse("display_bounds");
}

// An empty optional is an answer a backend may really give, so returning one would hide the
// unexpected call.
std::optional<std::vector<WindowDescription>> Unavailable::on_screen_windows() {
  refuse("on_screen_windows");
}

std::optional<DisplayImage> Unavailable::capture_display(DisplayId) {
  refuse("capture_display");
}

std::vector<RunningApplication> Unavailable::running_applications() {
  refuse("running_applications");
}

std::optional<RunningApplication> Unavailable::frontmost_application() {
  refuse("frontmost_application");
}

std::optional<RunningApplication> Unavailable::application_with_pid(std::int32_t) {
  refuse("application_with_pid");
}

bool Unavailable::activate_application(std::int32_t) {
  refuse("activate_application");
}

std::int32_t Unavailable::own_pid() {
  refuse("own_pid");
}

// The error is already a string, so the sentence travels in the result and the caller's ordinary
// error path handles it.
std::expected<std::vector<std::string>, std::string> Unavailable::folder_entries(std::string_view) {
  return std::unexpected(not_available_sentence("folder_entries"));
}

std::optional<std::string> Unavailable::bundle_id_at(std::string_view) {
  refuse("bundle_id_at");
}

std::optional<std::string> Unavailable::application_path_for_bundle_id(std::string_view) {
  refuse("application_path_for_bundle_id");
}

std::optional<std::string> Unavailable::default_web_browser_path() {
  refuse("default_web_browser_path");
}

std::optional<Bitmap> Unavailable::icon_bitmap(std::string_view, double) {
  refuse("icon_bitmap");
}

AxRef Unavailable::application_element(std::int32_t) {
  refuse("application_element");
}

// AxError has no room for the sentence either, so the accessibility methods throw rather than pose
// as a failed element.
std::expected<AxValue, AxError> Unavailable::attribute_value(const AxRef&, std::string_view) {
  refuse("attribute_value");
}

std::expected<std::vector<AxValue>, AxError> Unavailable::action_names(const AxRef&) {
  refuse("action_names");
}

AxError Unavailable::perform_action(const AxRef&, std::string_view) {
  refuse("perform_action");
}

AxError Unavailable::set_messaging_timeout(const AxRef&, double) {
  refuse("set_messaging_timeout");
}

bool Unavailable::post_mouse(std::int32_t, const MouseEvent&) {
  refuse("post_mouse");
}

bool Unavailable::post_scroll(std::int32_t, const ScrollEvent&) {
  refuse("post_scroll");
}

bool Unavailable::post_key(std::int32_t, const KeyEvent&) {
  refuse("post_key");
}

bool Unavailable::secure_input_enabled() {
  refuse("secure_input_enabled");
}

bool Unavailable::accessibility_trusted() {
  refuse("accessibility_trusted");
}

bool Unavailable::request_accessibility_trust() {
  refuse("request_accessibility_trust");
}

bool Unavailable::screen_capture_allowed() {
  refuse("screen_capture_allowed");
}

bool Unavailable::request_screen_capture() {
  refuse("request_screen_capture");
}

int Unavailable::microphone_status() {
  refuse("microphone_status");
}

// With no result to carry a failure, throwing is the only way to report the call.
void Unavailable::request_microphone_access() {
  refuse("request_microphone_access");
}

int Unavailable::calendar_status() {
  refuse("calendar_status");
}

void Unavailable::request_calendar_access() {
  refuse("request_calendar_access");
}

// Returned rather than thrown, so to the caller it looks like a process run that failed with this
// message.
std::expected<ProcessOutcome, std::string> Unavailable::run_process(const ProcessRequest&) {
  return std::unexpected(not_available_sentence("run_process"));
}

std::expected<void, std::string> Unavailable::open(std::string_view) {
  return std::unexpected(not_available_sentence("open"));
}

std::chrono::system_clock::time_point Unavailable::system_now() {
  refuse("system_now");
}

std::chrono::steady_clock::time_point Unavailable::steady_now() {
  refuse("steady_now");
}

// Throws at once without waiting, so a double used with code that sleeps must override this.
void Unavailable::sleep_for(std::chrono::nanoseconds) {
  refuse("sleep_for");
}

// The same object fills all twelve places, each through a different base class. That includes the
// clock, which SimulatedMac::services takes from its caller instead.
Services Unavailable::services() {
  return Services{*this, *this, *this, *this, *this, *this,
                  *this, *this, *this, *this, *this, *this};
}

}  // namespace olvy_os::platform
