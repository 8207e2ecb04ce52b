#pragma once
// HTTP GET on libcurl. Transfers run on one worker thread (curl's multi interface); results come
// back on the main thread through a hook of the frame's input stage, which the first request
// installs. Only http and https addresses are fetched; any other fails at once.
//
//   Routine Fetch() {
//     auto req = Http::Get(Url::WithQuery(base, {{"id", id}}));
//     co_await req;
//     if (req->succeeded()) Parse(req->text());
//   }
//
// Log lines (verbose mode only) show scheme, host and path, never the query.
#include <cstddef>
#include <string>

#include "platform/net/HttpRequest.h"

namespace eng {

class Http {
 public:
  // Sends a GET for `url` whose body is kept in memory.
  static HttpRequestPtr Get(const std::string& url, const HttpOptions& options = {});
  // Sends a GET whose body replaces the file `path` atomically, only when the request succeeds;
  // any failure leaves the old file as it was. An empty `path` fails at once.
  static HttpRequestPtr Download(const std::string& url, const std::string& path,
                                 const HttpOptions& options = HttpOptions::ForDownload());

  // Starts the worker and installs the frame hook; requests do it themselves. Idempotent.
  static void Init();
  // Delivers finished requests (the frame hook calls this; tools without a frame loop may too).
  static void Poll();
  // Aborts every request, completing each as "request aborted", and stops the worker.
  static void Shutdown();
  // Requests sent and not yet completed.
  static size_t PendingCount();
  // Logs each request's start and end (without query strings) when on.
  static void SetVerbose(bool on);

 private:
  static HttpRequestPtr Send(const std::string& url, const std::string& path,
                             const HttpOptions& options);
};

}  // namespace eng
