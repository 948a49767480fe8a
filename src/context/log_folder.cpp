/*
 * Joins the per-user data folder with the application identifier and returns the path, creating
 * nothing on disk.
 */
#include "context/log_folder.hpp"

#include <string>

#include "context/identity.hpp"
#include "paths/paths.hpp"

namespace olvy_os::context {

std::filesystem::path log_folder() {
  return paths::data_dir() / std::string(context::app_identifier);
}

}  // namespace olvy_os::context
