// The program's command line: a data folder that cannot keep saves and a screenshot that cannot
// be written are refused before the first scene (exit code 2), and --help names every option
// the parser takes; without a display the run goes on headless and says why.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/Options.h"
#include "game/support/GameTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;  // stdout and stderr
};

Outcome Program(const std::string& args, const std::string& cwd = "") {
  std::string cmd = (cwd.empty() ? "" : "cd '" + cwd + "' && ") + std::string(VOSTREL_BIN) + " " + args + " 2>&1";
  Outcome r;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) r.out += buf.data();
  int status = pclose(pipe.release());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(CommandLine, AFolderOrPathThatCannotBeWrittenIsRefusedBeforeTheFirstScene) {
  std::string dir = gametest::FreshDataDir("command_line");
  std::string file = dir + "/a-file";
  std::ofstream(file) << "x";
  struct Case {
    std::string args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"--data-dir ''", "--data-dir needs a folder"},
      {"--data-dir " + file, "is a file, not a folder"},
      {"--data-dir " + file + "/saves", "cannot be created"},
      {"--data-dir " + dir + "/ok --screenshot shot.jpg", "must end in .png"},
      {"--data-dir " + dir + "/ok --screenshot shot", "must end in .png"},
      {"--data-dir " + dir + "/ok --screenshot " + dir + "/no/such/folder/shot.png", "does not exist"},
      {"--data-dir " + dir + "/ok --screenshot " + dir, "must end in .png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = Program("--headless --scene House_1 --frames 5 " + c.args);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // Nothing was played: no scene's log lines, no settings written anywhere.
    EXPECT_EQ(r.out.find("House_1"), std::string::npos) << r.out;
  }
  EXPECT_FALSE(fs::exists(dir + "/ok/settings.json"));
  EXPECT_FALSE(fs::exists(file + "/saves"));
  // A good folder plays.
  Outcome ok = Program("--headless --scene House_1 --frames 5 --data-dir " + dir + "/ok");
  EXPECT_EQ(ok.code, 0) << ok.out;
}

// Without a display SDL would hand over a window nobody sees, and the game would draw into it at
// full cost (a 1,200-frame run took 10 minutes): the run says so and goes on headless.
TEST(CommandLine, ARunWithoutADisplayGoesOnHeadlessAndSaysWhy) {
  std::string dir = gametest::FreshDataDir("command_line_no_display");
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(VOSTREL_BIN) +
                    " --scene House_1 --frames 20 --promo none --data-dir " + dir + " 2>&1";
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) out += buf.data();
  EXPECT_EQ(WEXITSTATUS(pclose(pipe.release())), 0) << out;
  // SDL built without its fallback drivers refuses to start instead: the same outcome.
  EXPECT_TRUE(out.find("Window: no display") != std::string::npos ||
              out.find("Window: SDL video does not start") != std::string::npos)
      << out;
  EXPECT_NE(out.find("no window could be opened; running headless instead"), std::string::npos) << out;
  EXPECT_EQ(out.find("Renderer: GL"), std::string::npos) << "nothing is drawn: " << out;
}

TEST(CommandLine, HelpDescribesEveryOptionTheParserTakesAndListsTheScenes) {
  Outcome r = Program("--help");
  ASSERT_EQ(r.code, 0) << r.out;
  std::set<std::string> described;
  std::regex option("(^|\\s)(--[a-z-]+)");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), option); it != std::sregex_iterator(); ++it)
    described.insert((*it)[2]);
  EXPECT_GE(described.size(), 14u);
  for (const std::string& o : described) {
    SCOPED_TRACE(o);
    // Each named option is one the parser knows (a value after it where one is needed).
    std::vector<std::string> words = {"vostrel", o, "1"};
    if (o == "--size") words[2] = "640x480";
    if (o == "--screenshot") words[2] = "x.png";
    if (o == "--help") continue;  // "  -h, --help": parsing it prints the help
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    Options opt;
    auto err = ParseOptions(static_cast<int>(argv.size()), argv.data(), opt);
    if (err) {
      EXPECT_EQ(err->find("unknown option: " + o), std::string::npos) << *err;
    }
    // And every option has a line of its own below the usage that says what it does.
    EXPECT_NE(r.out.find("\n  " + o, r.out.find("\n\n")), std::string::npos);
  }
  for (const char* scene : {"Splash", "MainMenu", "Office", "House_1", "House_2", "House_3"})
    EXPECT_NE(r.out.find(scene), std::string::npos) << scene;
  EXPECT_NE(r.out.find("game time headless"), std::string::npos);
  EXPECT_NE(r.out.find("real\n                      time in a window"), std::string::npos);
}

}  // namespace
