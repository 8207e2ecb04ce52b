/*
 * Runs HTTP GET requests on one background thread through curl's multi interface and hands the
 * results back on the main thread. Send registers a request in the pending map and queues its
 * Transfer; the worker starts it, drives it, classifies the outcome and puts it in the done queue.
 * Poll, hooked into the input stage, empties that queue, copies the results into the request and
 * completes it. The two queues are guarded by the worker's mutex, while the pending map is touched
 * by the main thread alone and has no lock. Shutdown stops the worker first, so that aborted
 * transfers can still be delivered through Poll.
 */
#include "platform/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/HookOrder.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/storage/AtomicFile.h"

namespace eng {

// What the worker thread owns while a transfer runs. The main thread reads the result fields
// only after the transfer has come back through the done queue; `abort` is the one field both
// sides touch while it runs.
struct HttpRequest::Transfer {
  uint64_t id = 0;
  std::string url;
  std::string filePath;  // "" keeps the body in memory
  HttpOptions options;
  std::atomic<bool> abort{false};

  CURL* easy = nullptr;
  std::string body;
  // Counts body bytes even when they are not stored, such as an error page during a download, so
  // the limit covers those too.
  size_t received = 0;
  AtomicFile file;
  bool overLimit = false;
  std::string fileError;
  std::string statusLine;
  char errbuf[CURL_ERROR_SIZE] = {};

  HttpResult result = HttpResult::InProgress;
  long code = 0;
  std::string error;
};

namespace {

using Transfer = HttpRequest::Transfer;
using TransferPtr = std::shared_ptr<Transfer>;

long Millis(double seconds) {
  // The negated test also catches NaN, which becomes 0 like zero and negative values. The cap
  // keeps the product inside a 32-bit long: 1e6 seconds gives 1,000,000,000 ms, below
  // 2,147,483,647.
  if (!(seconds > 0)) return 0;
  return static_cast<long>(std::min(seconds, 1e6) * 1000.0);
}

std::string LimitText(size_t limit) {
  return "response body over the " + std::to_string(limit) + "-byte limit";
}

// [SECTION] curl callbacks (worker thread)

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Checked before anything is stored, so a body of exactly the limit passes. With a limit of 1000
  // and 900 received, a chunk of 100 is kept and one of 200 stops the transfer. The flag lets
  // Classify tell this stop from other write errors.
  if (t->received + n > t->options.maxBodyBytes) {
    t->overLimit = true;
    return 0;  // anything but n stops the transfer
  }
  t->received += n;
  if (t->filePath.empty()) {
    t->body.append(data, n);
    return n;
  }
  long code = 0;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
  if (code < 200 || code > 299) return n;  // an error or redirect page never becomes the file
  // Opened on the first 2xx chunk, so an answer without a body never opens the file.
  if (!t->file.isOpen()) {
    if (Status s = t->file.Open(t->filePath); !s) {
      t->fileError = s.error();
      return 0;
    }
  }
  if (Status s = t->file.Append(data, n); !s) {
    t->fileError = s.error();
    return 0;
  }
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  // Each new status line overwrites the last: a followed 302 and then a 200 leave the 200 line,
  // which matches the response code Classify reads. The line from curl is not null-terminated,
  // hence the view with its length.
  if (line.substr(0, 5) == "HTTP/") {  // a new response (after a redirect or 100 Continue)
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    t->statusLine.assign(line.substr(0, 200));
  }
  return n;
}

std::string NoProxyList() {
  // Loopback never goes through a proxy; the user's own exceptions still apply.
  std::string list = "localhost,127.0.0.1,::1";
  // The first variable that is set and not empty wins and the other is ignored. This has to be
  // merged by hand because setting CURLOPT_NOPROXY replaces what curl would read from the
  // environment.
  for (const char* var : {"no_proxy", "NO_PROXY"})
    if (const char* v = std::getenv(var); v && *v) return list + "," + v;
  return list;
}

// [SECTION] worker

class Worker {
 public:
  // Destroying a std::thread that is still joinable terminates the program, so the thread has to
  // be joined here if nobody called Stop.
  ~Worker() { Stop(); }

  void Start() {
    std::lock_guard<std::mutex> lock(m_);
    // Makes repeated calls harmless, and lets a stopped worker start again, since Stop leaves the
    // thread unjoinable. The multi handle and the proxy list are set before the thread exists, so
    // Run reads them without the lock.
    if (thread_.joinable()) return;
    multi_ = curl_multi_init();
    stopping_ = false;
    noProxy_ = NoProxyList();
    thread_ = std::thread([this] { Run(); });
  }

