/*
 * Turns a JSON description of a simulated Mac into a Scenario, or into one English sentence about
 * what is wrong with it. Full and partial documents take the same path: apply_to_scenario walks
 * the top-level keys and hands each to section, which replaces that part of a working copy. Nested
 * objects go to a reader per type, and those rest on small checks for numbers, flags, texts and
 * colours. An error travels up as std::unexpected, and the half-changed copy is dropped with it.
 * Apart from parsing, raise_windows reorders the window list of an existing scenario.
 */
#include "platform/sim/scenario.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "platform/sim/ax_tree.hpp"

namespace olvy_os::platform {
namespace {

using nlohmann::json;

// `what` is a predicate without its full stop: "displays[0]" and "has no \"id\"" give: The
// scenario's displays[0] has no "id". T defaults to void for checks that yield no value; readers
// name their own result type.
template <typename T = void>
std::expected<T, std::string> problem(std::string_view at, std::string_view what) {
  return std::unexpected(fmt::format("The scenario's {} {}.", at, what));
}

// Refuses unknown keys but says nothing of missing ones, which each reader checks itself. Callers
// test is_object first, because items() on a list would offer its indices as keys.
std::expected<void, std::string> only_keys(const json& object, std::string_view at,
                                           std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : object.items()) {
    if (std::ranges::find(known, key) == known.end()) {
      return problem(at, fmt::format("has an unknown key \"{}\"", key));
    }
  }
  return {};
}

// Integers pass as well, so 2 reads as 2.0, while a quoted "2" is refused.
std::expected<double, std::string> number(const json& value, std::string_view at) {
  if (!value.is_number()) return problem<double>(at, "must be a number");
  return value.get<double>();
}

template <typename Int>
std::expected<Int, std::string> whole(const json& value, std::string_view at, Int low, Int high) {
  // 3.0 is refused too, since the JSON reader stores it as a floating-point number.
  if (!value.is_number_integer()) return problem<Int>(at, "must be a whole number");
  // A number stored unsigned is compared as uint64: read as int64, 18446744073709551615 would
  // become -1 and slip under the upper bound.
  if (value.is_number_unsigned() ? value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)
                                 : (value.get<std::int64_t>() < static_cast<std::int64_t>(low) ||
                                    value.get<std::int64_t>() > static_cast<std::int64_t>(high))) {
    return problem<Int>(at, fmt::format("must be between {} and {}", low, high));
  }
  return static_cast<Int>(value.get<std::int64_t>());
}

// 0 and 1 are numbers in JSON, so they are refused rather than read as false and true.
std::expected<bool, std::string> boolean(const json& value, std::string_view at) {
  if (!value.is_boolean()) return problem<bool>(at, "must be true or false");
  return value.get<bool>();
}

// A text, or nothing for a missing key or null.
std::expected<std::optional<std::string>, std::string> optional_text(const json& object,
                                                                     std::string_view key,
                                                                     std::string_view at) {
  auto found = object.find(key);
  // An empty optional is a success here, not an error, so a caller tests the outer expected before
  // it looks at the text.
  if (found == object.end() || found->is_null()) return std::optional<std::string>{};
  if (!found->is_string())
    return problem<std::optional<std::string>>(fmt::format("{}.{}", at, key), "must be a text");
  return found->get<std::string>();
}

std::expected<Colour, std::string> colour(const json& value, std::string_view at) {
  auto bad = [&] { return problem<Colour>(at, "must be a colour written #RRGGBB"); };
  if (!value.is_string()) return bad();
  auto text = value.get<std::string>();
  // The fixed length of seven makes the three substr calls below stay in range and rules out short
  // forms such as #FFF.
  if (text.size() != 7 || text[0] != '#') return bad();
  unsigned parts[3];
  for (int i = 0; i < 3; ++i) {
    auto pair = text.substr(1 + 2 * i, 2);
    // Checked before stoul, which would accept a sign or leading space in the pair and throws when
    // it finds no digit at all. "#3A6EA5" splits at offsets 1, 3 and 5 into 3A, 6E and A5, that is
    // 58, 110 and 165.
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return bad();
    parts[i] = static_cast<unsigned>(std::stoul(pair, nullptr, 16));
  }
  return Colour{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
                static_cast<std::uint8_t>(parts[2])};
}

