// Opening links: only http and https addresses (and an allowed store scheme), handed to the
// browser as one argument without a shell; headless runs only log and record them; the link
// configuration with its fallbacks.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/flow/LinkConfig.h"
#include "tests/game/menu/MenuSupport.h"

using namespace menutest;

namespace {

namespace fs = std::filesystem;

class Links : public MenuTest {
 protected:
  void TearDown() override {
    OpenLink::SetLauncher("");
    Engine::headless = true;
    MenuTest::TearDown();
  }
  std::string Dir() const { return DataFolder::Path(); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::string p = Dir() + "/" + name;
    std::ofstream(p) << text;
    return p;
  }
};

TEST_F(Links, OnlyWebAddressesWithAHostAreOpened) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://play.google.com/store/apps/details?id=com.vela.vostrel", true},
      {"http://vostrel.example/privacy", true},
      {"HTTPS://VOSTREL.EXAMPLE/", true},
      {"https://vostrel.example/$(touch${IFS}x);`id`|&", true},  // harmless without a shell
      {"", false},
      {"vostrel.example/privacy", false},
      {"https://", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://vostrel.example/file", false},
      {"intent://scan#Intent;end", false},
      {"market://details?id=com.vela.vostrel", false},  // not until a store asks for it
      {"-h", false},
      {"--help https://vostrel.example/", false},
      {"https://vostrel.example/a b", false},
      {"https://vostrel.example/\nhttps://evil.example/", false},
      {"https://vostrel.example/\t", false},
      // A user part makes the address read as one host and open another.
      {"https://trusted.example@evil.example/", false},
      {"https://user:secret@vostrel.example/", false},
      {"http:/vostrel.example@evil.example/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(OpenLink::IsAllowed(c.url), c.allowed);
    OpenLink::ClearOpened();
    EXPECT_EQ(OpenLink::Open(c.url), c.allowed);
    EXPECT_EQ(OpenLink::opened().size(), c.allowed ? 1u : 0u);
  }
  EXPECT_TRUE(Logged("open link: refused"));
  EXPECT_FALSE(Logged("javascript")) << "a refused address is not echoed";
}

TEST_F(Links, AStoreSchemeOpensOnceAllowed) {
  OpenLink::AllowScheme("Market");
  EXPECT_TRUE(OpenLink::IsAllowed("market://details?id=com.vela.vostrel"));
  EXPECT_FALSE(OpenLink::IsAllowed("market:"));
  EXPECT_FALSE(OpenLink::IsAllowed("javascript:alert(1)"));
}

TEST_F(Links, HeadlessRunsLogAndRecordInsteadOfOpening) {
  OpenLink::SetLauncher("/nonexistent/launcher");  // would fail if it were started
  EXPECT_TRUE(OpenLink::Open("https://vostrel.example/privacy-policy"));
  EXPECT_TRUE(Logged("open link: https://vostrel.example/privacy-policy"));
  EXPECT_EQ(OpenLink::opened(), std::vector<std::string>{"https://vostrel.example/privacy-policy"});
  Engine::Shutdown();  // a new run starts with an empty record
  EXPECT_TRUE(OpenLink::opened().empty());
}

// What was checked is what opens: a lenient form is opened in its normal form, and the log line
// leaves out the query (it may carry identifiers).
TEST_F(Links, LinksOpenInTheirCheckedFormAndAreLoggedWithoutTheirQuery) {
  struct Case {
    const char* url;
    const char* opened;
  };
  const std::vector<Case> cases = {
      {"http:/vostrel.example/x", "http://vostrel.example/x"},
      {"https:///vostrel.example", "https://vostrel.example/"},
      {"https://vostrel.example/a/../privacy", "https://vostrel.example/privacy"},
      {"https://store.example/app?id=com.vela.vostrel&token=abc", "https://store.example/app?id=com.vela.vostrel&token=abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    OpenLink::ClearOpened();
    ASSERT_TRUE(OpenLink::Open(c.url));
    EXPECT_EQ(OpenLink::opened(), std::vector<std::string>{c.opened});
  }
  EXPECT_TRUE(Logged("open link: https://store.example/app"));
  EXPECT_FALSE(Logged("token=abc"));
  EXPECT_FALSE(Logged("id=com.vela.vostrel"));
}

TEST_F(Links, TheBrowserGetsTheAddressAsOneArgumentWithoutAShell) {
  Engine::headless = false;
  // A stand-in browser that writes its arguments, one per line, next to itself.
  std::string launcher = Write("browser", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
  fs::permissions(launcher, fs::perms::owner_all);
  OpenLink::SetLauncher(launcher);
  const std::string url = "https://vostrel.example/$(touch${IFS}" + Dir() + "/pwned1);touch${IFS}" + Dir() +
                          "/pwned2;`touch${IFS}" + Dir() + "/pwned3`";
  ASSERT_TRUE(OpenLink::Open(url));
  std::string args;
  for (int i = 0; i < 500 && args.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream f(launcher + ".args");
    std::stringstream ss;
    ss << f.rdbuf();
    args = ss.str();
  }
  EXPECT_EQ(args, url + "\n");
  for (const char* p : {"/pwned1", "/pwned2", "/pwned3"}) EXPECT_FALSE(fs::exists(Dir() + p)) << p;
  EXPECT_TRUE(OpenLink::opened().empty()) << "only headless runs record";
}

TEST_F(Links, ABrowserThatCannotStartIsReported) {
  Engine::headless = false;
  OpenLink::SetLauncher(Dir() + "/no-such-browser");
  EXPECT_FALSE(OpenLink::Open("https://vostrel.example/"));
  EXPECT_TRUE(Logged("open link: cannot start"));
}

TEST_F(Links, TheConfigurationNamesThePagesAndFallsBackValueByValue) {
  LinkConfig def = LinkConfig::Defaults();
  LinkConfig shipped = LinkConfig::Load();
  EXPECT_TRUE(OpenLink::IsAllowed(shipped.privacyPolicy));
  EXPECT_EQ(shipped.StorePage(), "https://play.google.com/store/apps/details?id=com.vela.vostrel");

  LinkConfig c = LinkConfig::LoadFile(Write("links.json", R"({"privacyPolicy": "https://a.example/p",
      "storePrefix": "https://store.example/app?id=", "packageName": "org.example.game_2"})"));
  EXPECT_EQ(c.privacyPolicy, "https://a.example/p");
  EXPECT_EQ(c.StorePage(), "https://store.example/app?id=org.example.game_2");

  // Bad values each fall back on their own; the good one is kept.
  c = LinkConfig::LoadFile(Write("links.json", R"J({"privacyPolicy": "javascript:alert(1)",
      "storePrefix": 7, "packageName": "x&id=evil"})J"));
  EXPECT_EQ(c.privacyPolicy, def.privacyPolicy);
  EXPECT_EQ(c.storePrefix, def.storePrefix);
  EXPECT_EQ(c.packageName, def.packageName);
  EXPECT_TRUE(Logged("\"privacyPolicy\" must be an http or https address"));
  EXPECT_TRUE(Logged("\"packageName\" must be a package name"));

  c = LinkConfig::LoadFile(Write("links.json", R"({"privacyPolicy": "https://trusted.example@evil.example/"})"));
  EXPECT_EQ(c.privacyPolicy, def.privacyPolicy);

  for (const char* bad : {"{not json", "[1, 2]"}) {
    SCOPED_TRACE(bad);
    c = LinkConfig::LoadFile(Write("links.json", bad));
    EXPECT_EQ(c.StorePage(), def.StorePage());
  }
  c = LinkConfig::LoadFile(Dir() + "/missing.json");
  EXPECT_EQ(c.privacyPolicy, def.privacyPolicy);
  EXPECT_TRUE(Logged("the built-in links serve"));
}

}  // namespace
