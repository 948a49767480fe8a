#include "platform/unavailable.hpp"

#include <gtest/gtest.h>

#include "platform/opener.hpp"

namespace olvy_os::platform {
namespace {

TEST(Unavailable, AnswersEveryMethodWithItsNameAndNotAvailableHere) {
  Unavailable platform;
  // Caught by hand rather than with EXPECT_THROW because the message is checked too.
  try {
    platform.on_screen_windows();
    FAIL() << "expected NotAvailable";
  } catch (const NotAvailable& refused) {
    EXPECT_STREQ(refused.what(), "on_screen_windows is not available here.");
  }
  EXPECT_THROW(platform.post_key(1, KeyEvent{}), NotAvailable);
  // Methods that return an expected value put the refusal in error(), where the ones above throw
  // it.
  EXPECT_EQ(platform.folder_entries("/Applications").error(),
            "folder_entries is not available here.");
  EXPECT_EQ(platform.run_process(ProcessRequest{}).error(), "run_process is not available here.");
  EXPECT_EQ(platform.open("/tmp").error(), "open is not available here.");
}

TEST(Unavailable, LetsADoubleOverrideOnlyWhatItsTestNeeds) {
  struct SecureOnly : Unavailable {
    bool secure_input_enabled() override { return true; }
  } double_;
  // The services refer back to the double, so a call through them reaches its override, and a
  // method it left alone still throws.
  Services services = double_.services();
  EXPECT_TRUE(services.secure_input.secure_input_enabled());
  EXPECT_THROW(services.permissions.accessibility_trusted(), NotAvailable);
}

// Returns the same prepared answer for each run and keeps the latest request for inspection.
class ScriptedRunner : public Unavailable {
 public:
  explicit ScriptedRunner(std::expected<ProcessOutcome, std::string> answer)
      : answer_(std::move(answer)) {}
  std::expected<ProcessOutcome, std::string> run_process(const ProcessRequest& request) override {
    last = request;
    return answer_;
  }
  ProcessRequest last;

 private:
  std::expected<ProcessOutcome, std::string> answer_;
};

ProcessOutcome exited(int code, std::string err) {
  ProcessOutcome outcome;
  outcome.exit_code = code;
  outcome.standard_error = std::move(err);
  return outcome;
}

TEST(ToolOpener, RunsTheToolWithTheTargetAsItsOnlyArgument) {
  ScriptedRunner runner(exited(0, ""));
  ToolOpener opener(runner, "open");
  EXPECT_TRUE(opener.open("/Users/me/a file; rm -rf ~").has_value());
  EXPECT_EQ(runner.last.program, "open");
  // The semicolon and spaces arrive inside one argument; nothing splits them as a shell would.
  EXPECT_EQ(runner.last.arguments, std::vector<std::string>{"/Users/me/a file; rm -rf ~"});
}

TEST(ToolOpener, DescribesAFailureWithTheToolsOwnErrorOutput) {
  struct Case {
    std::expected<ProcessOutcome, std::string> answer;
    const char* error;
  };
  ProcessOutcome timed_out;
  timed_out.timed_out = true;
  // The tool's trailing newline is dropped, and with no error output the colon goes as well. A
  // failure to start is passed on unchanged.
  for (const auto& [answer, error] : {
           Case{exited(1, "The file /x does not exist.\n"),
                "xdg-open exited with status 1: The file /x does not exist."},
           Case{exited(4, ""), "xdg-open exited with status 4"},
           Case{timed_out, "xdg-open did not finish within 30000 ms"},
           Case{
               std::unexpected(std::string("Could not start xdg-open: No such file or directory.")),
               "Could not start xdg-open: No such file or directory."},
       }) {
    ScriptedRunner runner(answer);
    // No tool is named here, so the default, xdg-open, appears in the messages.
    ToolOpener opener(runner);
    auto opened = opener.open("/x");
    ASSERT_FALSE(opened.has_value()) << error;
    EXPECT_EQ(opened.error(), error);
  }
}

}  // namespace
}  // namespace olvy_os::platform
