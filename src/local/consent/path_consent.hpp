#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "local/consent/refusal.hpp"

// Whether a file may be written at a path: never where a credential store
// seems to be, never inside the host's own configuration, otherwise only
// inside the workspace root or a folder the user granted. Paths are judged
// by where they really lead (links and ".." resolved by the file system).
namespace olvy_os::local::consent {

// The facts of one check; built fresh for each and then dropped.
struct ConsentEngine {
  std::filesystem::path root;                          // canonical when it resolves
  std::vector<std::filesystem::path> granted;          // canonical; unresolvable ones left out
  std::vector<std::filesystem::path> protected_paths;  // root's .config and .access, secure store

  // From the workspace as it is now: its root, its granted folders and the
  // secure store folder. Any thread; reads the disk.
  static ConsentEngine from_workspace();

  // Canonicalises what it is given: granted folders that do not resolve are
  // dropped; the root, the root's ".config" and ".access" and the secure store
  // are kept as given when they do not resolve. The secure store is not
  // repeated when it is the root's ".config".
  static ConsentEngine with_root_and_grants(const std::filesystem::path& root,
                                            const std::vector<std::filesystem::path>& granted,
                                            const std::filesystem::path& secure_store);

  // `canonical` unchanged, or the first refusal that applies, in this order:
  // `sensitive` (a credential-looking fragment anywhere in the lower-cased
  // text), `protected_config` (at or under a protected folder), then allowed
  // at or under the root or a granted folder, else `outside`. Folders compare
  // whole components, so "VeziRA2" is not under "VeziRA".
  std::expected<std::filesystem::path, ConsentRefusal> check_canonical(
      const std::filesystem::path& canonical) const;

  // The root or granted folder that holds a path `check_canonical` allowed:
  // where a write opens its way down from. Nothing for any other path.
  std::optional<std::filesystem::path> holder_of(const std::filesystem::path& canonical) const;
};

// Resolves `path_text` and checks it with `engine`. An existing path is
// canonicalised; with `allow_missing`, a missing one is its nearest existing
// ancestor, canonicalised, with the missing names appended, none of which may
// be "." or "..", hold a backslash, or be a link that leads nowhere (writing
// through it would create its target, wherever that is). Every path that
// cannot be resolved so is refused as `outside`.
std::expected<std::filesystem::path, ConsentRefusal> check_path_with(const ConsentEngine& engine,
                                                                     std::string_view path_text,
                                                                     bool allow_missing);

// check_path_with over ConsentEngine::from_workspace(). Any thread.
std::expected<std::filesystem::path, ConsentRefusal> check_path(std::string_view path_text,
                                                                bool allow_missing);

}  // namespace olvy_os::local::consent
