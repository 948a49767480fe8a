/*
 * Supplies scenarios from three sources: the JSON text built in here, a text given by the caller,
 * and a file, which the environment may name. All of them end in parse_scenario, so the same
 * checks apply whichever source is used. load_scenario_from_environment chooses between the
 * built-in scenario and load_scenario_file, which reads the bytes and leaves the rest to
 * parse_scenario_text. Bad input comes back as a sentence, and each layer adds what it knows, such
 * as the path of the file.
 */
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/sim/scenario.hpp"

namespace olvy_os::platform {
namespace {

// Kept in step with src/platform/sim/README.md.
constexpr std::string_view default_scenario_text = R"json({
  "description": "A laptop with an external monitor to its right; TextEdit in front, Safari on the external monitor.",
  "displays": [
    {"id": 1, "bounds": {"x": 0, "y": 0, "w": 1512, "h": 982}, "main": true, "scale": 2, "fill": "#3A6EA5"},
    {"id": 2, "bounds": {"x": 1512, "y": 0, "w": 1920, "h": 1080}, "fill": "#2F4F4F"}
  ],
  "apps": [
    {"name": "Finder", "bundle_id": "com.apple.finder", "pid": 301,
     "path": "/System/Library/CoreServices/Finder.app", "signature": "apple", "icon": "#1E90FF"},
    {"name": "Olvy OS", "bundle_id": "com.vezira.app", "pid": 302,
     "path": "/Applications/Olvy OS.app", "team": "VZR4A7P2Q9", "icon": "#E2725B"},
    {"name": "Safari", "bundle_id": "com.apple.Safari", "pid": 303,
     "path": "/Applications/Safari.app", "signature": "apple", "icon": "#0A84FF"},
    {"name": "TextEdit", "bundle_id": "com.apple.TextEdit", "pid": 304,
     "path": "/System/Applications/TextEdit.app", "signature": "apple", "icon": "#F5F5F5"},
    {"name": "Terminal", "bundle_id": "com.apple.Terminal", "pid": 305,
     "path": "/System/Applications/Utilities/Terminal.app", "signature": "apple", "icon": "#2B2B2B"},
    {"bundle_id": "com.apple.WebKit.WebContent", "pid": 306}
  ],
  "windows": [
    {"pid": 88, "layer": 24, "bounds": {"x": 0, "y": 0, "w": 1512, "h": 24}},
    {"pid": 88, "layer": 25, "bounds": {"x": 1400, "y": 0, "w": 30, "h": 24}},
    {"pid": 88, "layer": 24, "bounds": {"x": 1512, "y": 0, "w": 1920, "h": 24}},
    {"pid": 304, "layer": 0, "bounds": {"x": 120, "y": 110, "w": 760, "h": 560}, "fill": "#FFFFFF"},
    {"pid": 302, "layer": 0, "bounds": {"x": 920, "y": 80, "w": 560, "h": 840}, "fill": "#F5F0E8"},
    {"pid": 303, "layer": 0, "bounds": {"x": 1600, "y": 60, "w": 1700, "h": 960}, "fill": "#FAFAFA"},
    {"pid": 301, "layer": 0, "bounds": {"x": 2000, "y": 600, "w": 800, "h": 400}, "fill": "#ECECEC"}
  ],
  "frontmost_pid": 304,
  "self_pid": 302,
  "permissions": {"accessibility": true, "screen_recording": true, "microphone": 0, "calendar": 0},
  "permission_prompts": {"accessibility": true, "screen_recording": true, "microphone": 3, "calendar": 3},
  "secure_input": false,
  "installed": [
    {"path": "/Applications/Safari.app", "bundle_id": "com.apple.Safari", "signature": "apple", "icon": "#0A84FF"},
    {"path": "/Applications/Olvy OS.app", "bundle_id": "com.vezira.app", "team": "VZR4A7P2Q9", "icon": "#E2725B"},
    {"path": "/Applications/Google Chrome.app", "bundle_id": "com.google.Chrome", "team": "GC8N2XK4TL", "icon": "#34A853"},
    {"path": "/Applications/1Password.app", "bundle_id": "com.1password.1password", "team": "P9WQ3M6R2D", "icon": "#1A8CFF"},
    {"path": "/System/Applications/TextEdit.app", "bundle_id": "com.apple.TextEdit", "signature": "apple", "icon": "#F5F5F5"},
    {"path": "/System/Applications/Calendar.app", "bundle_id": "com.apple.iCal", "signature": "apple", "icon": "#FF3B30"},
    {"path": "/System/Applications/Notes.app", "bundle_id": "com.apple.Notes", "signature": "apple", "icon": "#FFD60A"},
    {"path": "/System/Applications/System Settings.app", "bundle_id": "com.apple.systempreferences", "signature": "apple", "icon": "#8E8E93"},
    {"path": "/System/Applications/Utilities/Terminal.app", "bundle_id": "com.apple.Terminal", "signature": "apple", "icon": "#2B2B2B"}
  ],
  "default_browser": "com.apple.Safari",
  "safari": {
    "windows": [
      {"id": 1, "tabs": [{"url": "https://example.com/", "title": "Example Domain"}]}
    ],
    "pages": {"https://example.com/": {"title": "Example Domain"}}
  },
  "ax": {
    "301": {"AXRole": "AXApplication", "AXTitle": "Finder",
      "AXChildren": [
        {"id": "downloads", "AXRole": "AXWindow", "AXTitle": "Downloads", "AXMain": true,
         "AXPosition": {"x": 2000, "y": 600}, "AXSize": {"w": 800, "h": 400}, "actions": ["AXRaise"],
         "AXChildren": [
           {"AXRole": "AXOutline", "AXDescription": "list view", "AXChildren": [
             {"AXRole": "AXRow", "AXChildren": [{"AXRole": "AXTextField", "AXValue": "report.pdf", "actions": ["AXShowMenu"]}]},
             {"AXRole": "AXRow", "AXChildren": [{"AXRole": "AXTextField", "AXValue": "photo.jpg", "actions": ["AXShowMenu"]}]}
           ]}
         ]}
      ],
      "AXWindows": [{"ref": "downloads"}], "AXMainWindow": {"ref": "downloads"}},
    "303": {"AXRole": "AXApplication", "AXTitle": "Safari",
      "AXChildren": [
        {"id": "page", "AXRole": "AXWindow", "AXTitle": "Example Domain", "AXMain": true,
         "AXPosition": {"x": 1600, "y": 60}, "AXSize": {"w": 1700, "h": 960}, "actions": ["AXRaise"],
         "AXChildren": [
           {"AXRole": "AXToolbar", "AXChildren": [
             {"AXRole": "AXButton", "AXDescription": "Back", "actions": ["AXPress"],
              "AXPosition": {"x": 1680, "y": 72}, "AXSize": {"w": 28, "h": 28}},
             {"AXRole": "AXTextField", "AXDescription": "Address and Search", "AXValue": "https://example.com/",
              "actions": ["AXConfirm", "AXShowMenu"], "AXPosition": {"x": 2200, "y": 72}, "AXSize": {"w": 500, "h": 28}}
           ]},
           {"AXRole": "AXGroup", "AXChildren": [
             {"AXRole": "AXWebArea", "AXTitle": "Example Domain", "AXChildren": [
               {"AXRole": "AXHeading", "AXTitle": "Example Domain"},
               {"AXRole": "AXStaticText", "AXValue": "This domain is for use in illustrative examples in documents."},
               {"AXRole": "AXLink", "AXTitle": "More information...", "actions": ["AXPress", "AXShowMenu"],
                "AXPosition": {"x": 1800, "y": 400}, "AXSize": {"w": 140, "h": 18}},
               {"AXRole": "AXTextField", "AXSubrole": "AXSecureTextField", "AXDescription": "Password",
                "actions": ["AXPress", "AXConfirm"]},
               {"AXRole": "AXButton", "AXTitle": "Sign in", "actions": ["AXPress"]}
             ]}
           ]}
         ]}
      ],
      "AXWindows": [{"ref": "page"}], "AXMainWindow": {"ref": "page"}},
    "304": {"AXRole": "AXApplication", "AXTitle": "TextEdit",
      "AXChildren": [
        {"id": "document", "AXRole": "AXWindow", "AXTitle": "Untitled", "AXMain": true, "AXFocused": true,
         "AXPosition": {"x": 120, "y": 110}, "AXSize": {"w": 760, "h": 560}, "actions": ["AXRaise"],
         "AXChildren": [
           {"AXRole": "AXButton", "AXSubrole": "AXCloseButton", "AXDescription": "close button", "actions": ["AXPress"],
            "AXPosition": {"x": 128, "y": 116}, "AXSize": {"w": 14, "h": 16}},
           {"AXRole": "AXScrollArea", "AXChildren": [
             {"AXRole": "AXTextArea", "AXValue": "Shopping list: eggs, milk, bread", "actions": ["AXShowMenu"],
              "AXPosition": {"x": 120, "y": 140}, "AXSize": {"w": 760, "h": 530}}
           ]}
         ]},
        {"AXRole": "AXMenuBar", "AXChildren": [
          {"AXRole": "AXMenuBarItem", "AXTitle": "File", "actions": ["AXPress", "AXCancel"]},
          {"AXRole": "AXMenuBarItem", "AXTitle": "Edit", "actions": ["AXPress", "AXCancel"]}
        ]}
      ],
      "AXWindows": [{"ref": "document"}], "AXMainWindow": {"ref": "document"}}
  }
})json";

}  // namespace

