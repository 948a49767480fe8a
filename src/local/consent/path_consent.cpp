/*
 * Judges a path in two stages: the text is first resolved to the place it leads to, then that
 * place is compared with folders gathered in an engine. The comparison looks at path components
 * and follows no links, so both sides must be canonical beforehand. The engine therefore
 * canonicalises its folders while being built, and its two query methods expect resolved paths.
 * Refusals are returned as values, and a path that cannot be resolved is refused, never guessed
 * at.
 */
#include "local/consent/path_consent.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "files/path_text.hpp"
#include "workspace/access.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"

namespace olvy_os::local::consent {
namespace {

// The error_code overload turns a missing or unreadable path into an empty result instead of an
// exception.
std::optional<std::filesystem::path> canonical_of(const std::filesystem::path& path) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  return canonical;
}

// Keeping the given path matters for protected folders: a ".config" that does not exist yet must
// still be refused, not drop out of the list.
std::filesystem::path canonical_or_given(const std::filesystem::path& path) {
  return canonical_of(path).value_or(path);
}

std::filesystem::path path_of(const std::vector<std::string>& names) {
  std::filesystem::path built;
  for (const auto& name : names) built /= name;
  return built;
}

// The bare unexpected value converts to whichever expected type the caller returns.
const auto outside = [] { return std::unexpected(refusal(RefusalKind::outside)); };

// The nearest existing ancestor, canonicalised, with the missing names
// appended; nothing when the path cannot be resolved that way.
std::optional<std::filesystem::path> resolve_missing(const std::filesystem::path& path) {
  std::vector<std::string> parts = files::components(path);
  std::vector<std::string> missing;  // the file's own name first
  // Each turn moves one name from the end of the path to `missing`. For "/w/new/a.txt" where only
  // "/w" exists, it collects "a.txt", then "new", and stops at "/w".
  for (;;) {
    if (parts.empty()) return std::nullopt;
    const std::filesystem::path current = path_of(parts);
    std::error_code ec;
    const auto status = std::filesystem::status(current, ec);
    if (std::filesystem::exists(status)) break;
    // Something is there that cannot be followed: a link loop, a folder that
    // may not be searched.
    if (status.type() != std::filesystem::file_type::not_found) return std::nullopt;
    // The status above follows links, so a dangling link also looks like a missing file; only this
    // second look sees the link itself.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec))) {
      return std::nullopt;
    }
    auto name = files::last_component(current);
    if (!name) return std::nullopt;
    missing.push_back(std::move(*name));
    parts.pop_back();
  }
  auto resolved = canonical_of(path_of(parts));
  if (!resolved) return std::nullopt;
  // Walked backwards because the deepest name was stored first: "new" is appended before "a.txt".
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const std::string name = files::lossy_utf8(*it);
    // These names are joined after canonicalising, so nothing would resolve them any more: a ".."
    // would pass a component comparison while leading out of the folder.
    if (name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos) {
      return std::nullopt;
    }
    *resolved /= *it;
  }
  return resolved;
}

}  // namespace

// A snapshot: folders granted or withdrawn later do not reach an engine already built.
ConsentEngine ConsentEngine::from_workspace() {
  std::vector<std::filesystem::path> granted;
  for (const auto& folder : workspace::load_effective_granted_folders()) {
    granted.emplace_back(folder.path);
  }
  return with_root_and_grants(workspace::get_root_path(), granted, workspace::secure_store_dir());
}

ConsentEngine ConsentEngine::with_root_and_grants(const std::filesystem::path& root,
                                                  const std::vector<std::filesystem::path>& granted,
                                                  const std::filesystem::path& secure_store) {
  ConsentEngine engine;
  for (const auto& folder : granted) {
    // Dropping a folder that does not resolve can only narrow what is allowed.
    if (auto canonical = canonical_of(folder)) engine.granted.push_back(std::move(*canonical));
  }
  // Must be set first, since the protected paths below are built from the canonical root.
  engine.root = canonical_or_given(root);
  engine.protected_paths = {canonical_or_given(engine.root / ".config"),
                            canonical_or_given(engine.root / ".access")};
  auto store = canonical_or_given(secure_store);
  if (std::ranges::find(engine.protected_paths, store) == engine.protected_paths.end()) {
    engine.protected_paths.push_back(std::move(store));
  }
  return engine;
}

std::expected<std::filesystem::path, ConsentRefusal> ConsentEngine::check_canonical(
    const std::filesystem::path& canonical) const {
  if (workspace::is_denied_path_text(files::display_text(canonical))) {
    return std::unexpected(refusal(RefusalKind::sensitive));
  }
  const auto holds = [&](const std::filesystem::path& folder) {
    return files::is_at_or_under(canonical, folder);
  };
  // Has to precede the allow test, because ".config" lies under the root. With root "/w",
  // "/w/.config/x" is refused here, "/w/a.txt" is allowed below, and "/w2/a.txt" ends as outside.
  if (std::ranges::any_of(protected_paths, holds)) {
    return std::unexpected(refusal(RefusalKind::protected_config));
  }
  if (holds(root) || std::ranges::any_of(granted, holds)) return canonical;
  return outside();
}

std::optional<std::filesystem::path> ConsentEngine::holder_of(
    const std::filesystem::path& canonical) const {
  // The root wins over a granted folder nested in it, and among nested grants the first listed
  // wins, not the deepest. Denied and protected paths are not filtered here, so the path must have
  // passed `check_canonical`.
  if (files::is_at_or_under(canonical, root)) return root;
  for (const auto& folder : granted) {
    if (files::is_at_or_under(canonical, folder)) return folder;
  }
  return std::nullopt;
}

std::expected<std::filesystem::path, ConsentRefusal> check_path_with(const ConsentEngine& engine,
                                                                     std::string_view path_text,
                                                                     bool allow_missing) {
  // The system would read a name only up to a NUL byte: such text never
  // names the path it seems to.
  if (path_text.empty() || path_text.find('\0') != std::string_view::npos) return outside();
  const std::filesystem::path path(path_text);
  std::error_code ec;
  std::optional<std::filesystem::path> resolved;
  // Follows links, so a dangling link counts as missing and goes to the stricter branch, or is
  // refused when missing paths are not allowed.
  if (std::filesystem::exists(std::filesystem::status(path, ec))) {
    resolved = canonical_of(path);
  } else if (allow_missing) {
    resolved = resolve_missing(path);
  }
  if (!resolved) return outside();
  return engine.check_canonical(*resolved);
}

std::expected<std::filesystem::path, ConsentRefusal> check_path(std::string_view path_text,
                                                                bool allow_missing) {
  return check_path_with(ConsentEngine::from_workspace(), path_text, allow_missing);
}

}  // namespace olvy_os::local::consent