  void Submit(TransferPtr t) {
    {
      std::lock_guard<std::mutex> lock(m_);
      incoming_.push_back(std::move(t));
    }
    // Called after the block above has released the mutex, because Wake locks the same
    // non-recursive one.
    Wake();
  }

  void Wake() {
    std::lock_guard<std::mutex> lock(m_);
    // curl_multi_wakeup may be called from another thread while the worker is polling. The lock
    // keeps Stop from freeing the handle in between.
    if (multi_) curl_multi_wakeup(multi_);
  }

  std::vector<TransferPtr> TakeDone() {
    std::lock_guard<std::mutex> lock(m_);
    // Takes the whole batch at once, so the lock is not held while the main thread completes
    // requests.
    return std::exchange(done_, {});
  }

  // Ends every transfer as aborted and joins the thread; the results wait in the done queue.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      if (!thread_.joinable()) return;
      stopping_ = true;
      curl_multi_wakeup(multi_);
    }
    // Joined without the lock: the worker needs it in Finish to hand over its last transfers, and
    // would deadlock otherwise.
    thread_.join();
    std::lock_guard<std::mutex> lock(m_);
    // These were queued but never begun, so they have no curl handle to release.
    for (auto& t : incoming_) {
      t->result = HttpResult::ConnectionError;
      t->error = "request aborted";
      done_.push_back(std::move(t));
    }
    incoming_.clear();
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
  }

 private:
  void Run() {
    std::vector<TransferPtr> active;
    for (;;) {
      std::vector<TransferPtr> fresh;
      {
        std::lock_guard<std::mutex> lock(m_);
        // Leaves before taking the queue, so whatever is still in it is left for Stop to abort.
        if (stopping_) break;
        fresh.swap(incoming_);
      }
      for (auto& t : fresh) {
        if (Begin(*t)) active.push_back(std::move(t));
        else Finish(std::move(t));
      }
      // The index stays put after an erase, because the next transfer has moved into that slot.
      // Running this before curl_multi_perform means a request aborted while still queued is
      // dropped before curl drives it.
      for (size_t i = 0; i < active.size();) {
        if (active[i]->abort.load()) {
          active[i]->result = HttpResult::ConnectionError;
          active[i]->error = "request aborted";
          Finish(std::move(active[i]));
          active.erase(active.begin() + static_cast<long>(i));
        } else {
          ++i;
        }
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(active.begin(), active.end(),
                               [&](const TransferPtr& t) { return t->easy == msg->easy_handle; });
        if (it == active.end()) continue;
        TransferPtr t = std::move(*it);
        active.erase(it);
        // The result is read from msg before Finish, because removing the easy handle invalidates
        // the message.
        Classify(*t, msg->data.result);
        Finish(std::move(t));
      }
      // Sleeps until there is socket activity, a wakeup or 250 ms. A wakeup sent just before the
      // call is not lost; it makes this poll return at once. The timeout also bounds the wait for
      // an abort flag set without a wakeup.
      curl_multi_poll(multi_, nullptr, 0, 250, nullptr);
    }
    for (auto& t : active) {
      t->result = HttpResult::ConnectionError;
      t->error = "request aborted";
      Finish(std::move(t));
    }
  }

  bool Begin(Transfer& t) {
    CURL* e = curl_easy_init();
    if (!e) {
      t.result = HttpResult::ConnectionError;
      t.error = "cannot start a transfer";
      return false;
    }
    // Stored before the handle is configured, so Finish releases it even if adding it to the multi
    // handle fails below.
    t.easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    // Keeps curl from using signals for timeouts, which is unsafe in a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, t.options.maxRedirects)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(t.options.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(t.options.timeoutSeconds));
    // Refuses at once a body whose announced length is over the limit; OnBody catches the rest.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<size_t>(t.options.maxBodyBytes, INT64_MAX)));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    // curl keeps this raw pointer. It stays valid when the shared pointer moves between lists,
    // since the Transfer itself does not move, and Finish cleans up the handle before giving the
    // Transfer away.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Vostrel");
    curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy_.c_str());
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      t.result = HttpResult::ConnectionError;
      t.error = "cannot start a transfer";
      return false;
    }
    return true;
  }

  static void Classify(Transfer& t, CURLcode rc) {
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.code);
    if (rc == CURLE_OK) {
      // An in-memory request keeps the body of an error answer here, unlike the failures further
      // down, which clear it.
      if (t.code >= 400) {
        t.result = HttpResult::ProtocolError;
        t.error = t.statusLine.empty() ? "HTTP status " + std::to_string(t.code) : t.statusLine;
        return;
      }
      // A 304 counts as success only for a download whose file already exists. Without that file,
      // or for an in-memory request, it falls through to the protocol error below.
      const bool download = !t.filePath.empty();
      // Not modified: the file we have is the document; nothing is written.
      if (t.code == 304 && download && AtomicFile::Exists(t.filePath)) {
        t.result = HttpResult::Success;
        return;
      }
      // Only a 2xx with a body is a document; a 204, a 304 or a redirect that was not followed
      // (no location, or too many) would otherwise pass as an empty or wrong one.
      if (t.code < 200 || t.code > 299 || t.received == 0) {
        t.result = HttpResult::ProtocolError;
        std::string status = t.statusLine.empty() ? "HTTP status " + std::to_string(t.code) : t.statusLine;
        t.error = status + (t.code >= 300 && t.code < 400 && t.code != 304
                                ? ": a redirect that was not followed"
                                : ": no document in the answer");
        t.body.clear();
        return;
      }
      if (download) {
        // The file is open by now: a 2xx code with bytes received means OnBody has written to it.
        Status s = t.file.Commit();
        if (!s) {
          t.result = HttpResult::DataProcessingError;
          t.error = s.error();
          return;
        }
      }
      t.result = HttpResult::Success;
      return;
    }
    // A cut-off or timed-out body must not pass for the document.
    t.body.clear();
    t.body.shrink_to_fit();
    // Our own stops come first, because curl reports a callback that refuses data only as a
    // general write error.
    if (t.overLimit || rc == CURLE_FILESIZE_EXCEEDED) {
      t.result = HttpResult::DataProcessingError;
      t.error = LimitText(t.options.maxBodyBytes);
    } else if (!t.fileError.empty()) {
      t.result = HttpResult::DataProcessingError;
      t.error = t.fileError;
    } else {
      t.result = HttpResult::ConnectionError;
      t.error = t.errbuf[0] ? std::string(t.errbuf) : curl_easy_strerror(rc);
    }
  }

  void Finish(TransferPtr t) {
    if (t->easy) {
      // The handle must leave the multi handle before it is cleaned up. It is null when
      // curl_easy_init failed.
      curl_multi_remove_handle(multi_, t->easy);
      curl_easy_cleanup(t->easy);
      t->easy = nullptr;
    }
    t->file.Abort();  // a no-op after a commit
    std::lock_guard<std::mutex> lock(m_);
    // From here the main thread may read the result fields, so the worker must not touch the
    // transfer again.
    done_.push_back(std::move(t));
  }

  std::mutex m_;
  std::vector<TransferPtr> incoming_, done_;
  bool stopping_ = false;
  std::thread thread_;
  CURLM* multi_ = nullptr;
  std::string noProxy_;
};