std::expected<Rect, std::string> rect(const json& value, std::string_view at) {
  if (!value.is_object()) return problem<Rect>(at, "must be an object with x, y, w and h");
  if (auto keys = only_keys(value, at, {"x", "y", "w", "h"}); !keys)
    return std::unexpected(keys.error());
  Rect out;
  // Each key is paired with the address of its field, so one loop body reads all four; a missing
  // key is an error, not a zero.
  for (auto [key, slot] : {std::pair{"x", &out.x}, {"y", &out.y}, {"w", &out.w}, {"h", &out.h}}) {
    if (!value.contains(key)) return problem<Rect>(at, fmt::format("has no \"{}\"", key));
    auto read = number(value[key], fmt::format("{}.{}", at, key));
    if (!read) return std::unexpected(read.error());
    *slot = *read;
  }
  // Zero width or height is allowed. The position has no limits here, so a display or window may
  // lie at negative coordinates.
  if (out.w < 0 || out.h < 0 || out.w > 100'000 || out.h > 100'000) {
    return problem<Rect>(at, "must have a width and height from 0 to 100000");
  }
  return out;
}

template <typename T>
using Parsed = std::expected<T, std::string>;

// Reads `expression` (an expected) into `target`, or returns its error.
#define OLVY_CONCAT_(a, b) a##b
// The extra level lets __LINE__ expand before ## pastes it, so each use gets its own variable,
// such as read_12. Pasting directly would name them all read___LINE__ and two uses in one scope
// would clash.
#define OLVY_CONCAT(a, b) OLVY_CONCAT_(a, b)
// Expands to three statements, so it needs a braced block: as the body of a braceless `if`, just
// the declaration would be conditional. The enclosing function must return a std::expected with a
// std::string error, and the value is moved into `target`.
#define OLVY_TRY(target, expression)                                                               \
  auto OLVY_CONCAT(read_, __LINE__) = (expression);                                                \
  if (!OLVY_CONCAT(read_, __LINE__)) return std::unexpected(OLVY_CONCAT(read_, __LINE__).error()); \
  target = std::move(*OLVY_CONCAT(read_, __LINE__))

// Needs `id` and `bounds`; every other key keeps the default of SimDisplay when it is absent.
// Whether an id repeats is checked in section, which sees the earlier displays.
Parsed<SimDisplay> display(const json& value, const std::string& at) {
  if (!value.is_object()) return problem<SimDisplay>(at, "must be an object");
  if (auto keys =
          only_keys(value, at, {"id", "bounds", "main", "scale", "fill", "capture", "row_padding"});
      !keys) {
    return std::unexpected(keys.error());
  }
  SimDisplay out;
  if (!value.contains("id")) return problem<SimDisplay>(at, "has no \"id\"");
  if (!value.contains("bounds")) return problem<SimDisplay>(at, "has no \"bounds\"");
  OLVY_TRY(out.id, whole<DisplayId>(value["id"], at + ".id", 1, UINT32_MAX));
  OLVY_TRY(out.bounds, rect(value["bounds"], at + ".bounds"));
  if (value.contains("main")) {
    OLVY_TRY(out.main, boolean(value["main"], at + ".main"));
  }
  if (value.contains("scale")) {
    OLVY_TRY(out.scale, number(value["scale"], at + ".scale"));
    if (!(out.scale > 0 && out.scale <= 4))
      return problem<SimDisplay>(at + ".scale", "must be above 0 and at most 4");
  }
  if (value.contains("fill")) {
    OLVY_TRY(out.fill, colour(value["fill"], at + ".fill"));
  }
  if (value.contains("capture")) {
    static const std::map<std::string, CaptureMode, std::less<>> modes{
        {"image", CaptureMode::image},
        {"no_image", CaptureMode::no_image},
        {"bits_per_pixel_24", CaptureMode::bits_per_pixel_24},
        {"no_data_provider", CaptureMode::no_data_provider},
        {"unreadable", CaptureMode::unreadable},
        {"short_buffer", CaptureMode::short_buffer}};
    // The type is tested first because get<std::string>() throws on a non-text value; such a value
    // ends up at modes.end() and gets the same message as an unknown name.
    auto found = value["capture"].is_string() ? modes.find(value["capture"].get<std::string>())
                                              : modes.end();
    if (found == modes.end()) {
      return problem<SimDisplay>(
          at + ".capture",
          "must be one of image, no_image, bits_per_pixel_24, no_data_provider, unreadable, "
          "short_buffer");
    }
    out.capture = found->second;
  }
  if (value.contains("row_padding")) {
    OLVY_TRY(out.row_padding,
             whole<std::size_t>(value["row_padding"], at + ".row_padding", 0, 4096));
  }
  // A capture holds every pixel at four bytes: past this a test's scenario
  // would ask for gigabytes rather than a picture.
  const double pixels = std::round(out.bounds.w * out.scale) * std::round(out.bounds.h * out.scale);
  // The product is kept as a double, so large sides cannot overflow before the comparison. A
  // display of 1512 by 982 points at scale 2 gives 3024 * 1964 = 5939136 pixels, well under the
  // limit of 67108864.
  if (pixels > static_cast<double>(max_display_pixels)) {
    return problem<SimDisplay>(
        at,
        fmt::format("is {:.0f} by {:.0f} pixels at its scale, more than the 64 megapixels "
                    "a simulated display may have",
                    std::round(out.bounds.w * out.scale), std::round(out.bounds.h * out.scale)));
  }
  return out;
}

