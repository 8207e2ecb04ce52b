/*
 * Hides banners on enable and asks for one on disable, with m_Coroutine holding the repeating hide
 * between the two.
 */
#include "ads/mediation/hooks/HideBanner.h"

#include "ads/mediation/AddsCalling.h"
#include "platform/data/Registry.h"

void HideBanner::OnEnable() {
  try {
    AddsCalling::HideBanner();
    // A repeat left from an earlier enable is stopped, so two never overlap.
    if (m_Coroutine) StopRoutine(m_Coroutine);
    m_Coroutine = StartRoutine(AddsCalling::RunFunctionForDuration(&AddsCalling::HideBanner, 5.0f, 0.5f));
  } catch (...) {
  }
}

void HideBanner::OnDisable() {
  try {
    if (AddsCalling* f = AddsCalling::Instance()) f->ShowBanner();
    // If the panel closes within the 5 s, a repeat left running would hide the banner just asked
    // for.
    if (m_Coroutine) StopRoutine(m_Coroutine);
    m_Coroutine = {};
  } catch (...) {
  }
}

bool HideBanner::repeating() const { return m_Coroutine && eng::Routines::IsRunning(m_Coroutine); }

REGISTER_COMPONENT(HideBanner);
