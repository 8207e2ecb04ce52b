#include "platform/core/HeapSettings.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng::HeapSettings {

bool Apply() {
#if defined(__GLIBC__)
  bool ok = mallopt(M_MXFAST, 0) == 1;
  // Explicit values also stop glibc's own adjustment of both thresholds: 32 MB is the largest
  // value that adjustment reaches, so big buffers are not mapped and unmapped more than before.
  ok = mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && ok;
  ok = mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1 && ok;
  ok = mallopt(M_TOP_PAD, 16 << 20) == 1 && ok;
  return ok;
#else
  return false;
#endif
}

}  // namespace eng::HeapSettings