// The bundle keys shared by running and installed applications.
std::expected<void, std::string> bundle_fields(const json& value, const std::string& at,
                                               SimBundle& out) {
  OLVY_TRY(out.path, optional_text(value, "path", at));
  OLVY_TRY(out.bundle_id, optional_text(value, "bundle_id", at));
  OLVY_TRY(out.team, optional_text(value, "team", at));
  // Without a "signature" key the team decides: with one the bundle counts as signed by it,
  // without one as unsigned.
  out.signature = out.team ? Signature::team : Signature::unsigned_code;
  if (value.contains("signature")) {
    const auto& signature = value["signature"];
    // Comparing a JSON value with a text is false for any other type, so a number or null falls
    // through to the error below. "team" and "broken" also need a team, while "apple" and
    // "unsigned" leave a given team in place.
    if (signature == "apple") {
      out.signature = Signature::apple;
    } else if (signature == "unsigned") {
      out.signature = Signature::unsigned_code;
    } else if (signature == "team" && out.team) {
      out.signature = Signature::team;
    } else if (signature == "broken" && out.team) {
      out.signature = Signature::broken;
    } else {
      return problem(at + ".signature",
                     "must be \"apple\" or \"unsigned\", or \"team\" or \"broken\" with a "
                     "\"team\" given");
    }
  }
  // A missing icon key means this grey, whereas an explicit null means that no icon can be made.
  // The two must stay distinct, so the default is set before the key is looked at.
  out.icon = Colour{0x8E, 0x8E, 0x93};
  if (value.contains("icon")) {
    if (value["icon"].is_null()) {
      out.icon.reset();
    } else {
      OLVY_TRY(out.icon, colour(value["icon"], at + ".icon"));
    }
  }
  return {};
}

Parsed<SimApp> app(const json& value, const std::string& at) {
  if (!value.is_object()) return problem<SimApp>(at, "must be an object");
  // The bundle keys sit flat beside the application's own, so this list must also name those that
  // bundle_fields reads; one left out would be refused before it was read.
  if (auto keys = only_keys(value, at,
                            {"name", "bundle_id", "pid", "path", "team", "signature", "icon",
                             "finished_launching", "refuses_activation"});
      !keys) {
    return std::unexpected(keys.error());
  }
  SimApp out;
  if (!value.contains("pid")) return problem<SimApp>(at, "has no \"pid\"");
  // The pid may be 0, and it is not compared with other applications here or in section, so
  // repeats are accepted.
  OLVY_TRY(out.pid, whole<std::int32_t>(value["pid"], at + ".pid", 0, INT32_MAX));
  OLVY_TRY(out.name, optional_text(value, "name", at));
  if (auto bundle = bundle_fields(value, at, out.bundle); !bundle)
    return std::unexpected(bundle.error());
  if (value.contains("finished_launching")) {
    OLVY_TRY(out.finished_launching,
             boolean(value["finished_launching"], at + ".finished_launching"));
  }
  if (value.contains("refuses_activation")) {
    OLVY_TRY(out.refuses_activation,
             boolean(value["refuses_activation"], at + ".refuses_activation"));
  }
  return out;
}

