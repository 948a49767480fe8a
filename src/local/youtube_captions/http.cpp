/*
 * Runs single HTTPS requests through libcurl and sorts the outcome into a response or a staged
 * failure. Clients come from a factory that first makes sure the library's global setup succeeded;
 * GET and POST then share one routine that builds a handle, runs it and reads the status. A
 * completed exchange is a response whatever its status, so callers must check for 404 or 500
 * themselves.
 */
#include "local/youtube_captions/http.hpp"

#include <curl/curl.h>

#include <mutex>

#include <fmt/format.h>

#include "curl/transfer.hpp"
#include "files/path_text.hpp"

namespace olvy_os::local::youtube_captions {
namespace {

// No caption answer comes near this; a larger one is refused rather than held.
constexpr std::size_t max_body_bytes = 64 * 1024 * 1024;
// One redirect more makes libcurl give up with an error of its own, which is reported as a sending
// failure.
constexpr long max_redirects = 10;

// The static runs the setup once, even when several threads arrive together, and keeps its code,
// so a failed setup is reported to each later caller instead of being retried.
CURLcode global_init() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  return code;
}

}  // namespace

std::string describe_status(long status) {
  std::string_view phrase;
  switch (status) {
    case 300:
      phrase = "Multiple Choices";
      break;
    case 301:
      phrase = "Moved Permanently";
      break;
    case 302:
      phrase = "Found";
      break;
    case 303:
      phrase = "See Other";
      break;
    case 304:
      phrase = "Not Modified";
      break;
    case 307:
      phrase = "Temporary Redirect";
      break;
    case 308:
      phrase = "Permanent Redirect";
      break;
    case 400:
      phrase = "Bad Request";
      break;
    case 401:
      phrase = "Unauthorized";
      break;
    case 403:
      phrase = "Forbidden";
      break;
    case 404:
      phrase = "Not Found";
      break;
    case 405:
      phrase = "Method Not Allowed";
      break;
    case 408:
      phrase = "Request Timeout";
      break;
    case 410:
      phrase = "Gone";
      break;
    case 429:
      phrase = "Too Many Requests";
      break;
    case 500:
      phrase = "Internal Server Error";
      break;
    case 501:
      phrase = "Not Implemented";
      break;
    case 502:
      phrase = "Bad Gateway";
      break;
    case 503:
      phrase = "Service Unavailable";
      break;
    case 504:
      phrase = "Gateway Timeout";
      break;
    // The phrase stays empty here, so 418 comes out as just "418".
    default:
      break;
  }
  return phrase.empty() ? std::to_string(status) : fmt::format("{} {}", status, phrase);
}

std::expected<HttpClient, std::string> HttpClient::make(HttpClientSettings settings) {
  if (CURLcode code = global_init(); code != CURLE_OK) {
    return std::unexpected(std::string(curl_easy_strerror(code)));
  }
  return HttpClient(std::move(settings));
}

// The null body is what selects GET in perform.
std::expected<HttpResponse, HttpFailure> HttpClient::get(
    const std::string& url, const std::vector<std::string>& headers) const {
  return perform(url, nullptr, headers);
}

// The body's address is never null, so even an empty string is sent as a POST, with length zero.
std::expected<HttpResponse, HttpFailure> HttpClient::post(
    const std::string& url, const std::string& body,
    const std::vector<std::string>& headers) const {
  return perform(url, &body, headers);
}

std::expected<HttpResponse, HttpFailure> HttpClient::perform(
    const std::string& url, const std::string* post_body,
    const std::vector<std::string>& headers) const {
  using Stage = HttpFailure::Stage;
  curl::Easy easy(curl_easy_init());
  if (!easy) return std::unexpected(HttpFailure{Stage::sending, "no request handle could be made"});
  curl::List list;
  for (const auto& header : headers) {
    // On failure the append returns null and leaves the old list intact, still owned by `list`. On
    // success the result contains the old nodes, so ownership is released before the reset;
    // otherwise the reset would free nodes still in use.
    curl_slist* grown = curl_slist_append(list.get(), header.c_str());
    if (grown == nullptr) return std::unexpected(HttpFailure{Stage::sending, "out of memory"});
    (void)list.release();
    list.reset(grown);
  }
  // Zeroed so that an empty first character later shows that libcurl wrote no message.
  char error[CURL_ERROR_SIZE] = {};
  curl::CappedBody<std::string> received(max_body_bytes);
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // The caption address comes from a remote answer: nothing but https is
  // fetched, so no other scheme can read local files into the answer.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, max_redirects);
  // Keeps libcurl from using signals for time-outs, which would be unsafe in a process with
  // several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // The limit covers the whole transfer, redirects included, not each hop.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, settings_.time_limit_ms);
  curl_easy_setopt(h, CURLOPT_USERAGENT, settings_.user_agent.c_str());
  if (settings_.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, settings_.ca_file->c_str());
  // libcurl keeps the pointer without copying the headers, so `list` must outlive the transfer.
  if (list) curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());
  if (post_body != nullptr) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The body is not copied either; the caller's string has to last until perform returns. The
    // explicit size below sends it whole even if it contains null bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, post_body->data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
  }
  received.receive_from(h);

  const CURLcode code = curl_easy_perform(h);
  // Stays 0 when no response arrived, which the stage decision below relies on.
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    // The size limit is named first, since libcurl would describe that stop only as a failed
    // write. Next comes the detailed message, then the generic text for the code.
    std::string reason = received.too_large
                             ? fmt::format("the answer is larger than {} bytes", max_body_bytes)
                         : error[0] != '\0' ? std::string(error)
                                            : std::string(curl_easy_strerror(code));
    // Only a body that broke off after the answer began is a reading failure;
    // a refused redirect or a time-out is no answer, wherever it struck.
    const bool body_broke = code == CURLE_RECV_ERROR || code == CURLE_PARTIAL_FILE ||
                            code == CURLE_WRITE_ERROR || code == CURLE_BAD_CONTENT_ENCODING;
    // A connection lost before any status gives CURLE_RECV_ERROR with status 0, hence sending; the
    // same code after a 200 is reading.
    const bool reading = status != 0 && body_broke;
    return std::unexpected(HttpFailure{reading ? Stage::reading : Stage::sending, reason});
  }
  return HttpResponse{status, files::lossy_utf8(received.body)};
}

}  // namespace olvy_os::local::youtube_captions
