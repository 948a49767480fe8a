#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "workspace/access.hpp"
#include "workspace/picked_files.hpp"

// Read-only access to local files for the interface: one gate that every path
// from a page passes, a size cap, and the three reads on the gate's canonical
// path.
namespace olvy_os::local_fs {

// 50 MiB: a file of exactly this size is read, one byte more is refused.
inline constexpr std::uint64_t read_limit = 52'428'800;

inline constexpr std::string_view outside_grants_sentence =
    "Access denied: that path is outside the folders you granted.";

// One row of a folder listing; the flags describe the entry itself (links are
// not followed). `size` is the entry's own size in bytes and `modified` its
// change time in Unix milliseconds, for callers that notice changes.
struct DirEntry {
  std::string name;
  bool is_directory = false;
  bool is_file = false;
  bool is_symlink = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
};

void to_json(nlohmann::ordered_json& out, const DirEntry& entry);
void to_json(nlohmann::json& out, const DirEntry& entry);

// The one gate every path from a page passes: the text resolved once, allowed
// by the access test on that answer (or a file the user picked in the app's
// chooser), neither in the root's ".config" or ".access" nor in the secure
// store (which holds the host's settings, the pairing code among them,
// wherever it lies), and opened with `flags` with no link crossed: beneath the
// folder that allows it, or by the picked file's own path. What is read or
// listed is then read through the descriptor, so a rename after the check
// cannot redirect it.
std::expected<workspace::OpenedPath, workspace::OpenRefusal> gate(
    std::string_view path_text, const workspace::PickedFiles& picked, int flags);

// The three reads, each gated; errors are sentences for the caller.
std::expected<std::vector<DirEntry>, std::string> read_dir(std::string_view path_text,
                                                           const workspace::PickedFiles& picked);
std::expected<std::string, std::string> read_text_file(std::string_view path_text,
                                                       const workspace::PickedFiles& picked);
std::expected<std::string, std::string> read_file_base64(std::string_view path_text,
                                                         const workspace::PickedFiles& picked);

// Standard base64 with "=" padding.
std::string base64(std::string_view bytes);

}  // namespace olvy_os::local_fs
