#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/assets.hpp"
#include "shell/shell.hpp"

// The real desktop shell: GTK 3 windows with WebKitGTK web views. The app's
// pages come from an AssetSource through the "olvy" scheme; pages reach the
// host through the bridge (see shell/bridge.hpp). No GTK type appears here.
namespace olvy_os::shell {

struct GtkShellOptions {
  // Answers every request of the app's own scheme; set through serve_pages.
  AssetSource assets;
  // Lets WebDriver drive the windows (WebKitWebDriver), and makes the native
  // file choosers wait for the test control instead of showing. For tests
  // only. (A page's own file input is answered by the WebDriver session.)
  bool automation = false;
  // With automation only: a FIFO from which the shell reads test commands,
  // one a line: "menu View > Zoom > 75%" picks that menu item; "dialog path P"
  // (paths separated by tabs) and "dialog cancel" answer the open native
  // chooser, or the next one; "close LABEL" uses a window's close control;
  // "reload LABEL" presses the Reload button a window shows once its page
  // stopped coming back.
  std::optional<std::filesystem::path> test_control;
  // The run's cloud origin, handed to the app's pages before their first
  // script (bridge::cloud_url_script); none when empty.
  std::string cloud_url;
  // Where window sizes and positions are kept; the default file when empty.
  std::filesystem::path window_state_file;
};

class GtkShell final : public Shell {
 public:
  // Opens the display; fails when there is none.
  static std::expected<std::unique_ptr<GtkShell>, std::string> create(GtkShellOptions options);
  ~GtkShell() override;

  // True when restart() ended the event loop: the caller starts the program again.
  bool restart_requested() const;

  void post(std::function<void()> task) override;
  bool on_main_thread() const override;
  void on_call(std::function<void(PageCall)> handler) override;
  void on_window_event(std::function<void(std::string_view, WindowEvent)> handler) override;
  void on_run_event(std::function<void(RunEvent)> handler) override;
  void serve_pages(AssetSource source) override;
  void register_facility(Facility facility) override;
  std::vector<Facility> facilities() const override;
  Window* window(std::string_view label) override;
  std::vector<std::string> window_labels() const override;
  std::expected<Window*, std::string> create_window(const WindowConfig& config) override;
  void emit(std::string event, nlohmann::ordered_json payload) override;
  void emit_to(std::string label, std::string event, nlohmann::ordered_json payload) override;
  std::expected<void, std::string> set_menu(Menu menu,
                                            std::function<void(std::string_view)> on_item) override;
  void pick_folder(std::function<void(PickResult)> done) override;
  void pick_save_path(std::string default_name, std::function<void(PickResult)> done) override;
  void pick_open_files(OpenFilesRequest request,
                       std::function<void(PickFilesResult)> done) override;
  std::expected<void, std::string> open(std::string_view target) override;
  void restart() override;
  int run() override;
  void exit(int code) override;

  struct Impl;

 private:
  explicit GtkShell(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace olvy_os::shell