Worker& TheWorker() {
  static Worker w;
  return w;
}

// [SECTION] main-thread side

struct MainState {
  // Holds a reference to each request until it completes, so a caller may drop its own pointer
  // without cancelling the transfer.
  std::unordered_map<uint64_t, HttpRequestPtr> pending;
  uint64_t nextId = 1;
  bool hooked = false;
  bool verbose = false;
};

MainState& Main() {
  static MainState s;
  return s;
}

const char* ResultName(HttpResult r) {
  switch (r) {
    case HttpResult::InProgress: return "in progress";
    case HttpResult::Success: return "success";
    case HttpResult::ConnectionError: return "connection error";
    case HttpResult::ProtocolError: return "protocol error";
    case HttpResult::DataProcessingError: return "data processing error";
  }
  return "?";
}

}  // namespace

HttpRequestPtr Http::Get(const std::string& url, const HttpOptions& options) {
  return Send(url, "", options);
}

HttpRequestPtr Http::Download(const std::string& url, const std::string& path,
                              const HttpOptions& options) {
  if (path.empty()) {
    // An empty path (say, a refused file name) must not turn into an in-memory request.
    HttpRequestPtr req(new HttpRequest());
    req->url_ = url;
    req->result_ = HttpResult::DataProcessingError;
    req->error_ = "no file to download into";
    // Completes before the function returns, so the caller receives a request that is already
    // finished and was never pending.
    req->Complete();
    return req;
  }
  return Send(url, path, options);
}

