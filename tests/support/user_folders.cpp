/*
 * Redirects the process environment and log into a temporary folder for one object's lifetime.
 * Each variable's earlier value is saved on its first change and restored by the destructor. The
 * environment belongs to the whole process, so two overlapping objects must be destroyed in
 * reverse order.
 */
#include "support/user_folders.hpp"

#include <cstdlib>
#include <sstream>

#include "context/log_folder.hpp"
#include "log/log.hpp"

namespace olvy_os::testing {

UserFolders::UserFolders() {
  for (const char* sub : {"home", "config", "data", "cache", "run"}) {
    std::filesystem::create_directories(base() / sub);
  }
  set("HOME", home().string());
  set("XDG_CONFIG_HOME", config().string());
  set("XDG_DATA_HOME", data().string());
  set("XDG_CACHE_HOME", (base() / "cache").string());
  set("XDG_RUNTIME_DIR", (base() / "run").string());
  set("OLVY_WORKSPACE_DIR", "");
  ::unsetenv("OLVY_WORKSPACE_DIR");
  // Comes after the variables are set, so that the log goes to the new data folder.
  log::init(context::log_folder());
}

UserFolders::~UserFolders() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
  // The log moves elsewhere before the temporary folder is removed, since members are destroyed
  // after this body.
  log::init(std::filesystem::temp_directory_path() / "olvy-test-logs");
}

std::filesystem::path UserFolders::base() const {
  return std::filesystem::canonical(dir_.path());
}

std::filesystem::path UserFolders::log_file() const {
  return data() / "com.vezira.app" / std::string(log::file_name);
}

std::vector<std::string> UserFolders::log_lines() const {
  std::vector<std::string> lines;
  std::istringstream in(read_file(log_file()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void UserFolders::set(const char* name, const std::string& value) {
  bool known = false;
  // Only the first change saves the old value; a second set of the same name must not record the
  // test's own value as the original. A variable that was unset is saved as empty and later unset
  // again.
  for (const auto& [saved, _] : saved_) known = known || saved == name;
  if (!known) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  ::setenv(name, value.c_str(), 1);
}

std::string log_message(const std::string& line) {
  for (std::string_view level : {"][INFO] ", "][WARN] ", "][ERROR] "}) {
    if (auto at = line.find(level); at != std::string::npos) return line.substr(at + level.size());
  }
  return line;
}

}  // namespace olvy_os::testing
