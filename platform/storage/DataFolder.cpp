/*
 * Works out the folder for kept files and turns file names into paths inside it. The functions
 * share one static State without a lock. Path creates the folder when its path differs from the
 * last one handled, so repeated calls skip that step, and PathFor checks a name before joining it
 * to the folder.
 */
#include "platform/storage/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace eng {
namespace {

struct State {
  std::string override_;
  std::string created;  // the last folder known to exist
  uint64_t generation = 1;
};

State& St() {
  static State s;
  return s;
}

// Tries XDG_DATA_HOME, then HOME, then the home folder in the user database, then /tmp; a relative
// variable counts as unset.
std::string UserDataHome() {
  // Relative XDG paths are to be ignored, by the XDG base-directory rules.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return x;
  const char* home = std::getenv("HOME");
  std::string h = home && home[0] == '/' ? home : "";
  if (h.empty())
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) h = pw->pw_dir;
  if (h.empty()) h = "/tmp";
  return h + "/.local/share";
}

}  // namespace

void DataFolder::SetOverride(const std::string& path) {
  State& s = St();
  if (s.override_ == path) return;
  s.override_ = path;
  // Makes the next Path call create the folder again, even if the new path matches the one handled
  // last.
  s.created.clear();
  ++s.generation;
}

std::string DataFolder::Path() {
  State& s = St();
  std::string path = s.override_.empty() ? UserDataHome() + "/vostrel" : s.override_;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (s.created != path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec)
      Log::Error("Data folder " + path + " cannot be created: " + ec.message());
    s.created = path;  // logged once; later writes report their own failures
  }
  return path;
}

bool DataFolder::IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string DataFolder::PathFor(std::string_view fileName) {
  if (!IsPlainFileName(fileName)) {
    // The refused name is cut to 64 bytes and its control characters are replaced, so it cannot
    // break up the log line.
    std::string shown(fileName.substr(0, 64));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    Log::Error("Refused data file name \"" + shown + "\"");
    return "";
  }
  return Path() + "/" + std::string(fileName);
}

std::string DataFolder::CheckWritable() {
  State& s = St();
  // Path is not used here because it only logs a creation failure, while the caller needs the
  // reason as text.
  std::string path = s.override_.empty() ? UserDataHome() + "/vostrel" : s.override_;
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(path, ec) && !fs::is_directory(path, ec)) return path + " is a file, not a folder";
  fs::create_directories(path, ec);
  if (ec) return path + " cannot be created: " + ec.message();
  if (!fs::is_directory(path, ec)) return path + " is not a folder";
  // Permissions alone do not tell (root, read-only mounts, full disks): write a file.
  std::string probe = path + "/.write-check-" + std::to_string(::getpid());
  // The probe goes through the same write, sync and rename as other AtomicFile writes, so it meets
  // the errors they would meet.
  if (Status st = AtomicFile::WriteAll(probe, std::string_view("ok")); !st)
    return path + " cannot be written: " + st.error();
  fs::remove(probe, ec);
  return "";
}

uint64_t DataFolder::generation() { return St().generation; }

}  // namespace eng
