// What a local process sends the relay: the upgrade request, then WebSocket
// frames, the first of which is read as the hello. The input is split after
// the request's blank line, as a client sends its frames only once upgraded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "local/browser_chromium/hello.hpp"
#include "runtime/asio.hpp"

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace relay = olvy_os::local::browser_chromium;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto blank = input.find("\r\n\r\n");
  const auto head = blank == std::string_view::npos ? input : input.substr(0, blank + 4);
  const auto frames = input.substr(head.size());

  olvy_os::asio::io_context io;
  beast::test::stream client(io);
  websocket::stream<beast::test::stream> ws(io);
  ws.next_layer().connect(client);
  ws.next_layer().append({head.data(), head.size()});
  ws.next_layer().close_remote();

  boost::system::error_code ec;
  beast::flat_buffer buffer;
  http::request<http::string_body> upgrade;
  http::read(ws.next_layer(), buffer, upgrade, ec);
  if (ec || !relay::from_extension(std::string_view(upgrade[http::field::origin]))) return 0;
  ws.accept(upgrade, ec);
  if (ec) return 0;
  ws.next_layer().append({frames.data(), frames.size()});

  beast::flat_buffer incoming;
  ws.read(incoming, ec);
  if (ec || !ws.got_text()) return 0;
  (void)relay::read_hello(beast::buffers_to_string(incoming.data()));
  // Later messages are read as replies.
  for (;;) {
    incoming.consume(incoming.size());
    ws.read(incoming, ec);
    if (ec) break;
    (void)nlohmann::json::parse(beast::buffers_to_string(incoming.data()), nullptr, false, false);
  }
  return 0;
}