Parsed<SimBundle> installed(const json& value, const std::string& at) {
  if (!value.is_object()) return problem<SimBundle>(at, "must be an object");
  if (auto keys = only_keys(value, at, {"path", "bundle_id", "team", "signature", "icon"}); !keys) {
    return std::unexpected(keys.error());
  }
  SimBundle out;
  if (auto bundle = bundle_fields(value, at, out); !bundle) return std::unexpected(bundle.error());
  // bundle_fields accepts a missing or relative path, which is fine for a running application; an
  // installed one needs an absolute path. The order of the tests matters, as front() on an empty
  // text is undefined.
  if (!out.path || out.path->empty() || out.path->front() != '/') {
    return problem<SimBundle>(at + ".path", "must be an absolute path");
  }
  return out;
}

// Serves both permission sections: section passes one of the two pointers and null for the other,
// and values go to whichever is set. Absent keys leave their field alone, so the caller resets the
// struct first.
std::expected<void, std::string> permissions(const json& value, std::string_view at,
                                             PermissionState* state, PermissionPrompts* prompts) {
  if (!value.is_object()) return problem(at, "must be an object");
  if (auto keys =
          only_keys(value, at, {"accessibility", "screen_recording", "microphone", "calendar"});
      !keys) {
    return keys;
  }
  for (std::string_view key : {"accessibility", "screen_recording"}) {
    if (!value.contains(key)) continue;
    auto read = boolean(value[std::string(key)], fmt::format("{}.{}", at, key));
    if (!read) return std::unexpected(read.error());
    if (state) (key == "accessibility" ? state->accessibility : state->screen_recording) = *read;
    if (prompts)
      (key == "accessibility" ? prompts->accessibility : prompts->screen_recording) = *read;
  }
  for (std::string_view key : {"microphone", "calendar"}) {
    if (!value.contains(key)) continue;
    auto read = whole<int>(value[std::string(key)], fmt::format("{}.{}", at, key), 0, 4);
    if (!read) return std::unexpected(read.error());
    if (state) (key == "microphone" ? state->microphone : state->calendar) = *read;
    if (prompts) (key == "microphone" ? prompts->microphone : prompts->calendar) = *read;
  }
  return {};
}

Parsed<std::map<std::int32_t, json>> ax_section(const json& value) {
  if (!value.is_object())
    return problem<std::map<std::int32_t, json>>("ax", "must map process ids to node objects");
  std::map<std::int32_t, json> trees;
  for (const auto& [key, root] : value.items()) {
    auto at = fmt::format("ax[\"{}\"]", key);
    std::int32_t pid = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), pid);
    // The whole key must be consumed: "12a" stops early, "-5" parses but is negative, and an empty
    // key sets an error, so all three are refused.
    if (error != std::errc{} || end != key.data() + key.size() || pid < 0) {
      return problem<std::map<std::int32_t, json>>(
          at, "must be keyed by a process id written in digits");
    }
    // The tree is built here just to find errors while the scenario is being read; the result is
    // dropped and the raw JSON is kept.
    if (auto built = sim::build_ax_tree(pid, root, at); !built)
      return std::unexpected(built.error());
    trees[pid] = root;
  }
  return trees;
}

