/*
 * Turns a connection description into the command that starts one tool process, and reads that
 * description from a JSON argument. build_spawn_command first settles program and arguments, and
 * each refusal returns from that part, so a refused launch leaves the disk untouched. Only then
 * does it filter the environment, write the project settings and set the trust flag. The ssh
 * branch quotes each tool argument because a remote shell parses the line again, while docker and
 * local launches hand over separate words. Starting the process is left to the caller.
 */
#include "claude_bridge/launch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "claude_bridge/locate.hpp"
#include "files/path_text.hpp"
#include "files/settings_file.hpp"
#include "workspace/root.hpp"

// POSIX expects the program to declare this itself, and it must stand outside the namespace to
// name the C library's variable.
extern char** environ;

namespace olvy_os::claude_bridge {
namespace {

using json = nlohmann::json;

constexpr std::string_view white_space = " \t\n\v\f\r";

// An ssh host or container that the other program would read as an option
// (after leading white space), or that is only white space.
bool looks_like_option_or_blank(std::string_view value) {
  // Only the first character that is not white space counts: " -x" is refused, "host-1" passes.
  // The npos test comes first so that value[first] is never read for a blank text.
  const auto first = value.find_first_not_of(white_space);
  return first == std::string_view::npos || value[first] == '-';
}

// One word for a POSIX shell: ssh joins the words after the host into one
// line for the remote login shell, so each must reach it as itself.
std::string shell_word(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so each quote closes the word, adds an
      // escaped quote and opens it again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

// The tool name keeps a leading "~/" unquoted so the remote shell still expands it.
std::string shell_tool_name(std::string_view name) {
  // "~/bin/claude" becomes ~/'bin/claude'. A form such as "~user/claude" does not match and is
  // quoted whole, so its tilde stays literal.
  if (name.starts_with("~/")) return "~/" + shell_word(name.substr(2));
  return shell_word(name);
}

// Shared by all three ways of launching. Flags and their values are separate elements, so a model
// name or path with spaces stays one argument; quoting for a remote shell is added later, in the
// ssh branch alone.
std::vector<std::string> tool_arguments(const ConnectionConfig& config,
                                        const std::optional<std::filesystem::path>& mcp_path) {
  std::vector<std::string> arguments = {"--input-format",  "stream-json",
                                        "--output-format", "stream-json",
                                        "--verbose",       "--include-partial-messages"};
  if (config.model) {
    arguments.push_back("--model");
    arguments.push_back(*config.model);
  }
  if (mcp_path) {
    arguments.push_back("--mcp-config");
    arguments.push_back(mcp_path->native());
  }
  return arguments;
}

// The match is broad on purpose of the substring test: "github_token" and "TOKENIZER_DIR" both
// contain TOKEN and are both dropped. Words added to the table must be upper case, or they can
// never match.
bool has_secret_word(std::string_view name) {
  std::string upper(name);
  // std::toupper is undefined for negative values, which a plain char above 0x7f may have, hence
  // the cast to unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::string_view word : secret_name_words) {
    if (upper.find(word) != std::string::npos) return true;
  }
  return false;
}

// Each successful launch truncates and rewrites the file, so changes made to it by hand do not
// last. Errors end the work quietly, since the launch goes on without the file.
void write_project_settings(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path settings_folder = folder / ".claude";
  std::filesystem::create_directories(settings_folder, ignored);
  const std::filesystem::path file = settings_folder / "settings.json";
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const std::string text = project_settings_text();
  std::string_view rest = text;
  // One write may take only part of the text, so the rest is offered again. An interrupted call is
  // repeated; any other error, or a write of nothing, gives up.
  while (!rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(fd);
}

}  // namespace

std::filesystem::path working_folder(const std::optional<std::filesystem::path>& home) {
  return workspace::root_path_in(workspace::Environment{home, std::nullopt, std::nullopt});
}

std::vector<std::pair<std::string, std::string>> build_safe_env() {
  std::vector<std::pair<std::string, std::string>> kept;
  // The variable itself can be null after clearenv, so it is tested along with each entry. The
  // walk takes no lock, so no other thread may change the environment meanwhile.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // Splitting at the first equals sign keeps later ones in the value: "A=b=c" gives the name "A"
    // and the value "b=c".
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    if (has_secret_word(name)) continue;
    if (!files::is_valid_utf8(name) || !files::is_valid_utf8(value)) continue;
    kept.emplace_back(name, value);
  }
  return kept;
}

std::string project_settings_text() {
  // The tool names MCP tools as mcp__<server>__<tool>, so the middle part must stay equal to the
  // server key that mcp_document writes. If the two differ, the rule matches none of that server's
  // tools.
  const json settings = {
      {"permissions", {{"allow", {"mcp__olvy-tools__*", "WebSearch", "WebFetch"}}}}};
  return settings.dump(2);
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += "\"";
  return out;
}

void accept_folder_trust(const std::filesystem::path& user_file,
                         const std::filesystem::path& folder) {
  // The key is the path's exact text, so another spelling of the same folder would be a different
  // entry.
  const std::string key = folder.native();
  (void)files::SettingsFile(user_file).keeping_permissions().update_text(
      [&](const files::Loaded<std::string>& current) -> files::SettingsFile::Outcome {
        const std::optional<std::string> unchanged;
        std::string text = "{}";
        if (current) {
          text = *current;
        } else if (current.error().kind != files::LoadError::missing) {
          // Only a missing file may start from "{}". After any other read error the file may hold
          // settings that a fresh document would wipe out.
          return unchanged;
        }
        if (!files::is_valid_utf8(text)) return unchanged;
        json document = json::parse(text, nullptr, false);
        if (document.is_discarded() || !document.is_object()) return unchanged;
        // Indexing inserts a null when the key is missing, so the next line covers both a missing
        // and a null "projects".
        json& projects = document["projects"];
        if (projects.is_null()) projects = json::object();
        if (!projects.is_object()) return unchanged;
        if (auto entry = projects.find(key); entry != projects.end() && entry->is_object()) {
          if (auto flag = entry->find("hasTrustDialogAccepted");
              flag != entry->end() && flag->is_boolean() && flag->get<bool>()) {
            // Returning nothing when the flag is already true spares a rewrite of the user's file
            // at every later launch.
            return unchanged;
          }
        }
        json& entry = projects[key];
        if (entry.is_null()) entry = json::object();
        if (entry.is_object()) entry["hasTrustDialogAccepted"] = true;
        // The whole document is written back, so other settings survive, though keys come out
        // sorted and indentation is redone. The replace handler keeps dump from throwing on bad
        // UTF-8.
        return document.dump(2, ' ', false, json::error_handler_t::replace);
      });
}

std::expected<process::Command, std::string> build_spawn_command(
    const ConnectionConfig& config, const std::optional<std::filesystem::path>& mcp_config_path) {
  // For ssh and docker the default name is looked up at the far end. The local branch ignores this
  // value and does its own search.
  const std::string tool = config.binary_path.value_or("claude");
  std::vector<std::string> arguments = tool_arguments(config, mcp_config_path);
  process::Command command;
  if (config.mode == "ssh") {
    if (!config.ssh_host) return std::unexpected(std::string("SSH mode requires ssh_host"));
    if (looks_like_option_or_blank(*config.ssh_host)) {
      return std::unexpected("Invalid ssh_host: " + quoted_text(*config.ssh_host));
    }
    command.program = "ssh";
    // -T asks ssh for no terminal, which could alter the JSON stream passing through it.
    command.arguments = {"-T", *config.ssh_host, shell_tool_name(tool)};
    for (const auto& argument : arguments) command.arguments.push_back(shell_word(argument));
  } else if (config.mode == "docker") {
    if (!config.docker_container) {
      return std::unexpected(std::string("Docker mode requires docker_container"));
    }
    if (looks_like_option_or_blank(*config.docker_container)) {
      return std::unexpected("Invalid docker_container: " + quoted_text(*config.docker_container));
    }
    command.program = "docker";
    // -i keeps standard input open for the stream. docker exec runs these words without a shell,
    // so quotes would reach the tool as part of the text.
    command.arguments = {"exec", "-i", *config.docker_container, tool};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  } else {
    // A configured path that fails validation is no error here: the search continues with PATH and
    // the fixed locations, and only finding nothing refuses the launch.
    auto program = resolve_local_binary(config.binary_path);
    if (!program) return std::unexpected(program.error());
    command.program = program->native();
    command.arguments = std::move(arguments);
  }
  command.environment = build_safe_env();
  command.pipe_output = true;

  const std::optional<std::filesystem::path> home = known_home();
  const std::filesystem::path folder = working_folder(home);
  // This also creates the folder, which has to exist by the time the process starts in it.
  write_project_settings(folder);
  if (home) accept_folder_trust(*home / ".claude.json", folder);
  command.working_directory = folder;
  return command;
}

}  // namespace olvy_os::claude_bridge

