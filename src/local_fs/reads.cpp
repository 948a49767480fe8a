/*
 * Turns a path text from a page into an open descriptor, and from that into a folder listing, a
 * text or a base64 string. The reads pass through gate first and then work on the descriptor it
 * returns, so the path text is not resolved a second time. File content comes from read_all, which
 * holds the size limit; the text read then checks the encoding and the base64 read encodes. A
 * refusal leaves the gate as an OpenRefusal and becomes a sentence in refusal_text. The calls keep
 * no state between them.
 */
#include "local_fs/reads.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include <fmt/format.h>

#include "files/path_text.hpp"
#include "posix/beneath.hpp"
#include "workspace/access.hpp"
#include "workspace/root.hpp"

namespace olvy_os::local_fs {
namespace {

// Takes the error number as an argument, so a caller can save errno before another call changes
// it. The std::errc values are the errno values, which is what makes the cast work.
std::string system_text(int error) {
  return std::make_error_code(static_cast<std::errc>(error)).message();
}

// The limit is written out in the sentence, so a change to read_limit needs a change here too.
// Sizes are divided by 1,048,576: 78,643,200 bytes read as "75.0 MB".
std::string too_large(std::uint64_t size) {
  return fmt::format("File is too large to read ({:.1f} MB; limit is 50 MB).",
                     static_cast<double>(size) / 1'048'576.0);
}

// Nanoseconds are cut to whole milliseconds: 12 s and 345,678,901 ns give 12345.
std::int64_t unix_millis(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF), in one
// pass: a text read may be 50 MiB.
bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t extra = 0;
    // Bounds for the second byte alone, narrowed below for four lead bytes. E0 9F BF would be an
    // overlong U+07FF, ED A0 80 the surrogate U+D800, and F4 90 80 80 would be U+110000, so each
    // fails on its second byte.
    unsigned char low = 0x80, high = 0xBF;
    // Starts at C2 because C0 and C1 could only begin overlong forms. They end in the last branch,
    // with stray continuation bytes and F5 to FF.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Keeps the reads below inside the text: for E2 82 at the very end, two bytes are left and
    // extra is 2, so it fails before p[2] is touched.
    if (static_cast<std::size_t>(end - p) <= extra) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += extra + 1;
  }
  return true;
}

// A template so that both JSON types get the same fields. In ordered_json the order of these
// assignments is the order of the keys in the output; plain json sorts them.
template <typename Json>
void write_entry(Json& out, const DirEntry& entry) {
  out = Json::object();
  out["name"] = entry.name;
  out["isDirectory"] = entry.is_directory;
  out["isFile"] = entry.is_file;
  out["isSymlink"] = entry.is_symlink;
  out["size"] = entry.size;
  out["modified"] = entry.modified;
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const DirEntry& entry) {
  write_entry(out, entry);
}

void to_json(nlohmann::json& out, const DirEntry& entry) {
  write_entry(out, entry);
}

namespace {

// A file picked in the app's chooser may lie anywhere: it is opened by its one
// resolved path with no link crossed, so a link swapped in since fails the open.
std::expected<workspace::OpenedPath, workspace::OpenRefusal> open_picked(
    const std::filesystem::path& path, const workspace::PickedFiles& picked, int flags) {
  const workspace::OpenRefusal outside{.outside = true};
  // System calls stop at a NUL, so the path resolved would be shorter than the text given.
  if (workspace::holds_nul(path.native())) return std::unexpected(outside);
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  // A path that does not resolve gives the same refusal as one that was not picked, so the answer
  // does not tell whether the file exists.
  if (ec || !picked.allows(canonical)) return std::unexpected(outside);
  auto fd = posix::open_without_links(canonical, flags);
  if (!fd) return std::unexpected(workspace::OpenRefusal{.error = fd.error()});
  return workspace::OpenedPath{std::move(*fd), std::move(canonical)};
}

}  // namespace

// The granted folders are tried first, and the picked files only when the refusal was for lying
// outside them; another error is returned unchanged. The closed folders are tested last, so they
// win over both a grant and a pick.
std::expected<workspace::OpenedPath, workspace::OpenRefusal> gate(
    std::string_view path_text, const workspace::PickedFiles& picked, int flags) {
  const std::filesystem::path path{std::string(path_text)};
  auto opened = workspace::open_accessible(path, flags);
  if (!opened && opened.error().outside) opened = open_picked(path, picked, flags);
  if (!opened) return std::unexpected(opened.error());
  const std::filesystem::path root = workspace::get_root_path();
  std::error_code ec;
  for (const std::filesystem::path& closed :
       {root / ".config", root / ".access", workspace::secure_store_dir()}) {
    // Both sides of the comparison must be resolved: if ".config" is a link to another folder, a
    // file opened in that folder still matches. A closed folder that cannot be resolved, for
    // instance because it does not exist yet, is compared as written. Each call resets ec, so one
    // failure does not carry over to the next folder.
    std::filesystem::path resolved = std::filesystem::canonical(closed, ec);
    if (ec) resolved = closed;
    if (files::is_at_or_under(opened->canonical, resolved)) {
      return std::unexpected(workspace::OpenRefusal{.outside = true});
    }
  }
  return opened;
}

