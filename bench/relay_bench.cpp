/*
 * Measures how long one request takes to pass through the relay to a WebSocket client on loopback
 * and back. The main thread starts the relay on a host with simulated machine services, connects,
 * sends the hello with the pairing code and waits until the relay reports a connection. From then
 * on a second thread does the socket's reads and writes, while the main thread issues one request
 * at a time and blocks on its future. Per-request times are gathered in a vector and reduced to
 * two percentile counters once the loop is over.
 */
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "context/app_context.hpp"
#include "local/browser_chromium/relay.hpp"
#include "local/browser_chromium/requests.hpp"
#include "main/host.hpp"
#include "platform/clock.hpp"
#include "platform/services.hpp"
#include "platform/sim/simulated_mac.hpp"
#include "runtime/runtime.hpp"
#include "shell/shell.headless.hpp"

namespace {

using namespace olvy_os;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// One request through a linked loopback session to an extension on its own
// thread that answers every request at once: the relay's share of a browser
// action, without the browser.
void relay_request_round_trip(benchmark::State& state) {
  // The pairing file lands in a throw-away config folder, never the user's.
  char folder[] = "/tmp/olvy-relay-bench-XXXXXX";
  if (!::mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  ::setenv("HOME", folder, 1);
  ::setenv("XDG_CONFIG_HOME", folder, 1);
  ::setenv("OLVY_RELAY_PORT", "0", 1);

  // The host borrows these objects, so they are declared first and outlive it: locals are
  // destroyed in reverse order.
  shell::HeadlessShell shell;
  runtime::Runtime runtime(2, 2);
  const context::AppContext built_context = context::build_context();
  platform::SimulatedMac mac(platform::default_scenario());
  const platform::Services machine = mac.services(platform::system_clock());
  {
    main::Host host(shell, runtime, built_context, machine);
    const command::App& app = host.app();
    auto code =
        asio::co_spawn(runtime.io(), local::browser_chromium::ensure_relay(app), asio::use_future)
            .get();
    if (!code) {
      state.SkipWithError(code.error().c_str());
      return;
    }

    asio::io_context io;
    websocket::stream<tcp::socket> ws(io);
    // Port 0 lets the system pick a free port, so the real one is read back from the relay after
    // it has started.
    beast::get_lowest_layer(ws).connect(tcp::endpoint(
        asio::ip::make_address_v4("127.0.0.1"), local::browser_chromium::relay_server(app).port));
    ws.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
      request.set(beast::http::field::origin, "chrome-extension://bench");
    }));
    ws.handshake("127.0.0.1", "/");
    ws.text(true);
    ws.write(asio::buffer(nlohmann::json{{"op", "hello"}, {"code", *code}}.dump()));
    std::thread extension([&ws] {
      beast::flat_buffer buffer;
      boost::system::error_code error;
      while (!error) {
        ws.read(buffer, error);
        if (error) break;
        auto message = nlohmann::json::parse(beast::buffers_to_string(buffer.data()));
        // A read appends to the buffer; without emptying it, the next parse would see two JSON
        // documents run together.
        buffer.consume(buffer.size());
        ws.write(
            asio::buffer(
                nlohmann::json{{"id", message["id"]}, {"ok", true}, {"result", "done"}}.dump()),
            error);
      }
    });

    // The hello is taken on the relay's own threads.
    while (!local::browser_chromium::chromium_status(app).connected) std::this_thread::yield();

    // Each round trip is timed on its own: a scheduler hiccup on a busy
    // machine moves the mean a lot and the median hardly at all.
    std::vector<double> samples;
    // Reserving for the whole run keeps reallocation out of the measured loop.
    samples.reserve(state.max_iterations);
    for (auto _ : state) {
      nlohmann::json message{{"op", "show"}, {"tabId", 1}};
      const auto started = std::chrono::steady_clock::now();
      auto reply =
          asio::co_spawn(runtime.io(), local::browser_chromium::request(app, std::move(message)),
                         asio::use_future)
              .get();
      samples.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
              .count());
      if (!reply) {
        state.SkipWithError(reply.error().c_str());
        break;
      }
      benchmark::DoNotOptimize(reply);
    }
    state.SetItemsProcessed(state.iterations());
    if (!samples.empty()) {
      // Rounds the rank down: with 10 samples, 0.5 gives index 4 and 0.9 gives index 8.
      // nth_element only partly reorders the samples, which does not matter to the second call,
      // and the caller has ruled out an empty vector.
      const auto percentile = [&samples](double p) {
        auto at = samples.begin() + static_cast<std::ptrdiff_t>(p * (samples.size() - 1));
        std::nth_element(samples.begin(), at, samples.end());
        return *at;
      };
      state.counters["p50_us"] = percentile(0.5);
      state.counters["p90_us"] = percentile(0.9);
    }

    boost::system::error_code ignored;
    // Shutting the socket down makes the blocked read fail, which ends the extension's loop;
    // joining before this would wait forever.
    beast::get_lowest_layer(ws).shutdown(tcp::socket::shutdown_both, ignored);
    extension.join();
    runtime.shutdown();
  }
  std::filesystem::remove_all(folder);
}

// The work happens on other threads, so wall time is used: this thread's CPU time would leave most
// of the wait out.
BENCHMARK(relay_request_round_trip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
