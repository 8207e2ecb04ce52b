#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "NetTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/net/Url.h"
#include "platform/storage/AtomicFile.h"

namespace nettest {
namespace {

class HttpTest : public ::testing::Test {
 protected:
  static inline TestServer* server = nullptr;
  std::vector<std::string> logLines;
  std::string dir;

  static void SetUpTestSuite() { server = new TestServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    Log::SetSink([this](LogLevel, std::string_view t) { logLines.emplace_back(t); });
    char tmpl[] = "/tmp/vostrel-net-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    Http::Shutdown();
    Http::SetVerbose(false);
    Log::SetSink(nullptr);
    Engine::Shutdown();
    std::filesystem::remove_all(dir);
  }
};

struct GetCase {
  const char* path;
  size_t maxBody;
  HttpResult result;
  long code;
  const char* body;
  const char* error;  // a part of error(); "" for none
};

TEST_F(HttpTest, ResponsesAreClassified) {
  const GetCase cases[] = {
      {"/ok", 1 << 20, HttpResult::Success, 200, "hello", ""},
      {"/redirect", 1 << 20, HttpResult::Success, 200, "hello", ""},
      {"/missing", 1 << 20, HttpResult::ProtocolError, 404, "nope", "404 Not Found"},
      {"/fail", 1 << 20, HttpResult::ProtocolError, 500, "broken", "500"},
      {"/big", 10000, HttpResult::DataProcessingError, 200, "", "10000-byte limit"},
      {"/bigchunked", 10000, HttpResult::DataProcessingError, 200, "", "10000-byte limit"},
      {"/big", 100000, HttpResult::Success, 200, nullptr, ""},  // exactly at the limit
      {"/redirect-file", 1 << 20, HttpResult::ConnectionError, 302, "", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpOptions opt;
    opt.maxBodyBytes = c.maxBody;
    auto req = Http::Get(server->Url(c.path), opt);
    ASSERT_TRUE(PumpUntilDone(req));
    EXPECT_EQ(req->result(), c.result) << req->error();
    EXPECT_EQ(req->responseCode(), c.code);
    if (c.body) EXPECT_EQ(req->text(), c.body);
    EXPECT_NE(req->error().find(c.error), std::string::npos) << req->error();
    EXPECT_EQ(req->succeeded(), c.result == HttpResult::Success);
    if (c.result == HttpResult::Success) EXPECT_EQ(req->error(), "");
  }
  EXPECT_EQ(Http::PendingCount(), 0u);
}

TEST_F(HttpTest, BodyBytesComeBackAsSent) {
  auto req = Http::Get(server->Url("/binary"));
  ASSERT_TRUE(PumpUntilDone(req));
  ASSERT_TRUE(req->succeeded()) << req->error();
  ASSERT_EQ(req->data().size(), 7u);
  EXPECT_EQ(req->data()[4], 0x00);
  EXPECT_EQ(req->data()[6], 0xFF);
  EXPECT_EQ(req->bytesReceived(), 7u);
}

TEST_F(HttpTest, UnreachableServersAreConnectionErrors) {
  RawPort closed(false);
  auto refused = Http::Get(closed.Url("/x"));
  RawPort silent(true);
  HttpOptions quick;
  quick.timeoutSeconds = 0.3;
  auto timedOut = Http::Get(silent.Url("/x"), quick);
  ASSERT_TRUE(PumpUntilDone(refused));
  ASSERT_TRUE(PumpUntilDone(timedOut));
  EXPECT_EQ(refused->result(), HttpResult::ConnectionError);
  EXPECT_EQ(refused->responseCode(), 0);
  EXPECT_FALSE(refused->error().empty());
  EXPECT_EQ(timedOut->result(), HttpResult::ConnectionError);
  EXPECT_NE(timedOut->error().find("timed out"), std::string::npos) << timedOut->error();
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreFetched) {
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://h/", "javascript:x",
                          "", "not a url", "http://"}) {
    SCOPED_TRACE(url);
    auto req = Http::Get(url);
    ASSERT_TRUE(req->isDone());  // at once, no frame needed
    EXPECT_EQ(req->result(), HttpResult::ConnectionError);
    EXPECT_FALSE(req->error().empty());
  }
  EXPECT_EQ(Http::Get("file:///etc/passwd")->error(),
            "unsupported address scheme \"file\" (only http and https)");
  EXPECT_EQ(Http::PendingCount(), 0u);
}

TEST_F(HttpTest, CompletionArrivesOnTheMainThreadDuringAFrame) {
  auto req = Http::Get(server->Url("/ok"));
  std::thread::id mainThread = std::this_thread::get_id();
  int calls = 0;
  std::thread::id calledOn;
  req->OnCompleted([&](AsyncOperation&) {
    ++calls;
    calledOn = std::this_thread::get_id();
  });
  // However long the transfer takes, it completes only inside a frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(req->isDone());
  EXPECT_EQ(calls, 0);
  Engine::Step(1.0 / 60);
  ASSERT_TRUE(req->isDone());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calledOn, mainThread);
}