// Replaces one top-level part of `out`. Lists and maps are emptied first, so a partial scenario
// swaps a section whole and never appends to it. An error may leave `out` half filled, which is
// harmless because apply_to_scenario then discards it.
std::expected<void, std::string> section(Scenario& out, const std::string& key, const json& value) {
  if (key == "description") {
    if (!value.is_string()) return problem(key, "must be a text");
    out.description = value.get<std::string>();
  } else if (key == "displays") {
    if (!value.is_array()) return problem(key, "must be a list");
    out.displays.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
      SimDisplay read;
      OLVY_TRY(read, display(value[i], fmt::format("displays[{}]", i)));
      // Compares with the displays already accepted, so of two equal ids the later one is named in
      // the error.
      for (const auto& earlier : out.displays) {
        if (earlier.id == read.id)
          return problem(fmt::format("displays[{}].id", i), "repeats an earlier display's id");
      }
      out.displays.push_back(read);
    }
  } else if (key == "display_list_error") {
    if (value.is_null()) {
      out.display_list_error.reset();
    } else {
      OLVY_TRY(out.display_list_error, whole<int>(value, key, INT32_MIN, INT32_MAX));
    }
  } else if (key == "apps") {
    if (!value.is_array()) return problem(key, "must be a list");
    out.apps.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
      SimApp read;
      OLVY_TRY(read, app(value[i], fmt::format("apps[{}]", i)));
      out.apps.push_back(std::move(read));
    }
  } else if (key == "windows") {
    // null and [] differ: null leaves no list at all, [] an empty one. Entries are stored
    // unchecked, so code that reads them must test their type, as raise_windows does.
    if (value.is_null()) {
      out.windows.reset();
    } else if (value.is_array()) {
      out.windows = value.get<std::vector<json>>();
    } else {
      return problem(key, "must be a list (or null for a window server that gives no list)");
    }
  } else if (key == "frontmost_pid" || key == "self_pid") {
    // Both keys follow the same rule, so a reference picks the field; null clears it.
    auto& slot = key == "frontmost_pid" ? out.frontmost_pid : out.self_pid;
    if (value.is_null()) {
      slot.reset();
    } else {
      OLVY_TRY(slot, whole<std::int32_t>(value, key, 0, INT32_MAX));
    }
  } else if (key == "permissions") {
    // The reset returns keys missing from this section to their defaults: {"microphone": 3} also
    // sets accessibility back to true, whatever the base held.
    out.permissions = {};
    return permissions(value, key, &out.permissions, nullptr);
  } else if (key == "permission_prompts") {
    out.permission_prompts = {};
    return permissions(value, key, nullptr, &out.permission_prompts);
  } else if (key == "secure_input") {
    OLVY_TRY(out.secure_input, boolean(value, key));
  } else if (key == "ax") {
    OLVY_TRY(out.ax, ax_section(value));
  } else if (key == "installed") {
    if (!value.is_array()) return problem(key, "must be a list");
    out.installed.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
      SimBundle read;
      OLVY_TRY(read, installed(value[i], fmt::format("installed[{}]", i)));
      out.installed.push_back(std::move(read));
    }
  } else if (key == "default_browser") {
    if (value.is_null()) {
      out.default_browser.reset();
    } else if (value.is_string()) {
      out.default_browser = value.get<std::string>();
    } else {
      return problem(key, "must be a bundle identifier or null");
    }
  } else if (key == "event_creation_failures") {
    if (!value.is_array()) return problem(key, "must be a list");
    out.event_creation_failures.clear();
    for (const auto& kind : value) {
      // A value that is not a text differs from all three names and is refused here, so the get
      // below cannot throw. Repeated names fold together in the set.
      if (kind != "mouse" && kind != "scroll" && kind != "key") {
        return problem(key, "may hold only \"mouse\", \"scroll\" and \"key\"");
      }
      out.event_creation_failures.insert(kind.get<std::string>());
    }
  } else if (key == "open_failures") {
    if (!value.is_object()) return problem(key, "must map targets to error texts");
    out.open_failures.clear();
    for (const auto& [target, error] : value.items()) {
      if (!error.is_string()) return problem(key, "must map targets to error texts");
      out.open_failures[target] = error.get<std::string>();
    }
  } else if (key == "safari") {
    OLVY_TRY(out.safari, sim::parse_safari_section(value));
  } else {
    return std::unexpected(fmt::format("The scenario has an unknown key \"{}\".", key));
  }
  return {};
}

}  // namespace

// `base` is taken by value, so the caller's scenario is untouched on failure: either all sections
// apply or none do.
std::expected<Scenario, std::string> apply_to_scenario(Scenario base,
                                                       const nlohmann::json& partial) {
  if (!partial.is_object()) return std::unexpected("A scenario must be a JSON object.");
  // nlohmann::json keeps object keys sorted, so with faults in "windows" and "apps" the error
  // names "apps", whatever their order in the text.
  for (const auto& [key, value] : partial.items()) {
    if (auto applied = section(base, key, value); !applied) return std::unexpected(applied.error());
  }
  return base;
}

// Starting from a default Scenario makes every top-level key optional; {} gives a machine with no
// displays and no applications.
std::expected<Scenario, std::string> parse_scenario(const nlohmann::json& document) {
  return apply_to_scenario(Scenario{}, document);
}

#undef OLVY_TRY
#undef OLVY_CONCAT
#undef OLVY_CONCAT_

void raise_windows(Scenario& scenario, std::int32_t pid) {
  if (!scenario.windows) return;
  // The partition must be stable to keep the order within both groups: windows of pids 88, 304,
  // 303, 304 become 304, 304, 88, 303 when 304 is raised.
  std::ranges::stable_partition(*scenario.windows, [pid](const nlohmann::json& window) {
    // value() throws on anything but an object, so that is tested first. A window without a pid
    // yields null, which equals no number, and stays in the back group.
    return window.is_object() && window.value("pid", nlohmann::json()) == pid;
  });
}

}  // namespace olvy_os::platform
