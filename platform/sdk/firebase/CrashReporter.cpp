/*
 * Writes a text report with the current thread's stack, either for a fatal signal or for an event
 * the caller names, and lists the reports waiting in a folder. Install fills static buffers and
 * then arms OnFatalSignal, which hands them to WriteReportFd; WriteReport reaches the same
 * function from ordinary code. Pending recognises reports by prefix and suffix, so its tests and
 * the names WriteReportFd builds must change together.
 */
#include "platform/sdk/firebase/CrashReporter.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace eng::sdk {
namespace {

// Everything the handler needs is prepared here beforehand: it may not allocate.
constexpr size_t kPathMax = 1024;
char g_folder[kPathMax];
char g_build[256];
std::atomic<bool> g_installed{false};
std::atomic<int> g_inHandler{0};
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
alignas(16) char g_altStack[64 * 1024];

// Async-signal-safe text helpers over a fixed buffer.
struct Buf {
  char* p;
  size_t cap, n = 0;
  // Text that does not fit is cut: n stops at cap - 1, which keeps a place for the terminator.
  void Put(const char* s) {
    while (*s && n + 1 < cap) p[n++] = *s++;
    p[n] = 0;
  }
  // Digits are stored lowest first and copied out in reverse, after padding with zeros up to
  // minDigits. PutU(42, 10, 9) stores 2, 4 and seven zeros, then appends 000000042. The do loop
  // makes zero print as one digit.
  void PutU(unsigned long long v, int base = 10, int minDigits = 1) {
    char t[32];
    int k = 0;
    do {
      unsigned d = static_cast<unsigned>(v % base);
      t[k++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
      v /= base;
    } while (v && k < 31);
    while (k < minDigits && k < 31) t[k++] = '0';
    while (k > 0 && n + 1 < cap) p[n++] = t[--k];
    p[n] = 0;
  }
};

// write may take only part of the bytes, so the loop goes on from where it stopped. An error other
// than an interruption ends it silently, leaving a shorter report.
void WriteAllFd(int fd, const char* s, size_t len) {
  while (len > 0) {
    ssize_t w = ::write(fd, s, len);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    len -= static_cast<size_t>(w);
  }
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    default: return "signal";
  }
}

// Writes one report; signal-safe (libunwind's local unwinding and proc-name lookup do not
// allocate once their caches exist, which Install warms up).
int WriteReportFd(const char* folder, const char* prefix, const char* kind, const char* detail,
                  const char* build) {
  char path[kPathMax + 96];
  // The handler's folder has at most 1023 characters, and the slash, prefix, numbers and suffix
  // add at most 62, so its path fits uncut.
  Buf pb{path, sizeof path};
  pb.Put(folder);
  pb.Put("/");
  pb.Put(prefix);
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  pb.PutU(static_cast<unsigned long long>(ts.tv_sec));
  pb.Put("-");
  pb.PutU(static_cast<unsigned long long>(getpid()));
  pb.Put("-");
  // Nine fixed digits make text order match numeric order: 5000000 ns becomes 005000000.
  pb.PutU(static_cast<unsigned long long>(ts.tv_nsec), 10, 9);
  pb.Put(".txt");
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  char line[1024];
  Buf b{line, sizeof line};
  b.Put("kind: ");
  b.Put(kind);
  b.Put("\ndetail: ");
  b.Put(detail);
  b.Put("\ntime: ");
  b.PutU(static_cast<unsigned long long>(ts.tv_sec));
  b.Put("\nbuild: ");
  b.Put(build);
  b.Put("\npid: ");
  b.PutU(static_cast<unsigned long long>(getpid()));
  b.Put("\nstack:\n");
  WriteAllFd(fd, line, b.n);

  unw_context_t ctx;
  unw_cursor_t cur;
  if (unw_getcontext(&ctx) == 0 && unw_init_local(&cur, &ctx) == 0) {
    // Stepping before the first line leaves out WriteReportFd's own frame, so #0 is its caller.
    // Each frame is written at once, so a fault while unwinding keeps the frames already found.
    for (int depth = 0; depth < 64 && unw_step(&cur) > 0; ++depth) {
      unw_word_t ip = 0, off = 0;
      unw_get_reg(&cur, UNW_REG_IP, &ip);
      char name[256];
      b.n = 0;
      b.Put("  #");
      b.PutU(static_cast<unsigned long long>(depth));
      b.Put(" 0x");
      b.PutU(static_cast<unsigned long long>(ip), 16);
      if (unw_get_proc_name(&cur, name, sizeof name, &off) == 0) {
        b.Put(" ");
        b.Put(name);
        b.Put("+0x");
        b.PutU(static_cast<unsigned long long>(off), 16);
      }
      b.Put("\n");
      WriteAllFd(fd, line, b.n);
    }
  }
  ::fsync(fd);
  ::close(fd);
  return 0;
}

void OnFatalSignal(int sig, siginfo_t*, void*) {
  // A second fault inside the handler must not loop: go straight to the default action.
  if (g_inHandler.fetch_add(1) == 0) {
    char detail[64];
    Buf d{detail, sizeof detail};
    d.Put(SignalName(sig));
    d.Put(" (");
    d.PutU(static_cast<unsigned long long>(sig));
    d.Put(")");
    WriteReportFd(g_folder, CrashReporter::kPrefix, "crash", detail, g_build);
  }
  signal(sig, SIG_DFL);
  // The signal is blocked while its handler runs, so this one stays pending until the return and
  // then meets the default action set above.
  raise(sig);
}

// Cuts s to cap - 1 bytes and terminates it; a build string of 300 characters keeps its first 255.
// cap must be at least 1.
void CopyInto(char* dst, size_t cap, const std::string& s) {
  size_t n = std::min(cap - 1, s.size());
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

}  // namespace

void CrashReporter::Install(const std::string& folder, const std::string& build) {
  // The handler reads these buffers, so they are filled before sigaction arms it.
  CopyInto(g_folder, sizeof g_folder, folder);
  CopyInto(g_build, sizeof g_build, build);
  if (g_installed.exchange(true)) return;
  // Warm libunwind up outside any signal, so the handler finds its caches ready.
  unw_context_t ctx;
  unw_cursor_t cur;
  if (unw_getcontext(&ctx) == 0 && unw_init_local(&cur, &ctx) == 0) {
    char name[64];
    unw_word_t off;
    while (unw_step(&cur) > 0) unw_get_proc_name(&cur, name, sizeof name, &off);
  }
  // The alternate stack belongs to the calling thread. One that is there already (a sanitizer's,
  // another library's) stays: its owner frees it when the thread ends, and would free ours.
  stack_t old{};
  if (sigaltstack(nullptr, &old) == 0 && (old.ss_flags & SS_DISABLE)) {
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    sigaltstack(&ss, nullptr);
  }
  struct sigaction sa{};
  sa.sa_sigaction = &OnFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

bool CrashReporter::Installed() { return g_installed.load(); }

std::vector<std::string> CrashReporter::Pending(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> found;  // file name, path
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    bool report = (name.rfind(kPrefix, 0) == 0 || name.rfind(kAnrPrefix, 0) == 0) &&
                  name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
    // Cutting after the first dash drops the prefix, so crash and ANR reports sort together:
    // crash-1766630000-812-005000000.txt gets the key 1766630000-812-005000000.txt.
    if (report && it->is_regular_file(ec)) found.emplace_back(name.substr(name.find('-') + 1), it->path().string());
  }
  std::sort(found.begin(), found.end());  // by time: the names share one layout after the prefix
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

// WriteReportFd answers only success or failure, so the new file's path is found by listing the
// folder before and after and taking the first entry that was not there earlier.
std::string CrashReporter::WriteReport(const std::string& folder, const std::string& kind,
                                       const std::string& detail, const std::string& build) {
  std::string before;
  auto list = Pending(folder);
  if (WriteReportFd(folder.c_str(), kAnrPrefix, kind.c_str(), detail.c_str(), build.c_str()) != 0)
    return "";
  for (auto& p : Pending(folder))
    if (std::find(list.begin(), list.end(), p) == list.end()) return p;
  return "";
}

}  // namespace eng::sdk