struct Fetcher : Component {
  std::string url;
  std::string got;
  int resumedFrame = -1;
  bool finished = false;
  void Start() override { StartRoutine(Fetch()); }
  Routine Fetch() {
    HttpRequestPtr req = Http::Get(url);
    co_await req;
    got = req->succeeded() ? req->text() : "error: " + req->error();
    resumedFrame = Time::frameCount;
    finished = true;
  }
};

TEST_F(HttpTest, RoutinesAwaitRequests) {
  GameObject* go = GameObject::Create("Fetcher");
  auto* f = go->AddComponent<Fetcher>();
  f->url = Url::WithQuery(server->Url("/echo"), {{"q", "a b&c=d/é"}});
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!f->finished && std::chrono::steady_clock::now() < until) {
    Engine::Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(f->finished);
  EXPECT_EQ(f->got, "a b&c=d/é|");
}

TEST_F(HttpTest, DownloadReplacesTheFileOnlyOnSuccess) {
  std::string path = dir + "/IconImage7.png";
  ASSERT_TRUE(AtomicFile::WriteAll(path, std::string_view("old")));
  HttpOptions small;
  small.maxBodyBytes = 10000;
  struct Case {
    const char* what;
    std::string url;
    HttpOptions opt;
    HttpResult result;
  } failing[] = {
      {"404", server->Url("/missing"), {}, HttpResult::ProtocolError},
      {"over the limit", server->Url("/bigchunked"), small, HttpResult::DataProcessingError},
      {"refused", RawPort(false).Url("/x"), {}, HttpResult::ConnectionError},
  };
  for (auto& c : failing) {
    SCOPED_TRACE(c.what);
    auto req = Http::Download(c.url, path, c.opt);
    ASSERT_TRUE(PumpUntilDone(req));
    EXPECT_EQ(req->result(), c.result) << req->error();
    EXPECT_EQ(*AtomicFile::ReadAll(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temp left
  }

  auto ok = Http::Download(server->Url("/big"), path);
  ASSERT_TRUE(PumpUntilDone(ok));
  ASSERT_TRUE(ok->succeeded()) << ok->error();
  EXPECT_EQ(ok->filePath(), path);
  EXPECT_EQ(ok->text(), "");  // the body went to the file
  EXPECT_EQ(ok->bytesReceived(), 100000u);
  EXPECT_EQ(*AtomicFile::ReadAll(path), std::string(100000, 'b'));

  auto missingFolder = Http::Download(server->Url("/ok"), dir + "/no/such/folder/f");
  ASSERT_TRUE(PumpUntilDone(missingFolder));
  EXPECT_EQ(missingFolder->result(), HttpResult::DataProcessingError);

  auto noPath = Http::Download(server->Url("/ok"), "");
  ASSERT_TRUE(noPath->isDone());
  EXPECT_EQ(noPath->result(), HttpResult::DataProcessingError);
  EXPECT_EQ(noPath->text(), "");
}

// Answers that hold no document, and transfers cut off or timed out: neither a download nor a
// request in memory passes them on as the document, and the old file stays.
TEST_F(HttpTest, AnswersWithoutADocumentAndCutOffTransfersAreFailures) {
  std::string path = dir + "/CrossPromo.json";
  HttpOptions quick = HttpOptions::ForDownload();
  quick.timeoutSeconds = 0.5;
  struct Case {
    const char* path;
    HttpResult result;
    long code;
    const char* error;  // a part of error()
  } cases[] = {
      {"/nocontent", HttpResult::ProtocolError, 204, "no document"},
      {"/empty", HttpResult::ProtocolError, 200, "no document"},
      {"/nowhere", HttpResult::ProtocolError, 302, "redirect that was not followed"},
      {"/truncated", HttpResult::ConnectionError, 200, ""},
      {"/stalls", HttpResult::ConnectionError, 200, "timed out"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(AtomicFile::WriteAll(path, std::string_view("{\"apps\": []}")));
    auto get = Http::Get(server->Url(c.path), quick);
    auto down = Http::Download(server->Url(c.path), path, quick);
    ASSERT_TRUE(PumpUntilDone(get));
    ASSERT_TRUE(PumpUntilDone(down));
    for (const HttpRequestPtr& req : {get, down}) {
      EXPECT_EQ(req->result(), c.result) << req->error();
      EXPECT_EQ(req->responseCode(), c.code);
      EXPECT_EQ(req->text(), "");
      EXPECT_NE(req->error().find(c.error), std::string::npos) << req->error();
    }
    EXPECT_EQ(*AtomicFile::ReadAll(path), "{\"apps\": []}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temp left
  }

  // A 304 keeps the file we have and counts; with no file there is nothing to keep.
  auto kept = Http::Download(server->Url("/notmodified"), path);
  ASSERT_TRUE(PumpUntilDone(kept));
  EXPECT_TRUE(kept->succeeded()) << kept->error();
  EXPECT_EQ(*AtomicFile::ReadAll(path), "{\"apps\": []}");
  std::filesystem::remove(path);
  auto none = Http::Download(server->Url("/notmodified"), path);
  auto get = Http::Get(server->Url("/notmodified"));
  ASSERT_TRUE(PumpUntilDone(none));
  ASSERT_TRUE(PumpUntilDone(get));
  EXPECT_EQ(none->result(), HttpResult::ProtocolError);
  EXPECT_EQ(get->result(), HttpResult::ProtocolError);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(HttpTest, AbortAndShutdownCompleteEveryRequestOnce) {
  RawPort silent(true);
  auto aborted = Http::Get(silent.Url("/a"));
  auto atShutdown = Http::Get(silent.Url("/b"));
  int completions = 0;
  aborted->OnCompleted([&](AsyncOperation&) { ++completions; });
  atShutdown->OnCompleted([&](AsyncOperation&) { ++completions; });
  Engine::Step(1.0 / 60);
  aborted->Abort();
  ASSERT_TRUE(PumpUntilDone(aborted));
  EXPECT_EQ(aborted->result(), HttpResult::ConnectionError);
  EXPECT_EQ(aborted->error(), "request aborted");
  EXPECT_FALSE(atShutdown->isDone());

  Http::Shutdown();
  EXPECT_TRUE(atShutdown->isDone());
  EXPECT_EQ(atShutdown->error(), "request aborted");
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(Http::PendingCount(), 0u);

  // The worker starts again for the next request.
  auto again = Http::Get(server->Url("/ok"));
  ASSERT_TRUE(PumpUntilDone(again));
  EXPECT_TRUE(again->succeeded());
}

TEST_F(HttpTest, LogLinesNeverShowTheQuery) {
  Http::SetVerbose(true);
  auto ok = Http::Get(Url::WithQuery(server->Url("/echo"), {{"key", "SECRET-KEY-123"}}));
  auto bad = Http::Get(Url::WithQuery(RawPort(false).Url("/p"), {{"token", "SECRET-TOKEN"}}));
  auto scheme = Http::Get("ftp://user:SECRET-PW@host/p?k=SECRET-Q");
  ASSERT_TRUE(PumpUntilDone(ok));
  ASSERT_TRUE(PumpUntilDone(bad));
  EXPECT_EQ(ok->text(), "|SECRET-KEY-123");
  ASSERT_GE(logLines.size(), 4u);
  bool sawPath = false;
  for (auto& l : logLines) {
    EXPECT_EQ(l.find("SECRET"), std::string::npos) << l;
    sawPath |= l.find("127.0.0.1") != std::string::npos && l.find("/echo") != std::string::npos;
  }
  EXPECT_TRUE(sawPath);
}

TEST_F(HttpTest, QuietUnlessVerbose) {
  auto req = Http::Get(server->Url("/missing"));
  ASSERT_TRUE(PumpUntilDone(req));
  EXPECT_TRUE(logLines.empty());  // callers write their own lines about failures
}

}  // namespace
}  // namespace nettest
