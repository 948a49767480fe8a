#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/process_runner.hpp"

namespace olvy_os::platform {

// Opens files, folders, application bundles and addresses (including System
// Settings panes) the way a double-click would.
class Opener {
 public:
  virtual ~Opener() = default;

  // Hands `target` to the system's opener and waits for it to report. On
  // failure an English description that includes the opener's own error
  // output. Blocking; not on the main thread unless the caller accepts the wait.
  virtual std::expected<void, std::string> open(std::string_view target) = 0;
};

// An opener that runs a command-line tool with the target as its only argument
// (`open` on the Mac, `xdg-open` on Linux desktops).
class ToolOpener final : public Opener {
 public:
  explicit ToolOpener(ProcessRunner& runner, std::string tool = "xdg-open");
  std::expected<void, std::string> open(std::string_view target) override;

 private:
  ProcessRunner& runner_;
  std::string tool_;
};

}  // namespace olvy_os::platform
