#include <csignal>

#include <fmt/format.h>

#include "context/identity.hpp"
#include "log/log.hpp"

int main() {
  using namespace olvy_os;
  log::init(log::default_folder());
  log::info("app", fmt::format("{} v{} starting (linux {})", context::product_name, OLVY_VERSION, OLVY_ARCH));

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  int received = 0;
  sigwait(&stop_signals, &received);
  log::info("app", "exiting");
  return 0;
}
