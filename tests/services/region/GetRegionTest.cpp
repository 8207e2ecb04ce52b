// The region lookup against local IP echo and geolocation servers: the stored key for each kind
// of answer, the 2 s wait, the address checks and the time-out of a stalled server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/net/Http.h"
#include "services/GetRegion.h"
#include "services/KestroData.h"
#include "tests/services/support/ServicesTestSupport.h"

using namespace eng;

namespace {

// The two services on one local server: "/" echoes, "/ADDR/json/" describes.
struct FakeServices {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  int echoStatus = 200;
  std::string echoBody = "93.184.216.34\n";
  int geoStatus = 200;
  std::string geoBody = R"({"ip":"93.184.216.34","country_name":"Russia"})";
  double echoDelay = 0;
  // The handlers raise these on the server's threads while the test thread polls them, hence
  // atomic.
  std::atomic<int> echoHits{0}, geoHits{0};
  // Path of the latest geolocation request; each new one overwrites it.
  std::string geoPath;

  // The handlers capture this and read the fields anew on each request, so a test can change a
  // status or body between lookups without restarting the server.
  FakeServices() {
    server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the delay, so a stalled request already shows up as a hit.
      ++echoHits;
      if (echoDelay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(echoDelay));
      res.status = echoStatus;
      res.set_content(echoBody, "text/plain");
    });
    server.Get(R"(/(.+)/json/)", [this](const httplib::Request& req, httplib::Response& res) {
      ++geoHits;
      geoPath = req.path;
      res.status = geoStatus;
      res.set_content(geoBody, "application/json");
    });
    // Binding comes before the thread starts, so the port is known as soon as the constructor
    // returns. The wait for is_running then makes sure that the first request finds a listening
    // server.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes listen_after_bind return, which lets the join finish. Without the join,
  // destroying the still joinable thread would terminate the process.
  ~FakeServices() {
    server.stop();
    thread.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

}  // namespace

class GetRegionTest : public servicestest::ServicesTest {
 protected:
  // gtest builds a new fixture for each test, so hit counts and answers start from their defaults.
  // The server is up before SetUp asks for its URL.
  FakeServices svc;
  void SetUp() override {
    // Has to run first: it resets SdkConfig and would wipe the two addresses set below.
    ServicesTest::SetUp();
    sdk::SdkConfig::Set("ipEchoAddress", svc.url());
    sdk::SdkConfig::Set("geoAddress", svc.url() + "/");
    SceneManager::CreateEmptyScene("Start");
  }
  // One start of the component, run until its routine has ended (or 10 s of real time).
  void Lookup(double realSeconds = 10) {
    GameObject* go = GameObject::Create("Region");
    go->AddComponent<GetRegion>();
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    int frames = 0;
    // The first 120 frames (120 / 60 = 2 s of engine time) run at full speed. After that each pass
    // sleeps 2 ms, which gives the server threads real time to answer.
    while (std::chrono::steady_clock::now() < until) {
      Engine::Step(servicestest::kFrame);
      ++frames;
      // Idleness counts only from frame 131, about 2.18 s of engine time, once the component's 2 s
      // wait is over. Both counters must be zero: during the wait no request is pending although
      // the routine is still alive.
      if (frames > 130 && Http::PendingCount() == 0 && Routines::Count() == 0) break;
      if (frames > 120) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Removes the component at once, so the next Lookup starts from a new one.
    GameObject::DestroyImmediate(go);
  }
};

TEST_F(GetRegionTest, TheKeyFollowsTheCountryAndStaysWhenTheLookupFails) {
  struct Case {
    const char* what;
    int echoStatus;
    std::string echo;
    int geoStatus;
    std::string geo;
    int expected;       // "IsRussia" after the lookup (-1: absent)
    int geoHits;        // requests the geolocation service saw
    const char* error;  // the error line, "" for none
  } cases[] = {
      {"Russia", 200, "93.184.216.34\n", 200, R"({"country_name":"Russia"})", 1, 1, ""},
      {"another country", 200, "93.184.216.34", 200, R"({"country_name":"Germany"})", 0, 1, ""},
      {"lower case is another country", 200, "93.184.216.34", 200, R"({"country_name":"russia"})", 0, 1, ""},
      {"no country_name", 200, "93.184.216.34", 200, R"({"ip":"x"})", 0, 1, ""},
      {"IPv6 echo", 200, "2001:db8::1", 200, R"({"country_name":"Russia"})", 1, 1, ""},
      {"failed echo", 503, "", 200, R"({"country_name":"Russia"})", -1, 0, "Failed to get IP address"},
      {"malformed echo", 200, "<html>hello</html>", 200, R"({"country_name":"Russia"})", -1, 0, ""},
      {"IPv4 out of range", 200, "300.1.2.3", 200, R"({"country_name":"Russia"})", -1, 0, ""},
      {"failed geolocation", 200, "93.184.216.34", 404, "", -1, 1, "Failed to get country data"},
      {"invalid JSON", 200, "93.184.216.34", 200, "{country_name: Russia", -1, 1, ""},
      {"JSON that is not an object", 200, "93.184.216.34", 200, R"(["Russia"])", -1, 1, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With the key gone, -1 afterwards means that this row stored nothing, rather than showing the
    // answer of the row before.
    SettingsStore::DeleteKey(GetRegion::kKey);
    // Keeps an equal error line from an earlier row out of the count below.
    ClearLog();
    svc.echoStatus = c.echoStatus;
    svc.echoBody = c.echo;
    svc.geoStatus = c.geoStatus;
    svc.geoBody = c.geo;
    svc.geoHits = 0;
    Lookup();
    EXPECT_EQ(SettingsStore::GetInt(GetRegion::kKey, -1), c.expected);
    EXPECT_EQ(svc.geoHits.load(), c.geoHits);
    // Only rows with an error text look at the log; the text must equal a whole line and occur
    // exactly once.
    if (*c.error) {
      EXPECT_EQ(Count(c.error, LogLevel::Error), 1);
    }
  }
  // Holds the path of the table's final row, the last one to reach the geolocation server.
  EXPECT_EQ(svc.geoPath, "/93.184.216.34/json/");
}

TEST_F(GetRegionTest, AFailedLookupKeepsTheLastAnswer) {
  // The default answers name Russia, so this stores 1. The failed echo must leave that 1 alone,
  // and the Finland answer then turns it to 0, which shows that the key can still change.
  Lookup();
  ASSERT_EQ(SettingsStore::GetInt(GetRegion::kKey, -1), 1);
  svc.echoStatus = 500;
  Lookup();
  EXPECT_EQ(SettingsStore::GetInt(GetRegion::kKey, -1), 1);
  svc.echoStatus = 200;
  svc.geoBody = R"({"country_name":"Finland"})";
  Lookup();
  EXPECT_EQ(SettingsStore::GetInt(GetRegion::kKey, -1), 0);
}

TEST_F(GetRegionTest, TheLookupWaitsTwoSecondsOfRealTime) {
  GameObject::Create("Region")->AddComponent<GetRegion>();
  Frames(114);  // 1.9 s
  EXPECT_EQ(svc.echoHits.load(), 0);
  Frames(12);   // 2.1 s
  // The request has to travel to the server's thread, so the hit may come some real time after the
  // frame that sent it. The loop keeps stepping frames and gives up after 5 s.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (svc.echoHits.load() == 0 && std::chrono::steady_clock::now() < until) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(svc.echoHits.load(), 1);
}

TEST_F(GetRegionTest, AStalledServerTimesOut) {
  // Set before the component is created, and well below the 3 s stall, so that the time-out is
  // what ends the request.
  sdk::SdkConfig::Set("regionTimeoutSeconds", "0.5");
  svc.echoDelay = 3;
  auto start = std::chrono::steady_clock::now();
  Lookup(8);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(Count("Failed to get IP address", LogLevel::Error), 1);
  EXPECT_LT(took, 2.0 + 3.0);  // the wait, then less than the server's stall
  // SetUp cleared the settings, so -1 shows that the time-out wrote no answer.
  EXPECT_EQ(SettingsStore::GetInt(GetRegion::kKey, -1), -1);
}

TEST(KestroDataTest, ReadsTheCountryByMemberName) {
  EXPECT_EQ(KestroData::CreateFromJSON(R"({"city":"Kazan","country_name":"Russia"})")->country_name, "Russia");
  // A country_name of the wrong type still gives a result, with the field left empty; only the two
  // inputs below give no result at all.
  EXPECT_EQ(KestroData::CreateFromJSON(R"({"country_name":7})")->country_name, "");
  EXPECT_FALSE(KestroData::CreateFromJSON("").has_value());
  EXPECT_FALSE(KestroData::CreateFromJSON("null").has_value());
}