HttpRequestPtr Http::Send(const std::string& url, const std::string& path,
                          const HttpOptions& options) {
  HttpRequestPtr req(new HttpRequest());
  req->url_ = url;
  req->filePath_ = path;
  if (!Url::IsHttp(url)) {
    // Fails before anything is sent: no other scheme may reach curl.
    std::string scheme = Url::Scheme(url);
    req->result_ = HttpResult::ConnectionError;
    req->error_ = scheme.empty() || scheme == "http" || scheme == "https"
                      ? "malformed address"
                      : "unsupported address scheme \"" + scheme.substr(0, 32) +
                            "\" (only http and https)";
    if (Main().verbose) Log::Info("HTTP GET " + Url::ForLog(url) + ": " + req->error_);
    req->Complete();
    return req;
  }
  // Also restarts the worker if a request is sent after Shutdown.
  Init();
  auto t = std::make_shared<Transfer>();
  MainState& s = Main();
  t->id = s.nextId++;
  t->url = url;
  t->filePath = path;
  t->options = options;
  req->transfer_ = t;
  s.pending.emplace(t->id, req);
  if (s.verbose) Log::Info("HTTP GET " + Url::ForLog(url));
  // Comes last because it gives t away; the id and the request's own link to the transfer must be
  // set before.
  TheWorker().Submit(std::move(t));
  return req;
}

void Http::Init() {
  MainState& s = Main();
  // Kept apart from starting the worker, which can happen again after a Shutdown, while the hook
  // must be added only once or Poll would run several times a frame.
  if (!s.hooked) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Early in the input stage, so routines waiting on a request resume in the same frame.
    Engine::AddHook(Stage::Input, [] { Http::Poll(); }, hook_order::kHttpPoll);
    s.hooked = true;
  }
  TheWorker().Start();
}

void Http::Poll() {
  MainState& s = Main();
  if (s.pending.empty()) return;
  for (TransferPtr& t : TheWorker().TakeDone()) {
    auto it = s.pending.find(t->id);
    // A transfer can come back after Shutdown has already completed its request; its result is
    // dropped so the request does not complete twice.
    if (it == s.pending.end()) continue;
    HttpRequestPtr req = std::move(it->second);
    // Erased before Complete, because a callback may send a new request and change the map.
    s.pending.erase(it);
    req->result_ = t->result;
    req->responseCode_ = t->code;
    req->error_ = std::move(t->error);
    req->body_ = std::move(t->body);
    req->bytesReceived_ = t->received;
    req->transfer_.reset();
    if (s.verbose) {
      std::string line = "HTTP GET " + Url::ForLog(req->url_) + ": " + ResultName(req->result_);
      if (req->responseCode_) line += ", status " + std::to_string(req->responseCode_);
      if (!req->error_.empty()) line += ", " + req->error_;
      Log::Info(line);
    }
    req->Complete();
  }
}

void Http::Shutdown() {
  TheWorker().Stop();
  Poll();
  // Anything the worker never saw still completes, once.
  MainState& s = Main();
  // The map is emptied before the loop, so a callback that sends another request does not alter
  // the container being walked.
  auto left = std::exchange(s.pending, {});
  for (auto& [id, req] : left) {
    if (req->transfer_) req->transfer_->abort = true;  // sent by a callback during Poll above
    req->result_ = HttpResult::ConnectionError;
    req->error_ = "request aborted";
    req->transfer_.reset();
    req->Complete();
  }
}

// Counts requests not yet delivered by Poll, including those whose transfer has already ended on
// the worker.
size_t Http::PendingCount() { return Main().pending.size(); }

void Http::SetVerbose(bool on) { Main().verbose = on; }

// [SECTION] HttpRequest

HttpRequest::~HttpRequest() {
  if (transfer_) transfer_->abort = true;
}

void HttpRequest::Abort() {
  if (isDone() || !transfer_) return;
  // Only asks the worker to stop; the request completes later through Poll. If the transfer has
  // already reached the done queue, its real result stands.
  transfer_->abort = true;
  TheWorker().Wake();
}

}  // namespace eng