namespace {

std::string refusal_text(const workspace::OpenRefusal& refusal, std::string_view failed) {
  if (refusal.outside) return std::string(outside_grants_sentence);
  return std::string(failed) + system_text(refusal.error);
}

// The whole content of the regular file behind `fd`, at most the read limit.
// Anything else (a FIFO, a device, a folder) fails at once with "not a regular
// file", so no read can hang or fill memory.
std::expected<std::string, std::string> read_all(int fd) {
  // Type and size are asked of the descriptor, so they belong to the file that was opened,
  // whatever its path leads to by now.
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected("Could not read file: " + system_text(errno));
  if (!S_ISREG(info.st_mode))
    return std::unexpected(std::string("Could not read file: not a regular file"));
  // Comes before the reserve, which keeps that allocation within the limit.
  if (static_cast<std::uint64_t>(info.st_size) > read_limit)
    return std::unexpected(too_large(static_cast<std::uint64_t>(info.st_size)));
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  // One byte past the limit tells a file that grew since its size was read.
  while (bytes.size() <= read_limit) {
    // With exactly read_limit bytes held, this asks for one more. End of file then means the
    // content just fits; a byte received ends the loop and the check after it refuses the file.
    const std::size_t want = std::min<std::size_t>(sizeof chunk, read_limit + 1 - bytes.size());
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected("Could not read file: " + system_text(errno));
    }
    // A file that shrank since fstat ends here with fewer bytes; st_size only guided the
    // reservation.
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  if (bytes.size() > read_limit) return std::unexpected(too_large(bytes.size()));
  return bytes;
}

// Non-blocking, so opening a FIFO with no writer answers at once.
std::expected<std::string, std::string> read_gated_file(std::string_view path_text,
                                                        const workspace::PickedFiles& picked) {
  auto opened = gate(path_text, picked, O_RDONLY | O_NONBLOCK);
  if (!opened) return std::unexpected(refusal_text(opened.error(), "Could not read file: "));
  return read_all(opened->fd.get());
}

}  // namespace

std::expected<std::vector<DirEntry>, std::string> read_dir(std::string_view path_text,
                                                           const workspace::PickedFiles& picked) {
  // O_DIRECTORY makes the open itself fail on anything but a folder.
  auto opened = gate(path_text, picked, O_RDONLY | O_DIRECTORY);
  if (!opened) return std::unexpected(refusal_text(opened.error(), "Could not read folder: "));
  // The stream takes a descriptor of its own; the gate's closes with it.
  const int fd = ::fcntl(opened->fd.get(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::unexpected("Could not read folder: " + system_text(errno));
  // On success the stream owns fd, and closedir closes it; until then fd still serves the fstatat
  // calls. On failure fd is still ours to close.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(fd);
    return std::unexpected("Could not read folder: " + system_text(error));
  }
  std::vector<DirEntry> entries;
  while (const dirent* each = ::readdir(dir)) {
    // A view into the stream's buffer, valid until the next readdir, so the entry needs its own
    // copy.
    const std::string_view name = each->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // An entry that cannot be examined, such as one deleted since readdir returned it, is left out
    // and the listing goes on.
    if (::fstatat(fd, each->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    DirEntry entry;
    // The raw name is used for fstatat, the converted one for the listing: nlohmann's dump throws
    // on invalid UTF-8 by default.
    entry.name = files::lossy_utf8(name);
    // A link to a folder sets is_symlink alone, and a FIFO or socket sets none of the three.
    entry.is_directory = S_ISDIR(info.st_mode);
    entry.is_file = S_ISREG(info.st_mode);
    entry.is_symlink = S_ISLNK(info.st_mode);
    entry.size = static_cast<std::uint64_t>(info.st_size);
    entry.modified = unix_millis(info);
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return entries;
}

std::expected<std::string, std::string> read_text_file(std::string_view path_text,
                                                       const workspace::PickedFiles& picked) {
  auto bytes = read_gated_file(path_text, picked);
  if (!bytes) return bytes;
  // Invalid text is refused whole, not repaired. An empty file passes and gives an empty string.
  if (!valid_utf8(*bytes)) return std::unexpected("Could not read file: " + system_text(EILSEQ));
  return bytes;
}

std::expected<std::string, std::string> read_file_base64(std::string_view path_text,
                                                         const workspace::PickedFiles& picked) {
  auto bytes = read_gated_file(path_text, picked);
  if (!bytes) return bytes;
  // No encoding check, as any bytes can be encoded. A file at the limit becomes 69,905,068
  // characters.
  return base64(*bytes);
}

std::string base64(std::string_view bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Packs three bytes into 24 bits and takes them out six at a time: "Man" is 4D 61 6E, giving
    // 19, 22, 5, 46 and so "TWFu". The casts through unsigned char keep bytes from 0x80 up from
    // being sign-extended over their neighbours.
    const auto n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                   static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += alphabet[n >> 6 & 63];
    out += alphabet[n & 63];
  }
  // One or two bytes are left over, and the missing low bits stay zero: "M" becomes "TQ==" and
  // "Ma" becomes "TWE=".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += rest == 2 ? alphabet[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace olvy_os::local_fs
