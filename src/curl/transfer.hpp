#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>

namespace olvy_os::curl {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// An easy handle and a header list, freed when their holder goes away.
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

// Collects a transfer's body up to max_bytes. A larger one is refused rather
// than held: on_body takes nothing more, so libcurl ends the transfer with a
// write error, and too_large tells that apart from other write errors.
template <typename Body>
struct CappedBody {
  explicit CappedBody(std::size_t max_bytes) : max_bytes(max_bytes) {}

  std::size_t max_bytes;
  Body body;
  bool too_large = false;

  // libcurl's write callback; user is the CappedBody.
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* received = static_cast<CappedBody*>(user);
    const std::size_t bytes = size * count;
    if (received->body.size() + bytes > received->max_bytes) {
      received->too_large = true;
      return 0;
    }
    received->body.insert(received->body.end(), data, data + bytes);
    return bytes;
  }

  // Makes handle write the body it receives here.
  void receive_from(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CappedBody::on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
  }
};

}  // namespace olvy_os::curl
