/*
 * Fetches one resource with libcurl into memory, under limits on address, time and size. get
 * checks the address with allowed_address before it opens a transfer, then sets the options,
 * blocks in curl_easy_perform and turns each kind of failure into a sentence for the user. The
 * header list, the body buffer and the cancel flag are handed to libcurl as pointers, so they must
 * stay alive until the transfer ends.
 */
#include "updater/http.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "curl/transfer.hpp"

namespace olvy_os::updater::http {
namespace {

void init_curl() {
  // Callers may arrive on several threads; call_once makes the later ones wait until the global
  // set-up is finished.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// Owns a string allocated by curl_url_get. curl_free accepts null, so a part that was not found
// needs no special case.
struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

int check_cancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelled = static_cast<const std::atomic<bool>*>(flag);
  // A non-zero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK; without a flag the
  // transfer cannot be cancelled.
  return cancelled != nullptr && cancelled->load() ? 1 : 0;
}

}  // namespace

bool allowed_address(std::string_view url) {
  init_curl();
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return false;
  std::string text(url);
  if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  CurlText user, password, scheme, host;
  // Success here means that the address contains a user name, so success is the reason to refuse.
  if (curl_url_get(parsed.get(), CURLUPART_USER, &user.text, 0) == CURLUE_OK) return false;
  if (curl_url_get(parsed.get(), CURLUPART_PASSWORD, &password.text, 0) == CURLUE_OK) return false;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK) {
    return false;
  }
  std::string_view scheme_text(scheme.text);
  if (scheme_text == "https") return true;
  // The host is compared as text, so "localhost" over http is refused.
  return scheme_text == "http" && std::string_view(host.text) == "127.0.0.1";
}

std::expected<std::vector<std::uint8_t>, std::string> get(
    std::string_view url, const std::vector<std::pair<std::string, std::string>>& headers,
    Limits limits, const std::atomic<bool>* cancelled) {
  if (!allowed_address(url)) {
    return std::unexpected(std::string(
        "Updates come only from https addresses (or http on this machine); this one is refused."));
  }
  init_curl();
  curl::Easy easy(curl_easy_init());
  if (!easy) return std::unexpected(std::string("The update download could not be started."));

  curl::List list;
  for (const auto& [name, value] : headers) {
    std::string line = name + ": " + value;
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) {
      return std::unexpected(std::string("The update download could not be started."));
    }
    // Appending to a non-empty list returns the same head. Ownership is given up first, since
    // reset would otherwise free the list just extended. On a failed append the old list is still
    // owned and freed.
    list.release();
    list.reset(grown);
  }

  curl::CappedBody<std::vector<std::uint8_t>> received(limits.max_bytes);
  std::string address(url);
  CURL* c = easy.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  // This limits redirects only: a first request to http on this machine is allowed, but it may
  // lead on to https alone.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(limits.total.count()));
  // Lets libcurl refuse a body by its announced length; `received` keeps its own cap as well.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
  received.receive_from(c);
  // Called about once a second even while nothing arrives, so quitting never
  // waits for a slow server.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, check_cancelled);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, cancelled);

  CURLcode code = curl_easy_perform(c);
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    return std::unexpected(std::string("The update was stopped because Olvy OS is closing."));
  }
  // Tested before the general failure below, so that an oversized answer is not reported as an
  // unreachable server.
  if (received.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return std::unexpected(std::string("The update server sent more than an update may hold."));
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return std::unexpected(
        std::string("The update server did not answer in time; try again later."));
  }
  if (code != CURLE_OK) {
    return std::unexpected(fmt::format(
        "The update server could not be reached ({}); try again later.", curl_easy_strerror(code)));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // libcurl counts an answer such as 404 as a completed transfer, so the status needs its own
  // test.
  if (status < 200 || status > 299) {
    return std::unexpected(fmt::format("The update server answered with status {}.", status));
  }
  return std::move(received.body);
}

}  // namespace olvy_os::updater::http
