#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/temp_dir.hpp"

namespace olvy_os::workspace::testing {

// One environment variable, put back as it was when the object goes away.
class ScopedVariable {
 public:
  explicit ScopedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~ScopedVariable() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

  void set(std::string_view value) { ::setenv(name_, std::string(value).c_str(), 1); }
  void unset() { ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// A private home, configuration folder and outside folder for one test:
// HOME and XDG_CONFIG_HOME point into a temporary folder and
// OLVY_WORKSPACE_DIR is unset, all restored afterwards.
class WorkspaceEnv {
 public:
  WorkspaceEnv() {
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(outside());
    home_var_.set(home().native());
    config_var_.set(config().native());
    workspace_var_.unset();
  }

  // The temporary folder itself without links, so canonical paths compare equal.
  std::filesystem::path base() const { return std::filesystem::canonical(dir_.path()); }
  std::filesystem::path home() const { return base() / "home"; }
  std::filesystem::path config() const { return base() / "config"; }
  std::filesystem::path outside() const { return base() / "outside"; }
  std::filesystem::path root() const { return home() / "VeziRA"; }
  std::filesystem::path store() const { return config() / "VeziRA"; }

  void set_workspace_dir(std::string_view value) { workspace_var_.set(value); }
  void set_config(std::string_view value) { config_var_.set(value); }

 private:
  olvy_os::testing::TempDir dir_;
  ScopedVariable home_var_{"HOME"};
  ScopedVariable config_var_{"XDG_CONFIG_HOME"};
  ScopedVariable workspace_var_{"OLVY_WORKSPACE_DIR"};
};

}  // namespace olvy_os::workspace::testing
