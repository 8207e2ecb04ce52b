#pragma once
// The analytics stand-in's persisted queue: one JSON line per event in a file of the data folder
// ({"seq":7,"time":1766630000.25,"name":"InMainMenu","session":"5f3a..."}). An event is appended
// and synced before LogEvent returns, and leaves the file only once the collector acknowledged
// it, so nothing is lost offline or on a kill. A line cut short by a kill is skipped with one
// warning on the next load, and the next append starts on a fresh line. Thread-safe.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace eng::sdk {

struct QueuedEvent {
  uint64_t seq = 0;  // increasing within the file: the collector's de-duplication key with session
  double time = 0;   // seconds since the Unix epoch
  std::string name;
  std::string session;
};

class EventQueue {
 public:
  static constexpr const char* kFileName = "analytics_queue.jsonl";

  // Opens (reading what an earlier run left) the queue file at `path`.
  explicit EventQueue(std::string path);

  const std::string& path() const { return path_; }
  // Appends one event and syncs the file; false (with an error line) when it could not be
  // written, in which case the event is still kept in memory for this run.
  bool Append(const std::string& name, double time, const std::string& session);
  // Up to `max` of the oldest events not yet acknowledged.
  std::vector<QueuedEvent> Oldest(size_t max) const;
  // The newest `max` events still queued, oldest first.
  std::vector<QueuedEvent> Newest(size_t max) const;
  // Drops every event up to and including `seq` and rewrites the file atomically.
  bool Acknowledge(uint64_t seq);
  size_t size() const;
  // Lines of the file that could not be read when it was opened.
  int skippedLines() const { return skipped_; }

  // One event as its file line (without the newline), and back; false for a bad line.
  static std::string Line(const QueuedEvent& e);
  static bool ParseLine(const std::string& line, QueuedEvent& out);

 private:
  std::string path_;
  mutable std::mutex mu_;
  std::vector<QueuedEvent> events_;
  uint64_t nextSeq_ = 1;
  bool needsNewline_ = false;
  int skipped_ = 0;
};

}  // namespace eng::sdk
