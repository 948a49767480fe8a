/*
 * Brings the host up in a fixed order, runs the shell's event loop and tears down again, turning
 * start-up failures into a line on stderr and an exit status. The single-instance claim comes
 * before the context is built, so a launch that is handed over ends early. Work for the main
 * thread goes through shell.post: both the set-up step and launches arriving on the listener
 * thread. Those launches reach the application through one pointer local to run_host, null until
 * set-up begins and again once the loop has ended.
 */
#include "main/startup.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>

#include "context/app_context.hpp"
#include "context/identity.hpp"
#include "context/log_folder.hpp"
#include "log/log.hpp"
#include "main/dispatcher.hpp"
#include "main/host.hpp"
#include "main/setup.hpp"
#include "main/updates.hpp"
#include "paths/paths.hpp"
#include "platform/services.hpp"
#include "platform/sim/simulated_mac.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::main {

// Uses pthreads directly because std::thread has no way to choose a stack size. These functions
// return their error code instead of setting errno, so strerror is given the returned value.
std::expected<void, std::string> run_on_large_stack(std::function<void()> work) {
  pthread_attr_t attributes;
  if (int err = pthread_attr_init(&attributes); err != 0) {
    return std::unexpected(
        fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(err)));
  }
  // Declared only after the init succeeded, so every later return destroys the attributes and a
  // failed init does not.
  struct AttrGuard {
    pthread_attr_t* a;
    ~AttrGuard() { pthread_attr_destroy(a); }
  } guard{&attributes};
  if (int err = pthread_attr_setstacksize(&attributes, context_stack_bytes); err != 0) {
    return std::unexpected(
        fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(err)));
  }
  // The new thread gets a bare pointer while ownership stays here, which holds because the join
  // below comes before `owned` goes out of scope.
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  pthread_t thread;
  int err = pthread_create(
      &thread, &attributes,
      [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
      },
      owned.get());
  if (err != 0) {
    return std::unexpected(
        fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(err)));
  }
  // Waiting here lets `work` capture the caller's locals by reference, and makes what it wrote
  // visible to the caller afterwards.
  pthread_join(thread, nullptr);
  return {};
}

namespace {

// The interface's pages, from the table linked into the host.
shell::AssetSource embedded_pages(const context::AppContext& ctx) {
  // The returned source keeps a reference to `ctx`, so the context must outlive every request
  // served through it.
  return [&ctx](std::string_view path) -> std::optional<shell::AssetResponse> {
    auto served = context::serve_asset(ctx, path);
    if (!served) return std::nullopt;  // already logged
    shell::AssetResponse page;
    page.mime = std::move(served->mime_type);
    page.body.assign(served->body.begin(), served->body.end());
    for (auto& header : served->headers) page.headers.emplace_back(header.name, header.value);
    return page;
  };
}

}  // namespace

