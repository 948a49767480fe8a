/*
 * Runs a page's request to choose files, from checking its arguments to shaping the reply.
 * dialog_open validates the title and the filters before anything is shown, so a malformed call
 * fails without opening a chooser. pick_open_files then blocks until the user answers, and the
 * chosen paths go into PickedFiles before they are returned, so the page can read a path as soon
 * as it has it.
 */
#include "workspace/open_dialog.hpp"

#include "command/app.hpp"
#include "command/args.hpp"
#include "files/path_text.hpp"
#include "workspace/await_pick.hpp"
#include "workspace/picked_files.hpp"

namespace olvy_os::workspace {
namespace {

bool is_extension(const std::string& text) {
  // The limit is 1 to 32 bytes. A dot is refused too, so "tar.gz" fails, as does "*".
  if (text.empty() || text.size() > 32) return false;
  for (char c : text) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '+';
    if (!word) return false;
  }
  return true;
}

// A caption the chooser shows as its window title: one short line.
bool is_caption(const std::string& text) {
  // The limit counts bytes: 100 two-byte letters fill it.
  if (text.empty() || text.size() > 200) return false;
  // Read as unsigned because, where char is signed, bytes from 0x80 up would be negative, fall
  // below 0x20 and refuse non-ASCII captions.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

std::expected<std::vector<shell::FileFilter>, std::string> read_file_filters(
    const std::vector<command::JsonObject>& filters) {
  std::vector<shell::FileFilter> out;
  for (const auto& [value] : filters) {
    auto name = value.find("name");
    auto extensions = value.find("extensions");
    // The type tests come before get, which throws on a value that is not a string.
    if (name == value.end() || !name->is_string() || name->get<std::string>().empty() ||
        extensions == value.end() || !extensions->is_array()) {
      return std::unexpected(std::string("a filter is {name, extensions}"));
    }
    shell::FileFilter filter{name->get<std::string>(), {}};
    // One bad extension refuses the whole call rather than being dropped. An empty list passes and
    // gives a filter without extensions.
    for (const auto& extension : *extensions) {
      if (!extension.is_string() || !is_extension(extension.get<std::string>())) {
        return std::unexpected("the extension " + extension.dump() + " of the filter " +
                               name->dump() + " is not letters, digits, '-', '_' or '+'");
      }
      filter.extensions.push_back(extension.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

// The lambda is mutable so that it can move the request out, which leaves it good for a single
// call.
shell::PickFilesResult pick_open_files(const command::App& app, shell::OpenFilesRequest request) {
  return await_pick<shell::PickFilesResult>(
      app.shell(),
      [request = std::move(request)](shell::Shell& shell,
                                     std::function<void(shell::PickFilesResult)> done) mutable {
        shell.pick_open_files(std::move(request), std::move(done));
      });
}

}  // namespace olvy_os::workspace

namespace olvy_os::workspace::commands {

command::Result<nlohmann::ordered_json> dialog_open(
    const command::CommandContext& ctx, command::opt<bool> multiple,
    command::opt<std::vector<command::JsonObject>> filters, command::opt<std::string> title) {
  shell::OpenFilesRequest request{multiple.value_or(false), {}, {}};
  if (title) {
    if (!is_caption(*title))
      return std::unexpected(command::args::invalid_args(
          "title", ctx.name, "a caption is 1 to 200 characters on one line"));
    request.title = std::move(*title);
  }
  if (filters) {
    auto read = read_file_filters(*filters);
    if (!read)
      return std::unexpected(command::args::invalid_args("filters", ctx.name, read.error()));
    request.filters = std::move(*read);
  }
  auto chosen = pick_open_files(ctx.app, std::move(request));
  if (!chosen) return std::unexpected(chosen.error());
  // An empty choice means the user cancelled; it is answered with null and leaves PickedFiles
  // unchanged.
  if (chosen->empty()) return nlohmann::ordered_json(nullptr);
  // Checked before keep, so a refused choice makes no file readable.
  if (!multiple.value_or(false) && chosen->size() > 1)
    return std::unexpected(std::string("Only one file can be chosen here."));
  // The choice is the user's consent to read these files (see PickedFiles).
  ctx.app.state<PickedFiles>().keep(*chosen);
  if (!multiple.value_or(false))
    return nlohmann::ordered_json(files::display_text(chosen->front()));
  auto paths = nlohmann::ordered_json::array();
  for (const auto& path : *chosen) paths.push_back(files::display_text(path));
  return paths;
}

}  // namespace olvy_os::workspace::commands
