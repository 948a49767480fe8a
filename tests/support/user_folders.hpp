#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace olvy_os::testing {

// Points HOME and the XDG folders (config, data, cache, runtime) into a fresh
// temporary folder, unsets OLVY_WORKSPACE_DIR, and sends the process log to
// the data folder's log file. Everything is put back afterwards, and the log
// goes to a shared temporary folder.
class UserFolders {
 public:
  UserFolders();
  ~UserFolders();
  UserFolders(const UserFolders&) = delete;
  UserFolders& operator=(const UserFolders&) = delete;

  // The temporary folder without links, so canonical paths compare equal.
  std::filesystem::path base() const;
  std::filesystem::path home() const { return base() / "home"; }
  std::filesystem::path config() const { return base() / "config"; }
  std::filesystem::path data() const { return base() / "data"; }
  std::filesystem::path root() const { return home() / "VeziRA"; }     // the workspace root
  std::filesystem::path store() const { return config() / "VeziRA"; }  // the secure store
  std::filesystem::path log_file() const;

  // The log file's lines so far.
  std::vector<std::string> log_lines() const;

  void set(const char* name, const std::string& value);

 private:
  TempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The message part of a log line: what follows "][LEVEL] ".
std::string log_message(const std::string& line);

}  // namespace olvy_os::testing
