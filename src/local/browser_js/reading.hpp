#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Scripts that read a page: its text and controls, or the controls matching a
// query. Both issue element refs that the action scripts accept.
namespace olvy_os::local::browser_js {

// The caps every page reading passes.
inline constexpr std::uint32_t read_page_char_cap = 15000;
inline constexpr std::uint32_t read_page_element_cap = 150;
// The match limit every element search passes.
inline constexpr std::uint32_t find_elements_limit = 20;

// {title, url, ready, text, elements, note}: the main content as short
// markdown-like text of at most `char_cap` characters and up to `element_cap`
// visible controls. A field that __olvySensitive names (password or payment
// card) is listed without its value.
std::string read_page(std::uint32_t char_cap, std::uint32_t element_cap);

// The visible controls whose words hold the query: every exact match, else the
// controls holding every word, else the closest 8 as candidates (ok false).
std::string find_elements(std::string_view query, std::uint32_t limit);

}  // namespace olvy_os::local::browser_js
