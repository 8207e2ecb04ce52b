#pragma once
// Files that are either wholly old or wholly new, whatever happens mid-write (a kill, a power
// cut): bytes go to a temp file in the same folder, which is synced and then renamed over the
// target, and the folder is synced so that the rename itself lasts.
//
// Whole-file helpers are static. For data that arrives in pieces (downloads) an AtomicFile object
// is a writer: Open, Append..., Commit; destroying it uncommitted removes the temp file.
// Nothing here throws, and nothing but SetAside logs, so writers may run on worker threads.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/Expected.h"

namespace eng {

class AtomicFile {
 public:
  static constexpr size_t kDefaultReadLimit = 64u << 20;

  // Replaces (or creates) `path` with `bytes`.
  static Status WriteAll(const std::string& path, std::string_view bytes);
  static Status WriteAll(const std::string& path, std::span<const uint8_t> bytes);
  // The whole file as bytes in a string; an error if missing, not a regular file or over `limit`.
  static Expected<std::string> ReadAll(const std::string& path, size_t limit = kDefaultReadLimit);
  // The same as a byte vector.
  static Expected<std::vector<uint8_t>> ReadBytes(const std::string& path,
                                                  size_t limit = kDefaultReadLimit);
  // Whether `path` is an existing regular file.
  static bool Exists(const std::string& path);
  // Deletes `path` (an error if it does not exist) and syncs its folder.
  static Status Remove(const std::string& path);
  // Renames a damaged file to "<path>.broken-<UTC time>" and logs an error line with `reason`;
  // answers the new path.
  static Expected<std::string> SetAside(const std::string& path, std::string_view reason);
  // Deletes temp files of `path` left by processes that no longer run; answers how many.
  static int RemoveStaleTemps(const std::string& path);

  AtomicFile() = default;
  AtomicFile(AtomicFile&& o) noexcept;
  AtomicFile& operator=(AtomicFile&& o) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Starts a new version of `path` in a temp file next to it.
  Status Open(const std::string& path);
  // Adds bytes to the new version.
  Status Append(const void* data, size_t size);
  // Makes the new version the file's content; the writer is closed afterwards either way.
  Status Commit();
  // Drops the new version; the file keeps its old content.
  void Abort();
  bool isOpen() const { return fd_ >= 0; }
  // Bytes appended so far.
  size_t size() const { return size_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  size_t size_ = 0;
  std::string path_;
  std::string tempPath_;
};

}  // namespace eng
