// libFuzzer target for the analytics queue file: any bytes must open as some events (damaged
// lines skipped), never a crash; sequence numbers read back only grow; an append after them
// reads back as one more event, and acknowledging everything leaves an empty, clean file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchDir.h"
#include "platform/core/Log.h"
#include "platform/sdk/firebase/EventQueue.h"

using namespace eng;
using eng::sdk::EventQueue;

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::getenv("FUZZ_LOG")) Log::SetSink([](LogLevel, std::string_view) {});
  g_path = fuzz::MakeScratchDir("event-queue-fuzz") + "/" + EventQueue::kFileName;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  size_t before = 0;
  int skipped = 0;
  {
    EventQueue q(g_path);
    auto all = q.Oldest(1u << 20);
    for (size_t i = 1; i < all.size(); ++i)
      if (all[i].seq <= all[i - 1].seq) std::abort();
    before = q.size();
    skipped = q.skippedLines();
    if (!q.Append("fuzz_event", 1.5, "session")) std::abort();
  }
  {
    EventQueue q(g_path);
    if (q.size() != before + 1 || q.skippedLines() != skipped) std::abort();
    if (q.Newest(1).at(0).name != "fuzz_event") std::abort();
    if (!q.Acknowledge(q.Newest(1).at(0).seq)) std::abort();
  }
  EventQueue q(g_path);
  if (q.size() != 0 || q.skippedLines() != 0) std::abort();
  return 0;
}