// Parsed on the first call and kept for the life of the program, so the reference stays valid and
// later calls cost nothing. C++ makes this initialisation happen once even when threads race for
// it. The text must stay valid JSON when it is edited, because parse throws on a syntax error
// instead of answering one.
const nlohmann::json& default_scenario_json() {
  static const nlohmann::json document = nlohmann::json::parse(default_scenario_text);
  return document;
}

Scenario default_scenario() {
  // The built-in text is checked by its own test; should it ever fail to
  // parse, an empty machine is safer than none.
  auto parsed = parse_scenario(default_scenario_json());
  // The fallback covers an error answered by parse_scenario, such as an unknown key or a value out
  // of range. Each call parses the sections afresh and returns a separate Scenario, so a caller
  // may change its own without affecting the next.
  return parsed ? *parsed : Scenario{};
}

// Works in two stages with separate handlers, so that the sentence tells broken JSON from JSON
// with unsuitable content. Errors that parse_scenario answers itself pass through unchanged; the
// handlers deal with exceptions of the JSON library.
std::expected<Scenario, std::string> parse_scenario_text(std::string_view json_text) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(json_text);
  } catch (const nlohmann::json::parse_error& error) {
    // parse_error derives from json::exception, so its handler has to come first or the general
    // one would take it and the position would be lost. The library counts bytes from 1.
    return std::unexpected(fmt::format("The scenario is not valid JSON (at byte {}).", error.byte));
  } catch (const nlohmann::json::exception&) {
    // The reader's other refusal: a number beyond the range of a double.
    return std::unexpected(std::string("The scenario holds a number too large to read."));
  }
  try {
    return parse_scenario(document);
  } catch (const nlohmann::json::exception&) {
    // Catches what the readers did not test before converting a value, so a mistyped entry becomes
    // a sentence instead of an exception in the caller.
    return std::unexpected(std::string("The scenario holds a value of a type it cannot use."));
  }
}

