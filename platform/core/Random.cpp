#include "platform/core/Random.h"

namespace eng {

std::mt19937_64& Random::Engine() {
  static std::mt19937_64 e(12345);
  return e;
}

void Random::InitState(uint64_t seed) { Engine().seed(seed); }

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Plain modulo of a 64-bit draw: the bias is negligible and, unlike the distributions of the
  // standard library, the sequence is the same on every implementation.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  return lo + static_cast<int>(Engine()() % span);
}

float Random::Value() { return static_cast<float>((Engine()() >> 11) * (1.0 / 9007199254740991.0)); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

}  // namespace eng
