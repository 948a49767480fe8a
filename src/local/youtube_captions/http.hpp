#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small HTTPS client over libcurl for the caption requests: one new handle
// per request, no cookie store, https alone (redirects included), a fixed
// User-Agent and an overall time limit. Blocking; blocking-pool threads only.
namespace olvy_os::local::youtube_captions {

struct HttpResponse {
  long status = 0;
  std::string body;  // as text, each invalid UTF-8 sequence replaced
};

struct HttpFailure {
  // `sending`: no answer came (refused address, no connection, time limit);
  // `reading`: an answer began but its body could not be read.
  enum class Stage { sending, reading } stage = Stage::sending;
  std::string reason;
};

struct HttpClientSettings {
  std::string user_agent;
  long time_limit_ms = 0;
  std::optional<std::string> ca_file;  // trusted in place of the system's bundle
};

class HttpClient {
 public:
  // Fails with libcurl's reason when it cannot be set up.
  static std::expected<HttpClient, std::string> make(HttpClientSettings settings);

  std::expected<HttpResponse, HttpFailure> get(const std::string& url,
                                               const std::vector<std::string>& headers) const;
  std::expected<HttpResponse, HttpFailure> post(const std::string& url, const std::string& body,
                                                const std::vector<std::string>& headers) const;

 private:
  explicit HttpClient(HttpClientSettings settings) : settings_(std::move(settings)) {}
  std::expected<HttpResponse, HttpFailure> perform(const std::string& url,
                                                   const std::string* post_body,
                                                   const std::vector<std::string>& headers) const;

  HttpClientSettings settings_;
};

// "404 Not Found"; the number alone for a status without a common phrase.
std::string describe_status(long status);

}  // namespace olvy_os::local::youtube_captions
