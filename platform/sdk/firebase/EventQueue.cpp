/*
 * Keeps logged events both in memory and in a file of JSON lines, so that a later run can pick up
 * what was not acknowledged. The constructor loads the file, Append adds to both, and Acknowledge
 * drops the front of events_ and rewrites the file from the rest. Sequence numbers rise strictly
 * through events_, which loading enforces and Acknowledge relies on. mu_ guards the shared state
 * once the queue is built.
 */
#include "platform/sdk/firebase/EventQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace eng::sdk {

// Without an indent dump adds no line breaks, and JSON escapes those inside strings, so an event
// with a newline in its name still takes exactly one line.
std::string EventQueue::Line(const QueuedEvent& e) {
  nlohmann::json j = {{"seq", e.seq}, {"time", e.time}, {"name", e.name}, {"session", e.session}};
  // Names come from free text: replace rather than throw on bytes that are not UTF-8.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool EventQueue::ParseLine(const std::string& line, QueuedEvent& out) {
  // With exceptions off, bad JSON gives a discarded value, which the object test refuses.
  auto j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object()) return false;
  auto seq = j.find("seq");
  auto time = j.find("time");
  auto name = j.find("name");
  auto session = j.find("session");
  if (seq == j.end() || !seq->is_number_unsigned() || time == j.end() || !time->is_number() ||
      name == j.end() || !name->is_string() || session == j.end() || !session->is_string())
    return false;
  // out is filled before the range check below, so its contents count only when the answer is
  // true.
  out.seq = seq->get<uint64_t>();
  out.time = time->get<double>();
  out.name = name->get<std::string>();
  out.session = session->get<std::string>();
  // Beyond 2^53 the next number could wrap (and doubles in readers lose it): damage, not an event.
  return out.seq > 0 && out.seq < (1ull << 53);
}

EventQueue::EventQueue(std::string path) : path_(std::move(path)) {
  auto text = AtomicFile::ReadAll(path_);
  if (!text.ok()) return;  // no queue yet
  const std::string& t = text.value();
  size_t pos = 0;
  while (pos < t.size()) {
    size_t end = t.find('\n', pos);
    std::string line = t.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? t.size() : end + 1;
    // A failed write that left nothing behind still makes the next append start with a newline,
    // which gives an empty line; it is not counted as damage.
    if (line.empty()) continue;
    QueuedEvent e;
    // Sequence numbers only grow; an out-of-order line is damage, not an event.
    if (!ParseLine(line, e) || (!events_.empty() && e.seq <= events_.back().seq)) {
      ++skipped_;
      continue;
    }
    events_.push_back(std::move(e));
  }
  if (!events_.empty()) nextSeq_ = events_.back().seq + 1;
  needsNewline_ = !t.empty() && t.back() != '\n';
  if (skipped_ > 0)
    Log::Warning("analytics queue: " + std::to_string(skipped_) +
                 " unreadable line(s) skipped (a run ended mid-write)");
}

bool EventQueue::Append(const std::string& name, double time, const std::string& session) {
  std::lock_guard<std::mutex> lock(mu_);
  // The number is used up even if the write fails. Gaps are fine, since loading asks only that
  // numbers grow.
  QueuedEvent e{nextSeq_++, time, name, session};
  // If the file ends in a cut line such as {"seq":7,"ti the leading newline closes it, so only
  // that fragment is lost and event 8 stays readable.
  std::string bytes = (needsNewline_ ? "\n" : "") + Line(e) + "\n";
  events_.push_back(std::move(e));
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("analytics queue: cannot open " + path_ + ": " + std::strerror(errno));
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fdatasync(fd) != 0) ok = false;
  ::close(fd);
  if (!ok) {
    Log::Error("analytics queue: cannot write " + path_ + ": " + std::strerror(errno));
    needsNewline_ = true;  // a part of the line may be there
  } else {
    needsNewline_ = false;
  }
  return ok;
}

std::vector<QueuedEvent> EventQueue::Oldest(size_t max) const {
  std::lock_guard<std::mutex> lock(mu_);
  size_t n = std::min(max, events_.size());
  return {events_.begin(), events_.begin() + static_cast<long>(n)};
}

std::vector<QueuedEvent> EventQueue::Newest(size_t max) const {
  std::lock_guard<std::mutex> lock(mu_);
  size_t n = std::min(max, events_.size());
  return {events_.end() - static_cast<long>(n), events_.end()};
}

bool EventQueue::Acknowledge(uint64_t seq) {
  std::lock_guard<std::mutex> lock(mu_);
  // The first event above seq marks the cut: with 5, 6, 7 queued, acknowledging 6 keeps 7.
  // Acknowledging 4, or an empty queue, leaves nothing to drop and skips the rewrite.
  auto keep = std::find_if(events_.begin(), events_.end(), [&](const QueuedEvent& e) { return e.seq > seq; });
  if (keep == events_.begin()) return true;
  events_.erase(events_.begin(), keep);
  std::string bytes;
  // Rewriting from memory also removes damaged lines and brings in events whose own append failed.
  for (auto& e : events_) bytes += Line(e) + "\n";
  auto st = AtomicFile::WriteAll(path_, bytes);
  if (!st.ok()) {
    // The file still holds the acknowledged events too: they would be sent again after a
    // restart, which the collector's (session, seq) key turns into no harm.
    Log::Error("analytics queue: cannot rewrite " + path_ + ": " + st.error());
    return false;
  }
  needsNewline_ = false;
  return true;
}

size_t EventQueue::size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return events_.size();
}

}  // namespace eng::sdk
