/*
 * Turns entry titles into file names and picks the file an entry is written to. ke_file_name
 * builds a name from a title and a copy number; ke_copy_of inverts it by rebuilding the name and
 * comparing. choose_ke_file first tries the path indexed for the id, then walks the title's copies
 * until owned_elsewhere, which learns a file's id through file_owner, reports one as free.
 * Choosing changes neither disk nor index, so index_ke_file has to record the result afterwards.
 */
#include "workspace/ke_names.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include "files/path_text.hpp"
#include "workspace/front_matter.hpp"

namespace olvy_os::workspace {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view white_space = " \t\n\r\f\v";
constexpr std::string_view extension = ".md";

std::string_view trim(std::string_view text, std::string_view chars) {
  const auto first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(chars);
  return text.substr(first, last - first + 1);
}

// C0 controls, DEL and the C1 controls ("\xC2\x80".."\xC2\x9F").
std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) continue;
    // U+0080 to U+009F take two bytes in UTF-8, so both are dropped together. 0xC2 also starts
    // printable characters, which stay: "©" is C2 A9, and A9 lies above 9F.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The longest head of `text` of at most `bytes` bytes that ends between characters.
std::string_view utf8_head(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte left out; while it is a continuation byte, the cut would split a
  // character. For "aé" (61 C3 A9) and 2 bytes, index 2 is a continuation byte, so the cut moves
  // to 1 and leaves "a".
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string base_name(std::string_view title) {
  std::string name = without_controls(title);
  for (char& c : name) {
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '-';
  }
  // A title of "?" becomes "-", which the dash trim empties, so it ends as "Untitled".
  std::string base(trim(trim(name, white_space), "-"));
  return base.empty() ? "Untitled" : base;
}

bool indexed_to_another(const std::map<std::string, std::string>& paths, const std::string& id,
                        const std::string& path) {
  for (const auto& [other, indexed] : paths) {
    if (other != id && indexed == path) return true;
  }
  return false;
}

// The file holds another entry, or cannot be written as this entry's.
bool owned_elsewhere(const fs::path& path, const std::string& id,
                     const std::map<std::string, std::string>& paths) {
  // The file's own id outranks the index, which is consulted just for files that carry no id.
  const FileOwner owner = file_owner(path);
  switch (owner.kind) {
    case FileOwner::Kind::nothing:
      return false;
    case FileOwner::Kind::entry:
      return owner.id != id;
    case FileOwner::Kind::no_id:
      return indexed_to_another(paths, id, files::display_text(path));
    case FileOwner::Kind::unusable:
      return true;
  }
  return true;
}

}  // namespace

std::string ke_file_name(std::string_view title, int copy) {
  const std::string suffix = copy > 1 ? " " + std::to_string(copy) : std::string();
  const std::string base = base_name(title);
  // The base yields to the suffix, so long titles keep distinct copies: copy 2 leaves 255 - 2 - 3
  // = 250 bytes for the base, copy 10 leaves 249.
  return std::string(utf8_head(base, max_file_name_bytes - suffix.size() - extension.size())) +
         suffix + std::string(extension);
}

std::optional<int> ke_copy_of(std::string_view title, std::string_view name) {
  // Tested before the number is parsed, since a title may itself end in one: "Plan 2.md" is copy 1
  // of "Plan 2" but copy 2 of "Plan".
  if (name == ke_file_name(title)) return 1;
  if (!name.ends_with(extension)) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - extension.size());
  const auto space = stem.rfind(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view digits = stem.substr(space + 1);
  int copy = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), copy);
  if (error != std::errc() || end != digits.data() + digits.size() || copy < 2) {
    return std::nullopt;
  }
  // Rebuilding the name covers the character replacement and the length cut, and refuses other
  // spellings of the number: "T 02.md" parses as 2 but rebuilds as "T 2.md".
  if (ke_file_name(title, copy) != name) return std::nullopt;
  return copy;
}

FileOwner file_owner(const fs::path& path) {
  std::error_code ec;
  // Follows links: a link to a regular file is read as that file, and a dangling one counts as
  // nothing there.
  const auto status = fs::status(path, ec);
  if (!fs::exists(status)) return {};
  if (!fs::is_regular_file(status)) return {FileOwner::Kind::unusable, {}};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {FileOwner::Kind::unusable, {}};
  std::ostringstream text;
  text << in.rdbuf();
  const SplitFile split = split_front_matter(text.view());
  auto id = extract_fm_field(split.block, "id");
  if (!id) return {FileOwner::Kind::no_id, {}};
  return {FileOwner::Kind::entry, std::move(*id)};
}

fs::path choose_ke_file(const fs::path& folder, std::string_view title, const std::string& id,
                        const std::map<std::string, std::string>& paths) {
  if (!id.empty()) {
    if (auto it = paths.find(id); it != paths.end()) {
      const fs::path indexed(it->second);
      // The folders are compared as path text, without resolving links. An entry indexed at "T
      // 2.md" stays there even after "T.md" becomes free.
      if (indexed.parent_path() == folder && ke_copy_of(title, indexed.filename().native()) &&
          !owned_elsewhere(indexed, id, paths)) {
        return indexed;
      }
    }
  }
  // Ends: each name tried is a different file, and a folder holds finitely many.
  for (int copy = 1;; ++copy) {
    fs::path candidate = folder / ke_file_name(title, copy);
    if (!owned_elsewhere(candidate, id, paths)) return candidate;
  }
}

void index_ke_file(std::map<std::string, std::string>& paths, const std::string& id,
                   const std::string& path) {
  // Paths are compared as text, so callers must spell a file the same way each time. `path` must
  // not refer to another id's value inside `paths`, because this erase would destroy it before the
  // assignment below.
  std::erase_if(paths,
                [&](const auto& entry) { return entry.second == path && entry.first != id; });
  paths[id] = path;
}

}  // namespace olvy_os::workspace
