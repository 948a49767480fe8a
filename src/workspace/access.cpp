/*
 * Decides which local paths may be used, and opens them. For existing paths the order is fixed:
 * resolve links, test the canonical text against the deny list, then look for the root or granted
 * folder that holds it; open_accessible goes on to open from that folder. is_path_accessible
 * compares text alone, and resolve_within places a target that may not exist yet inside one base
 * chosen by the caller. The root and the grants are asked for again on each access test.
 */
#include "workspace/access.hpp"

#include <fcntl.h>

#include <vector>

#include "files/path_text.hpp"
#include "posix/beneath.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"

namespace olvy_os::workspace {

// Other multi-byte characters are copied byte by byte; their UTF-8 bytes are all 0x80 or above, so
// the A-Z test cannot touch them. ".KUBE/config" spelled with a KELVIN SIGN comes out as
// ".kube/config", which the deny list holds.
std::string lowercase_for_matching(std::string_view text) {
  constexpr std::string_view kelvin_sign = "\xE2\x84\xAA";
  constexpr std::string_view capital_i_dot = "\xC4\xB0";
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    if (text.starts_with(kelvin_sign)) {
      out += 'k';
      text.remove_prefix(kelvin_sign.size());
    } else if (text.starts_with(capital_i_dot)) {
      out += "i\xCC\x87";  // i and COMBINING DOT ABOVE
      text.remove_prefix(capital_i_dot.size());
    } else {
      const char c = text.front();
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      text.remove_prefix(1);
    }
  }
  return out;
}

// Only the text is lowered, so the fragments themselves must be written in lowercase or they would
// never match.
bool is_denied_path_text(std::string_view text) {
  const std::string lowered = lowercase_for_matching(text);
  for (std::string_view fragment : denied_path_patterns) {
    if (lowered.find(fragment) != std::string::npos) return true;
  }
  return false;
}

bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

namespace {

// `canonical` must already be resolved, since it is compared as it stands. The deny test comes
// first, so no grant can readmit a denied path.
std::optional<Placed> place_canonical(std::filesystem::path canonical) {
  std::error_code ec;
  if (is_denied_path_text(files::display_text(canonical))) return std::nullopt;

  // The root is resolved too: if /home/u/w is a link to /data/w, the canonical /data/w/x would not
  // be found under the unresolved root.
  std::filesystem::path root = std::filesystem::canonical(get_root_path(), ec);
  if (!ec && files::is_at_or_under(canonical, root)) return Placed{std::move(canonical), root};

  for (const GrantedFolder& grant : load_effective_granted_folders()) {
    std::filesystem::path granted = std::filesystem::canonical(grant.path, ec);
    // A granted folder that no longer resolves is passed over, and the remaining grants are still
    // tried.
    if (!ec && files::is_at_or_under(canonical, granted)) {
      return Placed{std::move(canonical), std::move(granted)};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Placed> place_accessible(const std::filesystem::path& path) {
  if (holds_nul(path.native())) return std::nullopt;
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  return place_canonical(std::move(canonical));
}

bool is_path_accessible_canonical(const std::filesystem::path& path) {
  return place_accessible(path).has_value();
}

std::expected<OpenedPath, OpenRefusal> open_accessible(const std::filesystem::path& path,
                                                       int flags) {
  if (holds_nul(path.native())) return std::unexpected(OpenRefusal{.outside = true});
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  if (ec) return std::unexpected(OpenRefusal{.outside = true, .error = ec.value()});
  auto placed = place_canonical(std::move(canonical));
  if (!placed) return std::unexpected(OpenRefusal{.outside = true});
  auto base = posix::open_without_links(placed->base, O_PATH | O_DIRECTORY);
  if (!base) return std::unexpected(OpenRefusal{.error = base.error()});
  // The open takes the path relative to its base: /data/w/notes/x.md under /data/w becomes
  // notes/x.md, and the base itself becomes ".".
  auto opened =
      posix::open_beneath(base->get(), placed->canonical.lexically_relative(placed->base), flags);
  if (!opened) return std::unexpected(OpenRefusal{.error = opened.error()});
  return OpenedPath{std::move(*opened), std::move(placed->canonical)};
}

bool is_path_accessible(std::string_view path_text) {
  if (holds_nul(path_text) || is_denied_path_text(path_text)) return false;
  const std::filesystem::path path(path_text);
  if (files::is_at_or_under(path, get_root_path())) return true;
  for (const GrantedFolder& grant : load_effective_granted_folders()) {
    if (files::is_at_or_under(path, grant.path)) return true;
  }
  return false;
}

std::expected<std::filesystem::path, std::string> resolve_within(
    const std::filesystem::path& base, const std::filesystem::path& target) {
  if (holds_nul(base.native())) {
    return std::unexpected("Workspace root not found: " +
                           std::make_error_code(std::errc::invalid_argument).message());
  }
  if (holds_nul(target.native())) return std::unexpected("Invalid path");
  std::error_code ec;
  const std::filesystem::path canonical_base = std::filesystem::canonical(base, ec);
  if (ec) return std::unexpected("Workspace root not found: " + ec.message());

  // The loop moves names from the end of `parts` to `missing` until the rest exists. With only
  // /w/a present, /w/a/b/c.md leaves /w/a in `parts` and c.md, b in `missing`; walking that
  // backwards restores the order.
  std::vector<std::string> parts = files::components(target);
  std::vector<std::string> missing;  // nearest the existing ancestor last
  const auto path_of = [](const std::vector<std::string>& names) {
    std::filesystem::path built;
    for (const auto& name : names) built /= name;
    return built;
  };
  for (;;) {
    const std::filesystem::path current = path_of(parts);
    const auto status = std::filesystem::status(current, ec);
    if (std::filesystem::exists(status)) break;
    if (status.type() != std::filesystem::file_type::not_found) {
      // Something is there but cannot be followed: a link loop, a folder we may not search.
      return std::unexpected("Path resolution failed: " + ec.message());
    }
    // status follows links, so a dangling link looks just like an absent name; symlink_status
    // examines the link itself and tells them apart.
    if (!current.empty() &&
        std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec))) {
      // A dangling link: writing through it would create its target, wherever that is.
      return std::unexpected("Path resolution failed: " +
                             std::make_error_code(std::errc::no_such_file_or_directory).message());
    }
    auto name = files::last_component(current);
    if (!name) return std::unexpected("Invalid path");
    missing.push_back(*name);
    parts.pop_back();
    // A relative target ends here when not even its first name exists in the working directory.
    if (parts.empty()) return std::unexpected("Invalid path");
  }

  std::filesystem::path resolved = std::filesystem::canonical(path_of(parts), ec);
  if (ec) return std::unexpected("Path resolution failed: " + ec.message());
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Dot names after a missing folder cannot be resolved on disk, so /w/new/../x is refused when
    // new is absent. Appending "/" would replace the whole path built so far.
    if (*it == "." || *it == ".." || *it == "/" || *it == "\\") {
      return std::unexpected("Path traversal not allowed");
    }
    resolved /= *it;
  }
  // Tested on the resolved result, which catches links and ".." in the existing part: /w/../etc/x
  // becomes /etc/x and is refused for base /w.
  if (!files::is_at_or_under(resolved, canonical_base)) {
    return std::unexpected("Path escapes workspace: " + files::display_text(target));
  }
  return resolved;
}

}  // namespace olvy_os::workspace
