// Prints one page script exactly as the host builds it, without a trailing
// line break, so a browser can run the very text the host would send:
//   browser-js-dump evaluate '1+1' 30000
//   browser-js-dump click --ref ref_3 --text Save
// Required arguments come in order; optional texts are given as --name VALUE
// and are absent (null in the script) when left out.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local/browser_js/actions.hpp"
#include "local/browser_js/evaluate.hpp"
#include "local/browser_js/js_str.hpp"
#include "local/browser_js/library.hpp"
#include "local/browser_js/reading.hpp"
#include "local/browser_js/script_template.hpp"
#include "local/browser_js/snippets.hpp"

namespace {

namespace browser_js = olvy_os::local::browser_js;

// A positional parameter by default, filled in the order listed; with optional set it is matched
// by name as --name VALUE and may be left out.
struct Param {
  std::string_view name;
  bool optional = false;
};

// The arguments of one call, keyed by parameter name. Keys and values are views into the script
// table and argv, so nothing here may outlive main's arguments.
class Values {
 public:
  // An option given twice keeps its last value.
  void set(std::string_view name, std::string_view value) { given_[name] = value; }
  // Throws std::out_of_range for a name that was not given, so builders use it only for required
  // parameters, which read_arguments guarantees are present; optional ones go through maybe.
  std::string_view text(std::string_view name) const { return given_.at(name); }
  std::optional<std::string_view> maybe(std::string_view name) const {
    auto found = given_.find(name);
    if (found == given_.end()) return std::nullopt;
    return found->second;
  }
  // Nothing when the argument is not a decimal integer of the type.
  template <typename Number>
  std::optional<Number> number(std::string_view name) const {
    const std::string_view value = text(name);
    Number out{};
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
    // Both checks are needed: from_chars stops quietly at the first foreign character, so "12x"
    // parses as 12 with end at the x, while "4294967296" for a 32-bit type sets error. A leading
    // space or plus sign is refused too.
    if (error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    return out;
  }

 private:
  std::map<std::string_view, std::string_view> given_;
};

using Build = std::function<std::optional<std::string>(const Values&)>;

// One row of the table: the name typed on the command line, the parameters read_arguments and
// usage go by, and the builder. main reports an empty result from build as a number that does not
// fit, so a builder should return nothing for that reason alone.
struct Script {
  std::string_view name;
  std::vector<Param> params;
  Build build;
};

// For scripts without parameters. The lambda keeps only the view and copies the text when called,
// so the characters must live as long as the table.
Build fixed(std::string_view text) {
  return [text](const Values&) { return std::optional<std::string>(text); };
}

// For scripts with a single number. Number cannot be deduced from a lambda, so callers spell it
// out, and that type sets the accepted range.
template <typename Number>
std::optional<std::string> with_number(const Values& v, std::string_view name,
                                       const std::function<std::string(Number)>& make) {
  auto number = v.template number<Number>(name);
  if (!number) return std::nullopt;
  return make(*number);
}

// Shared by the scripts that act on one element. All three are optional, so a call without any
// still builds a script, with each of them absent.
const std::vector<Param> target = {{"ref", true}, {"selector", true}, {"text", true}};

const std::vector<Script>& scripts() {
  static const std::vector<Script> table = {
      {"js-str", {{"TEXT"}}, [](const Values& v) { return browser_js::js_str(v.text("TEXT")); }},
      {"evaluate",
       {{"SCRIPT"}, {"CAP"}},
       [](const Values& v) {
         return with_number<std::uint32_t>(v, "CAP", [&](std::uint32_t cap) {
           return browser_js::evaluate(v.text("SCRIPT"), cap);
         });
       }},
      {"read-page",
       {{"CHAR_CAP"}, {"ELEMENT_CAP"}},
       [](const Values& v) -> std::optional<std::string> {
         // Two numbers are needed at once, which with_number does not cover; either one failing
         // yields nothing.
         auto chars = v.number<std::uint32_t>("CHAR_CAP");
         auto elements = v.number<std::uint32_t>("ELEMENT_CAP");
         if (!chars || !elements) return std::nullopt;
         return browser_js::read_page(*chars, *elements);
       }},
      {"find-elements",
       {{"QUERY"}, {"LIMIT"}},
       [](const Values& v) {
         return with_number<std::uint32_t>(v, "LIMIT", [&](std::uint32_t limit) {
           return browser_js::find_elements(v.text("QUERY"), limit);
         });
       }},
      {"click", target,
       [](const Values& v) {
         return browser_js::click(v.maybe("ref"), v.maybe("selector"), v.maybe("text"));
       }},
      {"hover", target,
       [](const Values& v) {
         return browser_js::hover(v.maybe("ref"), v.maybe("selector"), v.maybe("text"));
       }},
      {"describe", target,
       [](const Values& v) {
         return browser_js::describe(v.maybe("ref"), v.maybe("selector"), v.maybe("text"));
       }},
      {"select-option",
       {{"VALUE"}, {"ref", true}, {"selector", true}},
       [](const Values& v) {
         // VALUE is the only positional argument here, though it goes last in the call.
         return browser_js::select_option(v.maybe("ref"), v.maybe("selector"), v.text("VALUE"));
       }},
      {"fill-fields",
       {{"FIELDS_JSON"}},
       [](const Values& v) { return browser_js::fill_fields(v.text("FIELDS_JSON")); }},
      {"handle-dialog",
       {{"ACTION"}, {"prompt", true}},
       [](const Values& v) {
         return browser_js::handle_dialog(v.text("ACTION"), v.maybe("prompt"));
       }},
      {"key-press",
       {{"KEYS_JSON"}},
       [](const Values& v) { return browser_js::key_press(v.text("KEYS_JSON")); }},
      {"rect-probe", target,
       [](const Values& v) {
         // The probe is a template, so the values are turned into script text here, null when
         // absent, before they fill its slots.
         const std::string ref = browser_js::js_str_or_null(v.maybe("ref"));
         const std::string selector = browser_js::js_str_or_null(v.maybe("selector"));
         const std::string text = browser_js::js_str_or_null(v.maybe("text"));
         return browser_js::fill_slots(browser_js::rect_probe_template(),
                                       {{"REF", ref}, {"SELECTOR", selector}, {"TEXT", text}});
       }},
      {"scroll",
       {{"AMOUNT"}},
       [](const Values& v) {
         // Signed, so a negative amount such as -300 is accepted.
         return with_number<std::int64_t>(
             v, "AMOUNT", [](std::int64_t amount) { return browser_js::scroll(amount); });
       }},
      {"page-state", {}, fixed(browser_js::page_state_probe())},
      {"load-state", {}, fixed(browser_js::load_state())},
      {"console", {}, fixed(browser_js::console_read())},
      {"go-back", {}, fixed(browser_js::go_back())},
      {"viewport", {}, fixed(browser_js::viewport())},
      {"media-probe", {}, fixed(browser_js::media_probe())},
      {"sensitive-field-library", {}, fixed(browser_js::sensitive_field_library())},
      {"ref-library", {}, fixed(browser_js::ref_library())},
      {"path-and-label-library", {}, fixed(browser_js::path_and_label_library())},
      {"finder-library", {}, fixed(browser_js::finder_library())},
      {"interactive-selector", {}, fixed(browser_js::interactive_selector)},
  };
  return table;
}

int usage() {
  std::fputs("usage: browser-js-dump NAME [ARGUMENT...]\n", stderr);
  for (const Script& script : scripts()) {
    std::string line = "  " + std::string(script.name);
    for (const Param& param : script.params) {
      // For example "evaluate SCRIPT CAP" or "click [--ref TEXT] [--selector TEXT] [--text TEXT]".
      line += param.optional ? " [--" + std::string(param.name) + " TEXT]"
                             : " " + std::string(param.name);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return 2;
}

// The arguments in their slots, or nothing when they do not fit the script.
std::optional<Values> read_arguments(const Script& script,
                                     const std::vector<std::string_view>& args) {
  Values values;
  std::vector<std::string_view> required;
  for (const Param& param : script.params) {
    if (!param.optional) required.push_back(param.name);
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Param* option = nullptr;
    for (const Param& param : script.params) {
      // Only options this script declares count. Other text starting with two dashes is taken as a
      // positional value, so js-str --ref encodes the text "--ref".
      if (param.optional && args[i].starts_with("--") && args[i].substr(2) == param.name)
        option = &param;
    }
    if (option) {
      if (i + 1 == args.size()) return std::nullopt;
      // The next argument is consumed whatever it looks like: click --text --ref looks for the
      // text "--ref".
      values.set(option->name, args[++i]);
    } else if (next < required.size()) {
      values.set(required[next++], args[i]);
    } else {
      return std::nullopt;
    }
  }
  // Too few positional arguments; too many were refused in the loop. Options may stand before,
  // between or after them.
  if (next != required.size()) return std::nullopt;
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view name = argv[1];
  // Relies on the argc check above: with argc 2 the range is empty.
  const std::vector<std::string_view> args(argv + 2, argv + argc);
  for (const Script& script : scripts()) {
    if (script.name != name) continue;
    const auto values = read_arguments(script, args);
    if (!values) return usage();
    const auto text = script.build(*values);
    // The argument count already fits here, so only a value can be at fault and the message names
    // the script instead of listing the usage.
    if (!text) {
      std::fprintf(stderr, "browser-js-dump: a number of %s must be a decimal integer that fits.\n",
                   argv[1]);
      return 2;
    }
    // Written by length, so nothing is appended and a zero byte would not cut the text short.
    std::fwrite(text->data(), 1, text->size(), stdout);
    // Flushing here lets an output error show in the exit status, which it could not once main has
    // returned.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return usage();
}