// Every failure names the path: one sentence for a file that cannot be opened, another that wraps
// the reason given by parse_scenario_text.
std::expected<Scenario, std::string> load_scenario_file(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are on disk, so the byte position in a syntax error
  // matches the file even where text mode would translate line ends.
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return std::unexpected(fmt::format("Could not read the scenario file {}.", path.string()));
  std::ostringstream content;
  // An empty file adds nothing to the stream, so the parser gets an empty text and refuses it as
  // invalid JSON.
  content << file.rdbuf();
  auto scenario = parse_scenario_text(content.str());
  if (!scenario) {
    auto reason = scenario.error();
    // The reason becomes the second half of a sentence, so its capital is lowered: "The scenario's
    // displays must be a list." ends up as "could not be used: the scenario's displays must be a
    // list." The cast matters because tolower is undefined for a negative char.
    if (!reason.empty())
      reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return std::unexpected(
        fmt::format("The scenario file {} could not be used: {}", path.string(), reason));
  }
  return scenario;
}

// A named file that fails is reported and not replaced by the built-in scenario, so a mistyped
// path cannot pass unnoticed. With no file named, the answer is always a scenario.
std::expected<Scenario, std::string> load_scenario_from_environment() {
  // getenv needs a terminated string, which a string_view does not promise, hence the temporary
  // std::string; it lives until the call is over. The returned pointer belongs to the environment,
  // so it is used at once and not kept.
  const char* named = std::getenv(std::string(scenario_setting).c_str());
  // The null test must come before the dereference. A variable set to an empty text counts as
  // unset, so OLVY_SCENARIO= selects the built-in scenario instead of trying to open a file with
  // no name.
  if (named == nullptr || *named == '\0') return default_scenario();
  // A relative path is resolved against the working directory of the process.
  return load_scenario_file(named);
}

}  // namespace olvy_os::platform