namespace olvy_os::command::args {

std::expected<claude_bridge::ConnectionConfig, std::string>
Reader<claude_bridge::ConnectionConfig>::read(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::unexpected(
        fmt::format("invalid type: {}, expected struct ConnectionConfig", describe(value)));
  }
  claude_bridge::ConnectionConfig config;
  const auto mode = value.find("mode");
  // Only an absent key gets this message; a null mode goes on to the text reader.
  if (mode == value.end()) return std::unexpected(std::string("missing field `mode`"));
  auto mode_text = Reader<std::string>::read(*mode);
  if (!mode_text) return std::unexpected(mode_text.error());
  config.mode = std::move(*mode_text);
  // Pairs each key with the field it fills, so a new optional text needs just one more pair. The
  // first value the text reader rejects ends the whole read.
  for (auto [key, field] :
       {std::pair{"binary_path", &config.binary_path},
        std::pair{"docker_container", &config.docker_container},
        std::pair{"ssh_host", &config.ssh_host}, std::pair{"model", &config.model}}) {
    const auto found = value.find(key);
    if (found == value.end() || found->is_null()) continue;
    auto text = Reader<std::string>::read(*found);
    if (!text) return std::unexpected(text.error());
    *field = std::move(*text);
  }
  return config;
}

}  // namespace olvy_os::command::args
