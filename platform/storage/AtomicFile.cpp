/*
 * Writes, reads and tidies files through POSIX calls. A writer goes from Open through Append to
 * Commit, and fd_ tells its state: while it is 0 or more, tempPath_ names a temp file that this
 * object owns and Abort deletes. A failed write or sync ends in Abort, so the writer is closed and
 * needs a new Open. Writers in one process share only the counter that keeps their temp names
 * apart. Reading goes through one template that fills a string or a byte vector.
 */
#include "platform/storage/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/core/Log.h"

namespace eng {
namespace {

std::string ErrnoText(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

// "save.json" gives ".", "/save.json" gives "/" and "/data/save.json" gives "/data".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.tmp.<pid>." - the pid lets a later run tell leftovers of dead writers from live ones.
std::string TempPrefix(const std::string& path) { return "." + BaseOf(path) + ".tmp."; }

Status SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Unexpected(ErrnoText("cannot open folder", folder, errno));
  int rc = ::fsync(fd);
  // Saved before close, which may change errno.
  int err = errno;
  ::close(fd);
  // Some file systems cannot sync folders; the rename has still happened.
  if (rc != 0 && err != EINVAL && err != ENOTSUP)
    return Unexpected(ErrnoText("cannot sync folder", folder, err));
  return {};
}

Status WriteFully(int fd, const char* p, size_t n, const std::string& path) {
  // write may take fewer bytes than asked, so the loop carries on from where it stopped; an
  // interrupted call is simply repeated.
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return Unexpected(ErrnoText("cannot write", path, errno));
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return {};
}

// Sizes the buffer from fstat, then reads to the end of the file and trims the buffer to what
// came, so a file that shrinks or grows meanwhile is still handled. Out needs one-byte elements,
// since sizes are used as byte counts.
template <class Out>
Expected<Out> ReadInto(const std::string& path, size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Unexpected(ErrnoText("cannot open", path, errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Unexpected("not a regular file: " + path);
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return Unexpected(path + " is " + std::to_string(st.st_size) + " bytes, over the " +
                      std::to_string(limit) + "-byte limit");
  }
  // With a limit of 10 the buffer may reach 11 bytes: got == 11 then proves the file too big,
  // while a file of exactly 10 bytes ends with a zero read. The test against SIZE_MAX keeps limit
  // + 1 from wrapping to 0.
  const size_t cap = limit < SIZE_MAX ? limit + 1 : limit;  // one byte over tells "too big"
  Out out;
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (out.size() >= cap) break;
      // The file may have grown since fstat; read on, within the limit.
      out.resize(std::min(cap, out.size() + 4096));
    }
    ssize_t r = ::read(fd, reinterpret_cast<char*>(out.data()) + got, out.size() - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return Unexpected(ErrnoText("cannot read", path, err));
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  if (got > limit)
    return Unexpected(path + " is over the " + std::to_string(limit) + "-byte limit");
  out.resize(got);
  return out;
}

std::atomic<uint64_t> g_tempCounter{0};

}  // namespace

// [SECTION] whole files

Status AtomicFile::WriteAll(const std::string& path, std::string_view bytes) {
  AtomicFile f;
  if (Status s = f.Open(path); !s) return s;
  if (Status s = f.Append(bytes.data(), bytes.size()); !s) return s;
  return f.Commit();
}

Status AtomicFile::WriteAll(const std::string& path, std::span<const uint8_t> bytes) {
  return WriteAll(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Expected<std::string> AtomicFile::ReadAll(const std::string& path, size_t limit) {
  return ReadInto<std::string>(path, limit);
}

Expected<std::vector<uint8_t>> AtomicFile::ReadBytes(const std::string& path, size_t limit) {
  return ReadInto<std::vector<uint8_t>>(path, limit);
}

bool AtomicFile::Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status AtomicFile::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return Unexpected(ErrnoText("cannot delete", path, errno));
  return SyncFolder(FolderOf(path));
}

Expected<std::string> AtomicFile::SetAside(const std::string& path, std::string_view reason) {
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::string target = path + ".broken-" + stamp;
  // rename replaces an existing target, so a second damaged file within the same second gets "-2",
  // the next "-3".
  for (int n = 2; ::access(target.c_str(), F_OK) == 0 && n < 1000; ++n)
    target = path + ".broken-" + stamp + "-" + std::to_string(n);
  if (::rename(path.c_str(), target.c_str()) != 0) {
    std::string err = ErrnoText("cannot set aside", path, errno);
    Log::Error("Damaged file " + path + " (" + std::string(reason) + "); " + err);
    return Unexpected(err);
  }
  (void)SyncFolder(FolderOf(path));
  Log::Error("Damaged file " + path + " (" + std::string(reason) + ") set aside as " +
             BaseOf(target));
  return target;
}

int AtomicFile::RemoveStaleTemps(const std::string& path) {
  std::string folder = FolderOf(path);
  std::string prefix = TempPrefix(path);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    // What follows the prefix must be digits and a dot, as in "123.0" for the first temp file of
    // process 123; other names are left alone.
    std::string_view rest = name.substr(prefix.size());
    long pid = 0;
    size_t i = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && pid < (1L << 30))
      pid = pid * 10 + (rest[i++] - '0');
    if (i == 0 || i == rest.size() || rest[i] != '.') continue;
    // This process may have a writer open on the same path.
    if (pid == ::getpid()) continue;
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means it does, under
    // another user.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0) continue;  // its writer still runs
    if (pid > 0 && errno == EPERM) continue;
    if (::unlink((folder + "/" + std::string(name)).c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

// [SECTION] writer

AtomicFile::AtomicFile(AtomicFile&& o) noexcept
    : fd_(o.fd_), size_(o.size_), path_(std::move(o.path_)), tempPath_(std::move(o.tempPath_)) {
  // Leaves o closed, so its destructor neither closes the descriptor nor deletes the temp file
  // this object now owns.
  o.fd_ = -1;
}

AtomicFile& AtomicFile::operator=(AtomicFile&& o) noexcept {
  if (this != &o) {
    // Unfinished work of this object is dropped first, otherwise its descriptor and temp file
    // would be left behind.
    Abort();
    fd_ = o.fd_;
    size_ = o.size_;
    path_ = std::move(o.path_);
    tempPath_ = std::move(o.tempPath_);
    o.fd_ = -1;
  }
  return *this;
}

AtomicFile::~AtomicFile() { Abort(); }

Status AtomicFile::Open(const std::string& path) {
  Abort();
  if (path.empty() || path.back() == '/') return Unexpected("no file name in \"" + path + "\"");
  std::string folder = FolderOf(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The temp file sits in the target's folder because rename works only within one file system.
    std::string temp = folder + "/" + TempPrefix(path) + std::to_string(::getpid()) + "." +
                       std::to_string(g_tempCounter.fetch_add(1));
    // O_EXCL refuses an existing name, so no other writer's file is opened; a leftover from an
    // earlier process with the same pid only costs another attempt with the next counter value.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      fd_ = fd;
      size_ = 0;
      path_ = path;
      tempPath_ = temp;
      return {};
    }
    if (errno != EEXIST) return Unexpected(ErrnoText("cannot create a temp file for", path, errno));
  }
  return Unexpected("cannot create a temp file for " + path + ": names exhausted");
}

Status AtomicFile::Append(const void* data, size_t size) {
  if (fd_ < 0) return Unexpected("write to a closed file");
  if (Status s = WriteFully(fd_, static_cast<const char*>(data), size, tempPath_); !s) {
    Abort();
    return s;
  }
  size_ += size;
  return {};
}

// The order carries the guarantee: sync the bytes, close, rename, sync the folder. Renaming before
// the sync could leave the target name on incomplete data after a power cut.
Status AtomicFile::Commit() {
  if (fd_ < 0) return Unexpected("commit of a closed file");
  if (::fsync(fd_) != 0) {
    std::string err = ErrnoText("cannot sync", tempPath_, errno);
    Abort();
    return Unexpected(err);
  }
  int fd = fd_;
  // From here Abort does nothing, so the failure paths below delete the temp file themselves.
  fd_ = -1;
  if (::close(fd) != 0) {
    std::string err = ErrnoText("cannot close", tempPath_, errno);
    ::unlink(tempPath_.c_str());
    return Unexpected(err);
  }
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    std::string err = ErrnoText("cannot replace", path_, errno);
    ::unlink(tempPath_.c_str());
    return Unexpected(err);
  }
  tempPath_.clear();
  // An error from this call comes after the rename: the new content is already in place, only its
  // lasting through a power cut is unconfirmed.
  return SyncFolder(FolderOf(path_));
}

void AtomicFile::Abort() {
  // A committed or never opened writer stops here, so the destructor cannot touch a finished file.
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

}  // namespace eng
