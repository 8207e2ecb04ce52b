/*
 * Keeps one process-wide atomic flag, false until SetDeveloper changes it.
 */
#include "platform/core/BuildKind.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<bool> gDeveloper{false};
}

bool BuildKind::developer() { return gDeveloper.load(); }
void BuildKind::SetDeveloper(bool on) { gDeveloper.store(on); }

}  // namespace eng
