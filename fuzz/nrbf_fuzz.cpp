// libFuzzer target for the NRBF reader: any input must give a record or an error, never a crash,
// and a record that was read must write back to bytes that read to the same record.
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "platform/storage/Nrbf.h"

using eng::Nrbf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  (void)Nrbf::ReadClass(in, "GameData");
  auto rec = Nrbf::ReadClass(in, "");
  if (!rec) {
    if (rec.error().empty()) std::abort();
    return 0;
  }
  auto bytes = Nrbf::WriteClass(*rec);
  if (!bytes) {
    std::fprintf(stderr, "read record cannot be written: %s\n", bytes.error().c_str());
    std::abort();
  }
  auto again = Nrbf::ReadClass(*bytes, rec->className);
  if (!again) {
    std::fprintf(stderr, "written record cannot be read: %s\n", again.error().c_str());
    std::abort();
  }
  // Compared as bytes, so that NaN members count as equal to themselves.
  auto bytesAgain = Nrbf::WriteClass(*again);
  if (!bytesAgain || *bytesAgain != *bytes) std::abort();
  return 0;
}
