#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "posix/unique_fd.hpp"

// Which local paths the assistant may read, open or have written for it:
// existing paths inside the workspace root or a granted folder, judged by where
// they really lead, and never a path whose text looks like a credential store.
namespace olvy_os::workspace {

// Matched as substrings anywhere in the lowercased path text, so ".env" also
// refuses ".envrc" and a fragment in a folder name refuses all below it.
inline constexpr std::array<std::string_view, 11> denied_path_patterns = {".ssh",
                                                                          ".aws",
                                                                          ".gnupg",
                                                                          ".credentials",
                                                                          ".env",
                                                                          ".secret",
                                                                          "credentials.json",
                                                                          ".kube/config",
                                                                          ".docker/config.json",
                                                                          "id_rsa",
                                                                          "id_ed25519"};

// The text as the deny test compares it: Unicode lowercasing as far as it can
// produce ASCII (A-Z, KELVIN SIGN, LATIN CAPITAL I WITH DOT ABOVE); every other
// character is kept, since no other lowercase form holds an ASCII byte.
std::string lowercase_for_matching(std::string_view text);

bool is_denied_path_text(std::string_view text);

// The system reads a name only up to a NUL byte, so text holding one never
// names the path it seems to: every test here refuses it before the file
// system sees it.
bool holds_nul(std::string_view text);

// The single access test: the path is canonicalised first (every link, "."
// and ".." resolved; a missing path, a dangling link or a loop fails), then
// refused when its canonical text is denied, and allowed when it lies at or
// under the canonical root or a canonical granted folder. Any thread.
bool is_path_accessible_canonical(const std::filesystem::path& path);

// Where the access test placed a path: its canonical form and the canonical
// root or granted folder that holds it.
struct Placed {
  std::filesystem::path canonical;
  std::filesystem::path base;
};

// The access test's answer with its reasons: nothing when it refuses.
std::optional<Placed> place_accessible(const std::filesystem::path& path);

// A path the access test allowed, opened: the descriptor refers to what lies
// at `canonical` now, whatever is renamed afterwards.
struct OpenedPath {
  posix::UniqueFd fd;
  std::filesystem::path canonical;
};

// Why `open_accessible` answered nothing: the access test refused (`outside`,
// with the system's error number when the path did not resolve), or the open
// failed with the system's error number.
struct OpenRefusal {
  bool outside = false;
  int error = 0;
};

// The path resolved once, judged by the access test on that one answer, then
// opened with `flags` from a descriptor of the folder that holds it and with no
// link crossed: a link swapped in since the resolution fails the open rather
// than leading outside. Any thread.
std::expected<OpenedPath, OpenRefusal> open_accessible(const std::filesystem::path& path,
                                                       int flags);

// The textual twin behind the `is_path_accessible` command: nothing is
// resolved, so it only tells the page whether to ask for a grant first. Every
// real read, open and write runs the canonical test.
bool is_path_accessible(std::string_view path_text);

// Where `target` lands inside `base`, for paths that may not exist yet: the
// longest existing part is canonicalised and the missing names appended. Fails
// with "Workspace root not found: ", "Invalid path", "Path resolution failed: ",
// "Path traversal not allowed" or "Path escapes workspace: " sentences. A link
// in the path that leads nowhere (dangling, or a loop) fails resolution, so a
// write through it cannot land outside.
std::expected<std::filesystem::path, std::string> resolve_within(
    const std::filesystem::path& base, const std::filesystem::path& target);

}  // namespace olvy_os::workspace
