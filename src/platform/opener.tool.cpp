#include <fmt/format.h>

#include "platform/opener.hpp"
#include "text/unicode.hpp"

namespace olvy_os::platform {

namespace {
// The opener hands the target to another application and returns; a tool that
// hangs longer than this is treated as failed.
constexpr std::chrono::milliseconds open_time_limit{30'000};
}  // namespace

ToolOpener::ToolOpener(ProcessRunner& runner, std::string tool)
    : runner_(runner), tool_(std::move(tool)) {}

std::expected<void, std::string> ToolOpener::open(std::string_view target) {
  ProcessRequest request;
  request.program = tool_;
  request.arguments = {std::string(target)};
  request.time_limit = open_time_limit;
  auto outcome = runner_.run_process(request);
  if (!outcome) return std::unexpected(outcome.error());
  if (outcome->succeeded()) return {};
  auto reason = fmt::format("{} {}", tool_, describe_ending(*outcome, open_time_limit));
  auto said = text::trim(outcome->standard_error);
  if (!said.empty()) reason += fmt::format(": {}", said);
  return std::unexpected(reason);
}

}  // namespace olvy_os::platform