int run_host(shell::Shell& shell, const Launch& self, std::string cloud_url) {
  // Declared before `instance`, so it is destroyed after the guard whose callback refers to it.
  App* running = nullptr;  // set once the application exists; read on the main thread
  std::unique_ptr<SingleInstance> instance;
  // Two facilities need more than registration. Logging stands first in facility_order, so the log
  // is set up before the claim is tried.
  for (auto facility : facility_order) {
    shell.register_facility(facility);
    if (facility == shell::Facility::logging) {
      log::init(context::log_folder());
    } else if (facility == shell::Facility::single_instance) {
      auto claimed = SingleInstance::claim(
          paths::runtime_dir(), context::app_identifier, self, [&shell, &running](Launch launch) {
            // The callback runs on the listener thread, so it only posts. `running` is tested when
            // the posted task runs, not when the launch arrives; while it is null the task does
            // nothing.
            shell.post([&running, launch = std::move(launch)] {
              if (running) handle_second_launch(*running, launch.args, launch.cwd);
            });
          });
      // The claim has three outcomes: an error ends with status 1, a null guard with 0, and a real
      // guard is kept until run_host returns.
      if (!claimed) {
        std::fprintf(stderr, "%s\n", claimed.error().c_str());
        return 1;
      }
      if (!*claimed) return 0;  // the running instance took this launch
      instance = std::move(*claimed);
    }
  }

  // Empty until the other thread fills it. The first check below covers a thread that could not be
  // made, the second a context still empty after the thread ran.
  std::optional<context::AppContext> built_context;
  if (auto ran = run_on_large_stack([&built_context, &cloud_url] {
        built_context = context::build_context(std::move(cloud_url));
      });
      !ran) {
    std::fprintf(stderr, "%s\n", ran.error().c_str());
    return 101;
  }
  if (!built_context) {
    std::fprintf(stderr, "building the generated application context failed\n");
    return 101;
  }

  // The one place that picks the machine backend: the simulated Mac of the
  // OLVY_SCENARIO file, else the built-in scenario.
  auto mac = platform::SimulatedMac::from_environment();
  if (!mac) {
    std::fprintf(stderr, "error while building Olvy OS: %s\n", mac.error().c_str());
    return 101;
  }
  platform::Services machine = (*mac)->services(platform::system_clock());

  shell.serve_pages(embedded_pages(*built_context));

  runtime::Runtime runtime;
  // Declared after the objects it is built from, so it is destroyed before them.
  Host host(shell, runtime, *built_context, machine);
  App& app = host.app();
  const bool test_flag = std::ranges::find(self.args, "--automation") != self.args.end();
  // Done before the handlers are installed, so no page call can find the updater without its
  // settings.
  app.state<updater::Updater>().configure(update_settings(
      *built_context, test_flag, [](const char* name) { return std::getenv(name); }));
  install_handlers(app);

  // Under automation a test may open the window on another interface page (one with the 3D world
  // off, say); only a page of the interface's own, never another address.
  context::WindowConfig main_window = built_context->main_window;
  if (const char* page = std::getenv("OLVY_TEST_START_PAGE");
      test_flag && page != nullptr && *page != '\0' &&
      std::string_view(page).find(':') == std::string_view::npos) {
    // `main_window` is a copy, so the context keeps its own address.
    main_window.url = page;
  }
  if (auto created = shell.create_window(main_window); !created) {
    std::fprintf(stderr, "error while building Olvy OS: %s\n", created.error().c_str());
    return 101;
  }

  // `running` is set before the set-up step. A failure there cannot return from run_host, so it
  // asks the shell to exit with 101 instead.
  shell.post([&app, &running] {
    running = &app;
    if (auto ready = app_setup(app); !ready) {
      std::fprintf(stderr, "error while running Olvy OS set-up: %s\n", ready.error().c_str());
      app.shell().exit(101);
    }
  });
  int code = shell.run();
  // Cleared first, so a launch task run from here on finds no application. The updater is stopped
  // while the runtime is still up.
  running = nullptr;
  app.state<updater::Updater>().stop();
  runtime.shutdown();
  return code;
}

// Each handler holds `app` by reference, so the application must outlive the last event the shell
// delivers to it.
void install_handlers(App& app) {
  auto& shell = app.shell();
  shell.on_call([&app](shell::PageCall call) { handle_page_call(app, std::move(call)); });
  shell.on_window_event([&app](std::string_view label, shell::WindowEvent event) {
    handle_window_event(app, label, event);
  });
  shell.on_run_event([&app](shell::RunEvent event) { handle_run_event(app, event); });
}

void handle_second_launch(App& app, const std::vector<std::string>& /*args*/,
                          const std::string& /*cwd*/) {
  shell::Window* main = app.shell().window(context::main_window_label);
  // With no main window there is nothing to bring back, and the launch is ignored.
  if (main == nullptr) return;
  main->unminimize();
  main->set_focus();
}

}  // namespace olvy_os::main
