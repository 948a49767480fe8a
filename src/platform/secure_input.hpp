#pragma once

namespace olvy_os::platform {

class SecureInput {
 public:
  virtual ~SecureInput() = default;

  // True while some process (typically a password prompt) holds secure keyboard
  // input, so posted keystrokes could land in it. Cheap; any thread.
  virtual bool secure_input_enabled() = 0;
};

}  // namespace olvy_os::platform
