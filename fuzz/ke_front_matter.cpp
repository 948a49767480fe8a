// The knowledge front-matter reader over any file text: knowledge files are
// edited by hand and by other programs, and the reader never fails.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "workspace/front_matter.hpp"

namespace workspace = olvy_os::workspace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto split = workspace::split_front_matter(text);
  for (const std::string_view key : {"id", "title", "tags", "aliases", "type"}) {
    (void)workspace::extract_fm_field(split.block, key);
    (void)workspace::extract_fm_array(split.block, key);
  }

  // What the writer quotes, the reader gives back unchanged.
  if (!text.empty()) {
    const std::string block = "id: " + workspace::yaml_quoted(text) + "\n";
    const auto read = workspace::extract_fm_field(block, "id");
    if (!read || *read != text) std::abort();
  }
  return 0;
}
