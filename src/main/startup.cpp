#include "main/startup.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <thread>

#include "context/identity.hpp"
#include "log/log.hpp"
#include "main/dispatcher.hpp"
#include "main/setup.hpp"
#include "paths/paths.hpp"
#include "runtime/runtime.hpp"

namespace olvy_os::main {

std::expected<void, std::string> run_on_large_stack(std::function<void()> work) {
  pthread_attr_t attributes;
  if (int err = pthread_attr_init(&attributes); err != 0) {
    return std::unexpected(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(err)));
  }
  struct AttrGuard {
    pthread_attr_t* a;
    ~AttrGuard() { pthread_attr_destroy(a); }
  } guard{&attributes};
  if (int err = pthread_attr_setstacksize(&attributes, context_stack_bytes); err != 0) {
    return std::unexpected(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(err)));
  }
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
    return std::unexpected(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(err)));
  }
  pthread_join(thread, nullptr);
  return {};
}

namespace {

shell::WindowConfig main_window_config() {
  shell::WindowConfig config;
  config.label = std::string(context::main_window_label);
  config.title = std::string(context::product_name);
  config.url = "index.html";
  config.width = 1440;
  config.height = 900;
  config.min_width = 1024;
  config.min_height = 680;
  config.center = true;
  config.background = shell::Rgba{0, 0, 0, 255};
  return config;
}

}  // namespace

int run_host(shell::Shell& shell, const Launch& self) {
  App* running = nullptr;  // set once the application exists; read on the main thread
  std::unique_ptr<SingleInstance> instance;
  for (auto facility : facility_order) {
    shell.register_facility(facility);
    if (facility == shell::Facility::logging) {
      log::init(log::default_folder());
    } else if (facility == shell::Facility::single_instance) {
      auto claimed = SingleInstance::claim(
          paths::runtime_dir(), context::app_identifier, self, [&shell, &running](Launch launch) {
            shell.post([&running, launch = std::move(launch)] {
              if (running) handle_second_launch(*running, launch.args, launch.cwd);
            });
          });
      if (!claimed) {
        std::fprintf(stderr, "%s\n", claimed.error().c_str());
        return 1;
      }
      if (!*claimed) return 0;  // the running instance took this launch
      instance = std::move(*claimed);
    }
  }

  runtime::Runtime runtime;
  App app(shell, runtime);
  install_handlers(app);

  std::optional<shell::WindowConfig> window;
  if (auto built = run_on_large_stack([&window] { window = main_window_config(); }); !built) {
    std::fprintf(stderr, "%s\n", built.error().c_str());
    return 101;
  }
  if (!window) {
    std::fprintf(stderr, "building the generated application context failed\n");
    return 101;
  }
  if (auto created = shell.create_window(*window); !created) {
    std::fprintf(stderr, "error while building Olvy OS: %s\n", created.error().c_str());
    return 101;
  }

  shell.post([&app, &running] {
    running = &app;
    if (auto ready = app_setup(app); !ready) {
      std::fprintf(stderr, "error while running Olvy OS set-up: %s\n", ready.error().c_str());
      app.shell().exit(101);
    }
  });
  int code = shell.run();
  running = nullptr;
  runtime.shutdown();
  return code;
}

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
  if (main == nullptr) return;
  main->unminimize();
  main->set_focus();
}

}  // namespace olvy_os::main
