// Prints one page script exactly as the host builds it, without a trailing
// line break, so a browser can run the very text the host would send:
//   browser-js-dump evaluate '1+1' 30000
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "local/browser_js/evaluate.hpp"
#include "local/browser_js/js_str.hpp"
#include "local/browser_js/library.hpp"
#include "local/browser_js/snippets.hpp"

namespace {

namespace browser_js = olvy_os::local::browser_js;
using Args = std::span<const std::string_view>;

template <typename Number>
std::optional<Number> number(std::string_view text) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Script {
  std::string_view name;
  std::string_view arguments;  // for the usage text; one word per argument
  std::size_t count;
  // Nothing when an argument does not read as its kind.
  std::function<std::optional<std::string>(Args)> build;
};

std::optional<std::string> fixed(std::string_view text) {
  return std::string(text);
}

const std::vector<Script>& scripts() {
  static const std::vector<Script> table = {
      {"js-str", "TEXT", 1, [](Args a) { return fixed(browser_js::js_str(a[0])); }},
      {"evaluate", "SCRIPT CAP", 2,
       [](Args a) -> std::optional<std::string> {
         auto cap = number<std::uint32_t>(a[1]);
         if (!cap) return std::nullopt;
         return browser_js::evaluate(a[0], *cap);
       }},
      {"scroll", "AMOUNT", 1,
       [](Args a) -> std::optional<std::string> {
         auto amount = number<std::int64_t>(a[0]);
         if (!amount) return std::nullopt;
         return browser_js::scroll(*amount);
       }},
      {"page-state", "", 0, [](Args) { return fixed(browser_js::page_state_probe()); }},
      {"load-state", "", 0, [](Args) { return fixed(browser_js::load_state()); }},
      {"console", "", 0, [](Args) { return fixed(browser_js::console_read()); }},
      {"go-back", "", 0, [](Args) { return fixed(browser_js::go_back()); }},
      {"viewport", "", 0, [](Args) { return fixed(browser_js::viewport()); }},
      {"media-probe", "", 0, [](Args) { return fixed(browser_js::media_probe()); }},
      {"sensitive-field-library", "", 0,
       [](Args) { return fixed(browser_js::sensitive_field_library()); }},
      {"ref-library", "", 0, [](Args) { return fixed(browser_js::ref_library()); }},
      {"path-and-label-library", "", 0,
       [](Args) { return fixed(browser_js::path_and_label_library()); }},
      {"finder-library", "", 0, [](Args) { return fixed(browser_js::finder_library()); }},
      {"interactive-selector", "", 0, [](Args) { return fixed(browser_js::interactive_selector); }},
  };
  return table;
}

int usage() {
  std::fputs("usage: browser-js-dump NAME [ARGUMENT...]\n", stderr);
  for (const Script& script : scripts()) {
    std::fprintf(stderr, "  %.*s %.*s\n", static_cast<int>(script.name.size()), script.name.data(),
                 static_cast<int>(script.arguments.size()), script.arguments.data());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view name = argv[1];
  const std::vector<std::string_view> args(argv + 2, argv + argc);
  for (const Script& script : scripts()) {
    if (script.name != name) continue;
    if (args.size() != script.count) return usage();
    const auto text = script.build(args);
    if (!text) {
      std::fprintf(stderr,
                   "browser-js-dump: %s takes %.*s, and a number must be a decimal integer.\n",
                   argv[1], static_cast<int>(script.arguments.size()), script.arguments.data());
      return 2;
    }
    std::fwrite(text->data(), 1, text->size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return usage();
}
