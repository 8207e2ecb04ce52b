#pragma once
// A scratch folder for one fuzzing process, in memory where the system has /dev/shm. A process
// that crashes leaves its folder behind; the next one of the same target removes it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::string& ScratchPath() {
  static std::string path;
  return path;
}

// "<base>/vostrel-<name>-<pid>", created empty; removed at a normal exit.
inline std::string MakeScratchDir(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
  const std::string prefix = "vostrel-" + name + "-";
  for (auto& e : fs::directory_iterator(base, ec)) {
    std::string f = e.path().filename().string();
    if (f.rfind(prefix, 0) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(f.c_str() + prefix.size(), &end, 10);
    if (pid > 0 && *end == '\0' && !fs::exists("/proc/" + std::to_string(pid), ec)) fs::remove_all(e.path(), ec);
  }
  fs::path dir = base / (prefix + std::to_string(::getpid()));
  fs::remove_all(dir, ec);
  if (!fs::create_directories(dir, ec)) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", name.c_str(), dir.c_str(), ec.message().c_str());
    std::abort();
  }
  ScratchPath() = dir.string();
  std::atexit([] {
    std::error_code e;
    fs::remove_all(ScratchPath(), e);
  });
  return ScratchPath();
}

}  // namespace fuzz
