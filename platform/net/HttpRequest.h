#pragma once
// One HTTP GET, made by Http::Get or Http::Download. It completes on the main thread, during the
// frame's input stage, and exactly once: routines wait on it with `co_await request;`, other
// code with OnCompleted or by polling isDone().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/AsyncOperation.h"

namespace eng {

enum class HttpResult {
  InProgress,
  Success,              // a 2xx answer with a body (for downloads: the file written), or for a
                        // download a 304 while the file exists (kept as it is)
  ConnectionError,      // no usable response: bad address, refused, time-out, cut off, aborted
  ProtocolError,        // a status of 400 or more, or an answer without a document (204, an
                        // empty 2xx, a redirect that was not followed)
  DataProcessingError,  // the response could not be taken: body over the size limit, file error
};

// Limits of one request.
struct HttpOptions {
  double connectTimeoutSeconds = 15;  // to establish the connection; 0: curl's own default
  double timeoutSeconds = 60;         // for the whole request; 0: none
  size_t maxBodyBytes = 16u << 20;    // a longer body is a DataProcessingError
  int maxRedirects = 8;               // redirects followed (http and https only)

  // Roomier limits for downloads of images and videos into files.
  static HttpOptions ForDownload() {
    HttpOptions o;
    o.timeoutSeconds = 600;
    o.maxBodyBytes = 256u << 20;
    return o;
  }
};

class HttpRequest : public AsyncOperation {
 public:
  ~HttpRequest() override;

  // The address asked for.
  const std::string& url() const { return url_; }
  // The file a download writes ("" for a request that keeps its body in memory).
  const std::string& filePath() const { return filePath_; }
  // How the request ended (InProgress until it has).
  HttpResult result() const { return result_; }
  bool succeeded() const { return result_ == HttpResult::Success; }
  // The last HTTP status received; 0 when no response came.
  long responseCode() const { return responseCode_; }
  // Why the request failed ("" on success), e.g. "HTTP/1.1 404 Not Found".
  const std::string& error() const { return error_; }
  // The body as text (bytes as received); empty for downloads, for bodies over the limit, and
  // for transfers that were cut off or timed out (a part is never passed on as the whole).
  const std::string& text() const { return body_; }
  // The body as bytes.
  std::span<const uint8_t> data() const {
    return {reinterpret_cast<const uint8_t*>(body_.data()), body_.size()};
  }
  // Body bytes received (for a download: written to the file).
  size_t bytesReceived() const { return bytesReceived_; }
  // Stops the transfer; the request then completes as a ConnectionError "request aborted".
  void Abort();

  // The worker's side of the transfer (Http internals).
  struct Transfer;

 private:
  friend class Http;
  HttpRequest() = default;

  std::string url_;
  std::string filePath_;
  HttpResult result_ = HttpResult::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string body_;
  size_t bytesReceived_ = 0;
  std::shared_ptr<Transfer> transfer_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

}  // namespace eng
