/*
 * Finds a running application, takes it through a chain of gates and presses one control in it. A
 * refusal at any step returns its sentence at once, so the press happens only after all of them
 * have passed. The lookup comes before the application gates because they need the bundle id, name
 * and pid it finds.
 */
#include "local/act/click_element.hpp"

#include <fmt/format.h>

#include "command/app.hpp"
#include "local/act/app_gate.hpp"
#include "local/act/indicator.hpp"
#include "local/apps.hpp"
#include "local/ax/live.hpp"
#include "local/jit/cards.hpp"
#include "local/screen/gate.hpp"
#include "platform/services.hpp"
#include "text/unicode.hpp"

namespace olvy_os::local::act {

std::expected<std::string, std::string> click_element_blocking(
    const command::App& app, std::string_view app_text, std::string_view locator,
    const std::optional<std::string>& actor) {
  const auto& machine = app.machine();
  if (auto trusted = jit::ensure_accessibility(app, "press a control on the screen"); !trusted) {
    return std::unexpected(std::move(trusted.error()));
  }
  const auto name = text::trim(app_text);
  auto target = apps::find_app(machine.running_applications, name);
  if (!target) return std::unexpected(fmt::format("No running app matches \"{}\".", name));
  // Compares process ids, so the refusal holds whichever name or bundle id was used to find the
  // application.
  if (target->pid == machine.running_applications.own_pid()) {
    return std::unexpected(std::string("Olvy OS never drives its own window."));
  }
  // Here a value means refusal, the reverse of the expected results around it.
  if (auto refused = screen::gate_app(target->bundle_id, target->name)) {
    return std::unexpected(std::move(*refused));
  }
  if (auto drivable = ensure_app_drivable(app, target->bundle_id, target->name,
                                          fmt::format("click a control in {}", target->name), actor,
                                          target->pid);
      !drivable) {
    return std::unexpected(std::move(drivable.error()));
  }

  // Declared outside the block so that the result outlives the indicator, whose scope covers just
  // the press.
  std::expected<ax::AxElement, std::string> pressed;
  {
    DrivingIndicator indicator(app, fmt::format("Clicking in {}", target->name), actor);
    pressed = ax::live::perform_at_locator_live(machine.accessibility, machine.permissions,
                                                target->pid, locator, "AXPress");
  }
  if (!pressed) return std::unexpected(std::move(pressed.error()));
  // A control named "Save" in Editor answers: Pressed "Save" in Editor. Without a name, "the
  // element" stands in its place.
  return fmt::format("Pressed \"{}\" in {}.", pressed->name.value_or("the element"), target->name);
}

}  // namespace olvy_os::local::act
