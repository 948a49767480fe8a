#include <curl/curl.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "curl/transfer.hpp"
#include "platform/sim/safari.hpp"

// The page-backed Safari's half of the page server's exchange: one POST of
// {page, url, script}, answered {"value": text or null} or {"error": text}.
namespace olvy_os::platform::sim {
namespace {

// A load in the page server waits for the page's load event; nothing a test
// page does comes near this.
constexpr long time_limit_seconds = 60;
constexpr std::size_t max_answer_bytes = 16 * 1024 * 1024;

ProcessOutcome ended(int status, std::string out, std::string err) {
  ProcessOutcome outcome;
  outcome.exit_code = status;
  outcome.standard_output = std::move(out);
  outcome.standard_error = std::move(err);
  return outcome;
}

ProcessOutcome unanswered(std::string_view why) {
  return ended(1, "", fmt::format("execution error: The page server did not answer: {}\n", why));
}

}  // namespace

ProcessOutcome run_in_page_server(const PageScriptRun& run) {
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) return unanswered(curl_easy_strerror(initialised));
  curl::Easy easy(curl_easy_init());
  if (!easy) return unanswered("no transfer could be made");
  const auto body =
      nlohmann::json{{"page", run.page}, {"url", run.url}, {"script", run.script}}.dump(
          -1, ' ', false, nlohmann::json::error_handler_t::replace);
  curl::List headers(curl_slist_append(nullptr, "Content-Type: application/json"));
  curl::CappedBody<std::string> received(max_answer_bytes);
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, run.server.c_str());
  // Loopback only: no proxy from the environment, no redirect elsewhere.
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, time_limit_seconds);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  received.receive_from(handle);
  const CURLcode code = curl_easy_perform(handle);
  if (received.too_large) return unanswered("the answer is too large");
  if (code != CURLE_OK) return unanswered(curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return unanswered(fmt::format("HTTP status {}", status));
  const auto answer = nlohmann::json::parse(received.body, nullptr, false);
  if (!answer.is_object()) return unanswered("the answer is not a JSON object");
  if (auto error = answer.find("error"); error != answer.end() && error->is_string())
    return ended(1, "", fmt::format("execution error: {}\n", error->get<std::string>()));
  auto value = answer.find("value");
  if (value == answer.end() || !(value->is_string() || value->is_null()))
    return unanswered("the answer has no value");
  // osascript prints a result and a line break, and nothing for no result.
  if (value->is_null()) return ended(0, "", "");
  return ended(0, value->get<std::string>() + "\n", "");
}

}  // namespace olvy_os::platform::sim
