#include "workspace/dialog_grants.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "command/app.hpp"
#include "files/path_text.hpp"
#include "ids/uuid.hpp"
#include "platform/services.hpp"
#include "posix/unique_fd.hpp"
#include "shell/shell.hpp"
#include "workspace/access.hpp"
#include "workspace/await_pick.hpp"

namespace olvy_os::workspace {
namespace {

template <typename Json>
void write_result(Json& out, const DialogGrantResult& result) {
  out = Json::object();
  out["path"] = result.path;
  out["token"] = result.token;
}

std::string system_text(int error) {
  return std::make_error_code(static_cast<std::errc>(error)).message();
}

bool within_grant(const std::filesystem::path& target, const std::filesystem::path& granted) {
  if (holds_nul(target.native())) return false;
  for (const std::string& part : files::components(target)) {
    if (part == "..") return false;
  }
  return files::is_at_or_under(target, granted);
}

using PickStart = std::function<void(shell::Shell&, std::function<void(shell::PickResult)>)>;

PickAnswer pick(const command::App& app, bool reusable, PickStart start) {
  shell::PickResult result = await_pick<shell::PickResult>(app.shell(), std::move(start));
  if (!result) return std::unexpected(result.error());
  if (!*result) return std::optional<DialogGrantResult>();
  std::string token = issue_dialog_token(app, **result, reusable);
  return DialogGrantResult{files::display_text(**result), std::move(token)};
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const DialogGrantResult& result) {
  write_result(out, result);
}

void to_json(nlohmann::json& out, const DialogGrantResult& result) {
  write_result(out, result);
}

std::string DialogGrants::issue(std::filesystem::path path, bool reusable,
                                std::chrono::steady_clock::time_point now) {
  std::string token = ids::new_uuid_v4();
  std::lock_guard lock(mutex_);
  std::erase_if(grants_, [now](const auto& each) {
    return now - each.second.issued_at >= dialog_token_lifetime;
  });
  grants_.insert_or_assign(token, DialogGrant{std::move(path), now, reusable});
  return token;
}

std::expected<void, std::string> DialogGrants::consume(std::string_view token,
                                                       const std::filesystem::path& target,
                                                       std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(std::string(token));
  if (it == grants_.end()) return std::unexpected(std::string("Invalid or expired export token"));
  const DialogGrant& grant = it->second;
  if (now - grant.issued_at >= dialog_token_lifetime || !within_grant(target, grant.path)) {
    grants_.erase(it);
    return std::unexpected(std::string("Export token expired or path mismatch"));
  }
  if (!grant.reusable) grants_.erase(it);
  return {};
}

std::size_t DialogGrants::size() const {
  std::lock_guard lock(mutex_);
  return grants_.size();
}

std::string issue_dialog_token(const command::App& app, std::filesystem::path path, bool reusable) {
  return app.state<DialogGrants>().issue(std::move(path), reusable,
                                         app.machine().clock.steady_now());
}

std::expected<void, std::string> consume_dialog_token(const command::App& app,
                                                      std::string_view token,
                                                      std::string_view target_path) {
  return app.state<DialogGrants>().consume(token, std::filesystem::path(std::string(target_path)),
                                           app.machine().clock.steady_now());
}

std::expected<void, std::string> export_to_path(const command::App& app, std::string_view bytes,
                                                std::string_view /*filename*/,
                                                std::string_view target_path,
                                                std::string_view token) {
  if (auto allowed = consume_dialog_token(app, token, target_path); !allowed) return allowed;
  const std::string target(target_path);
  posix::UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return std::unexpected("Failed to export: " + system_text(errno));
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd.get(), bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return std::unexpected("Failed to export: " + system_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  if (int error = fd.close_checked(); error != 0)
    return std::unexpected("Failed to export: " + system_text(error));
  return {};
}

std::expected<void, std::string> ensure_folder_at_path(const command::App& app,
                                                       std::string_view path,
                                                       std::string_view token) {
  if (auto allowed = consume_dialog_token(app, token, path); !allowed) return allowed;
  std::error_code ec;
  // Made with 0777 before the umask, like any folder the user makes.
  std::filesystem::create_directories(std::filesystem::path(std::string(path)), ec);
  if (ec) return std::unexpected("Failed to create folder: " + ec.message());
  return {};
}

PickAnswer pick_save_path(const command::App& app, std::string default_name) {
  return pick(app, false,
              [name = std::move(default_name)](shell::Shell& shell,
                                               std::function<void(shell::PickResult)> done) {
                shell.pick_save_path(name, std::move(done));
              });
}

PickAnswer pick_folder_path(const command::App& app) {
  return pick(app, true, [](shell::Shell& shell, std::function<void(shell::PickResult)> done) {
    shell.pick_folder(std::move(done));
  });
}

}  // namespace olvy_os::workspace
