#pragma once

#include <string>
#include <vector>

namespace olvy_os::testing {

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::vector<std::string> lines;  // `out` split on line feeds
};

// Runs a program built by this project (a path under the build folder) with
// `input` on its standard input; standard error is left to the test's log.
// `env` entries "NAME=value" set NAME in the program's environment; "-NAME"
// removes it.
ToolRun run_tool(const std::string& program, const std::vector<std::string>& args,
                 const std::string& input, const std::vector<std::string>& env = {});

// Starts a program in the background with no input and its output discarded.
// Returns its process id.
int start_tool(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {});

// Sends SIGTERM and waits (at most 10 s) for the program; returns its exit status.
int stop_tool(int pid);

std::string built_program(const std::string& relative);  // e.g. "tools/olvy-invoke"

}  // namespace olvy_os::testing
