#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Page scripts that the commands run as they are, or with one number filled
// in. Each is one JavaScript expression whose value is a JSON text.
namespace olvy_os::local::browser_js {

// {url, title, active, expanded, popups, len}: taken before and after a page
// click to tell whether the click changed anything.
std::string_view page_state_probe();

// Scrolls the window vertically by `amount` pixels (negative is up) and
// answers {ok, y, max}.
std::string scroll(std::int64_t amount);

// A bare expression answering {ready, title, url}.
std::string_view load_state();

// Starts the console capture on its first run on a page (answering no entries
// and a note); later runs take out every entry recorded since.
std::string_view console_read();

// Goes one step back in the history and answers {ok, from, note}.
std::string_view go_back();

// A bare expression answering {ok, width, height} of the window's inside.
std::string_view viewport();

// One line answering {playing: true, title} for a page playing audible media,
// otherwise the text {"playing":false}, also on any exception.
std::string_view media_probe();

// Presses keys in the page as synthetic key events and answers one report per
// key. `keys_json` must be the JSON writer's rendering of a list of texts: it
// is pasted as source. A reload key schedules the reload after the answer.
std::string key_press(std::string_view keys_json);

// The rect probe with three slots, $REF$, $SELECTOR$ and $TEXT$, each to be
// filled with js_str_or_null. It reads the page's ref store without issuing
// refs, scrolls the element to the centre and answers {ok, x, y, label}.
std::string_view rect_probe_template();

}  // namespace olvy_os::local::browser_js
