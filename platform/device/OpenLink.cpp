#include "platform/device/OpenLink.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"

extern char** environ;

namespace eng {

namespace {

struct State {
  std::vector<std::string> opened;
  std::set<std::string> extraSchemes;
  std::string launcher = "xdg-open";
  bool hooked = false;
};

State& S() {
  static State* s = new State();  // outlives exit-time destruction of other statics
  if (!s->hooked) {
    s->hooked = true;
    // A new engine (a test) starts with an empty record; the scheme list and launcher stay.
    Engine::AddShutdownHook([] { S().opened.clear(); });
  }
  return *s;
}

bool PlainText(std::string_view url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

bool OpenLink::IsAllowed(std::string_view url) {
  if (url.empty() || !PlainText(url)) return false;
  // "https://trusted.example@evil.example/" shows one host and opens another.
  if (Url::HasUserInfo(url)) return false;
  if (Url::IsHttp(url)) return true;
  std::string scheme = Url::Scheme(url);
  if (scheme.empty() || scheme == "http" || scheme == "https") return false;
  if (!S().extraSchemes.count(scheme)) return false;
  // "market://details?id=..." : something must follow the scheme's "://".
  std::string_view rest = url.substr(scheme.size());
  return rest.size() > 3 && rest.substr(0, 3) == "://";
}

void OpenLink::AllowScheme(std::string scheme) {
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "http" || scheme == "https" || scheme.empty()) return;
  S().extraSchemes.insert(std::move(scheme));
}

bool OpenLink::Open(std::string_view url) {
  if (!IsAllowed(url)) {
    // The refused text may be anything; show only a safe, short form of it.
    Log::Error("open link: refused a link that is not an http or https address (" +
               std::to_string(url.size()) + " characters)");
    return false;
  }
  // The browser gets the form that was checked ("http:/x" opens as "http://x/").
  std::string u = Url::IsHttp(url) ? Url::Normalized(url) : std::string(url);
  if (Engine::headless) {
    // The query may carry identifiers; the log shows the address without it.
    Log::Info("open link: " + (Url::IsHttp(u) ? Url::ForLog(u) : Url::Scheme(u) + ":"));
    S().opened.push_back(u);
    return true;
  }
  std::string program = S().launcher;
  char* argv[] = {program.data(), u.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Error("open link: cannot start " + program + ": " + std::strerror(rc));
    return false;
  }
  // The browser outlives us or not; either way its launcher must be reaped, off the main thread.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  Log::Info("open link: " + (Url::IsHttp(u) ? Url::ForLog(u) : Url::Scheme(u) + ":"));
  return true;
}

const std::vector<std::string>& OpenLink::opened() { return S().opened; }

void OpenLink::ClearOpened() { S().opened.clear(); }

void OpenLink::SetLauncher(std::string program) {
  S().launcher = program.empty() ? std::string("xdg-open") : std::move(program);
}

const std::string& OpenLink::launcher() { return S().launcher; }

}  // namespace eng
