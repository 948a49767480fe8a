/*
 * Runs a small HTTPS server on a thread of its own for as long as a FakeYouTube object lives. The
 * constructor makes the certificate, binds a free port and starts the thread; a test then points
 * its client at origin() and ca_file(). The thread takes one connection at a time, reads one
 * request, records it in answer() and lets route() choose the reply from the request alone. Tests
 * read the record through requests(), which shares a mutex with the thread.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "runtime/asio.hpp"
#include "support/run_tool.hpp"
#include "support/temp_dir.hpp"

// A stand-in for YouTube on loopback over HTTPS, with a certificate for
// 127.0.0.1 made when it starts (written to `ca_file()` for the client to
// trust). Each request is recorded. Videos, by id:
//   ok         a watch page with the API key; tracks de, en-GB (generated), en
//   consent    the consent form until the cookie "CONSENT=YES+cb.20260101" comes
//   stuck      the consent form every time
//   nokey      a watch page without the API key
//   login, age, gone   LOGIN_REQUIRED (bot check), LOGIN_REQUIRED (age), ERROR without a reason
//   busy, down, garbled   the player answers 429, 500, broken JSON
//   track500   the track answers 500 with an HTML page
//   local      the track's address is file:///etc/passwd
//   bounce     the track's address redirects to file:///etc/passwd
//   xpe        the track needs a proof-of-origin token
namespace olvy_os::testing {

namespace beast = boost::beast;
namespace http = boost::beast::http;

// One request as it arrived. A header the client did not send is an empty string. answer() fills
// the fields by position, so their order must match there.
struct SeenRequest {
  std::string method;
  std::string target;
  std::string cookie;
  std::string accept_language;
  std::string user_agent;
  std::string content_type;
  std::string body;
};

// What the server thread reads, such as the port and the certificate, is set before the thread
// starts and not changed afterwards. Only the list of requests and the stopping flag are shared
// while it runs.
class FakeYouTube {
 public:
  // Appears as the hidden field of the consent form and is expected back in the cookie after
  // "YES+".
  static constexpr std::string_view consent_value = "cb.20260101";
  // Placed in the watch page. The player route does not compare it, so a test that cares looks at
  // the recorded target.
  static constexpr std::string_view api_key = "key-123";

  FakeYouTube() : ssl_(asio::ssl::context::tls_server), acceptor_(io_) {
    make_certificate();
    ssl_.use_certificate_chain(asio::buffer(cert_pem_));
    ssl_.use_private_key(asio::buffer(key_pem_), asio::ssl::context::pem);
    write_file((dir_ / "ca.pem").string(), cert_pem_);
    // Port 0 lets the system pick a free port, so several servers can run at once. The number is
    // known only after the bind and is read from the acceptor below.
    const asio::ip::tcp::endpoint local(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(local.protocol());
    acceptor_.bind(local);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    // Comes last, when everything the thread uses is ready. The socket is already listening, so a
    // client that connects before the first accept waits in the queue.
    thread_ = std::thread([this] { serve(); });
  }

  ~FakeYouTube() {
    // Set before the waking connection is made, so that serve() finds the flag when its accept
    // returns and leaves the loop.
    stopping_ = true;
    // A connection of its own wakes the blocking accept.
    try {
      asio::ip::tcp::socket wake(io_);
      wake.connect(acceptor_.local_endpoint());
    } catch (...) {
    }
    // The thread uses the members, so it must be finished before they are destroyed.
    thread_.join();
  }

  std::string origin() const { return fmt::format("https://127.0.0.1:{}", port_); }
  std::string ca_file() const { return (dir_ / "ca.pem").string(); }

  std::vector<SeenRequest> requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  // Makes a self-signed certificate: subject and issuer are the same name and the key signs
  // itself. The same PEM can therefore be the server's chain and the authority the client trusts.
  void make_certificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // Versions count from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts an hour in the past to tolerate small clock differences, and lasts one day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // The client checks the address against the alternative name, which must be of type IP for
    // 127.0.0.1. The CA mark lets the certificate act as a trust anchor.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      // The certificate takes a copy, so the extension is freed here in each round.
      X509_add_ext(cert, extension, -1);
      X509_EXTENSION_free(extension);
    }
    // The signature covers the names, dates and extensions, so signing must follow all of them.
    X509_sign(cert, key, EVP_sha256());
    cert_pem_ = to_pem([&](BIO* bio) { PEM_write_bio_X509(bio, cert); });
    key_pem_ = to_pem([&](BIO* bio) {
      PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    X509_free(cert);
    EVP_PKEY_free(key);
  }

  template <typename Write>
  static std::string to_pem(Write write) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    // The data pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO
    // is freed.
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
  }

  void serve() {
    while (!stopping_) {
      asio::ip::tcp::socket socket(io_);
      beast::error_code error;
      acceptor_.accept(socket, error);
      // A failed accept is tried again, and the loop condition ends the thread once stopping is
      // set.
      if (error || stopping_) continue;
      try {
        // The stream takes over the socket, and the connection closes when it goes out of scope at
        // the end of the round.
        asio::ssl::stream<asio::ip::tcp::socket> stream(std::move(socket), ssl_);
        stream.handshake(asio::ssl::stream_base::server);
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(stream, buffer, request);
        auto response = answer(request);
        http::write(stream, response);
        // The form with an error code is used because a client may drop the connection without a
        // TLS goodbye, which should not count as an exception.
        stream.shutdown(error);
      } catch (const std::exception&) {
        // A client that gave up (a refused certificate, a time-out) is no answer to record.
      }
    }
  }

  // Returns the text after "key=" up to the next "&" or the end, without decoding it. For
  // "/api/timedtext?v=ok&lang=en" and "lang" that is "en". A missing key gives an empty string.
  static std::string query_value(std::string_view target, std::string_view key) {
    auto at = target.find(fmt::format("{}=", key));
    if (at == std::string_view::npos) return {};
    auto value = target.substr(at + key.size() + 1);
    return std::string(value.substr(0, value.find('&')));
  }

  std::string track_url(const std::string& video, const std::string& lang) const {
    if (video == "local") return "file:///etc/passwd";
    if (video == "bounce") return origin() + "/api/bounce";
    if (video == "xpe")
      return fmt::format("{}/api/timedtext?v=xpe&lang={}&exp=xpe", origin(), lang);
    // The usual address ends in "fmt=srv3", so the recorded request shows whether the client
    // removed that part.
    return fmt::format("{}/api/timedtext?v={}&lang={}&fmt=srv3", origin(), video, lang);
  }

  std::pair<http::status, std::string> route(const SeenRequest& seen) const {
    const std::string_view target = seen.target;
    if (target.starts_with("/watch?")) {
      const auto video = query_value(target, "v");
      // Compares the whole Cookie header, so the client must send this cookie and no other.
      const bool consented = seen.cookie == fmt::format("CONSENT=YES+{}", consent_value);
      if (video == "stuck" || (video == "consent" && !consented)) {
        return {http::status::ok,
                fmt::format("<html><form action=\"https://consent.youtube.com/s\" method=\"POST\">"
                            "<input type=\"hidden\" name=\"v\" value=\"{}\"></form></html>",
                            consent_value)};
      }
      if (video == "nokey") return {http::status::ok, "<html><p>Nothing here</p></html>"};
      return {http::status::ok,
              fmt::format("<html><script>ytcfg.set({{\"INNERTUBE_API_KEY\": \"{}\", "
                          "\"OTHER\": 1}});</script></html>",
                          api_key)};
    }
    if (target.starts_with("/youtubei/v1/player?")) {
      // Parsing without exceptions turns a broken body into a value that is not an object. The id
      // is then empty and the ordinary answer follows.
      const auto body = nlohmann::json::parse(seen.body, nullptr, false);
      const auto video = body.is_object() ? body.value("videoId", "") : "";
      if (video == "busy") return {http::status::too_many_requests, "{}"};
      if (video == "down") return {http::status::internal_server_error, "{}"};
      if (video == "garbled") return {http::status::ok, "{\"playabilityStatus\": "};
      nlohmann::json status = {{"status", "OK"}};
      if (video == "login") {
        status = {{"status", "LOGIN_REQUIRED"}, {"reason", "Sign in to confirm you're not a bot"}};
      }
      if (video == "age") {
        status = {{"status", "LOGIN_REQUIRED"}, {"reason", "Sign in to confirm your age"}};
      }
      if (video == "gone") status = {{"status", "ERROR"}};
      // The tracks are attached even when the status is a refusal, so a client that skipped the
      // status check would go on to read captions. The last track has no name, which exercises the
      // fallback to its language code.
      nlohmann::json tracks =
          nlohmann::json::array({{{"baseUrl", track_url(video, "de")},
                                  {"name", {{"runs", {{{"text", "German"}}}}}},
                                  {"languageCode", "de"}},
                                 {{"baseUrl", track_url(video, "en-GB")},
                                  {"name", {{"runs", {{{"text", "English (United Kingdom)"}}}}}},
                                  {"languageCode", "en-GB"},
                                  {"kind", "asr"}},
                                 {{"baseUrl", track_url(video, "en")}, {"languageCode", "en"}}});
      nlohmann::json answer = {
          {"playabilityStatus", status},
          {"captions", {{"playerCaptionsTracklistRenderer", {{"captionTracks", tracks}}}}}};
      return {http::status::ok, answer.dump()};
    }
    if (target.starts_with("/api/timedtext?")) {
      if (query_value(target, "v") == "track500") {
        return {http::status::internal_server_error, "<html><body>Server Error</body></html>"};
      }
      // The cues cover a double escape, a missing duration with font tags, an empty text and an
      // unreadable start. "&amp;#39;" needs two rounds of unescaping to become an apostrophe.
      return {http::status::ok,
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?><transcript>"
              "<text start=\"0.5\" dur=\"1.25\">Fish &amp;amp; chips</text>"
              "<text start=\"2\">&lt;font color=&quot;#E5E5E5&quot;&gt;hello&lt;/font&gt; "
              "there</text>"
              "<text start=\"3\" dur=\"1\"></text>"
              "<text start=\"x\" dur=\"2\">it&amp;#39;s</text>"
              "</transcript>"};
    }
    return {http::status::not_found, "<html>Not Found</html>"};
  }

  http::response<http::string_body> answer(const http::request<http::string_body>& request) {
    SeenRequest seen{std::string(request.method_string()),
                     std::string(request.target()),
                     std::string(request[http::field::cookie]),
                     std::string(request[http::field::accept_language]),
                     std::string(request[http::field::user_agent]),
                     std::string(request[http::field::content_type]),
                     request.body()};
    {
      // The request is recorded before a reply is chosen, so it is listed by the time the client
      // has its answer. The lock covers just the append.
      std::lock_guard lock(mutex_);
      seen_.push_back(seen);
    }
    http::response<http::string_body> response;
    response.version(11);
    // serve() reads one request per connection, so the client is told not to reuse it.
    response.keep_alive(false);
    // Handled here and not in route(), which returns only a status and a body and cannot set the
    // Location header.
    if (seen.target == "/api/bounce") {
      response.result(http::status::found);
      response.set(http::field::location, "file:///etc/passwd");
    } else {
      auto [status, body] = route(seen);
      response.result(status);
      response.body() = std::move(body);
    }
    // Sets the content length from the body, so it must come after the body is in place.
    response.prepare_payload();
    return response;
  }

  TempDir dir_;
  std::string cert_pem_;
  std::string key_pem_;
  // Declared before the acceptor, which is built on it and must be destroyed first.
  asio::io_context io_;
  asio::ssl::context ssl_;
  asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  // Guards seen_ alone. It is mutable so that the const requests() can lock it.
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

}  // namespace olvy_os::testing
