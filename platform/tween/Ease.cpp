/*
 * Computes easing curves and converts between curves and their names. EaseValue settles the two
 * ends and Linear itself, then finds the curve's family and derives the out and inOut forms from
 * its single "in" formula. A new curve family therefore needs a case in In, a row in the family
 * table and a row per curve in the name table.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;
// Weight of the quadratic part subtracted in InBack; it pulls the curve below zero early on, to
// about -0.088 at t = 0.5.
constexpr float kBack = 1.70158f;

// Four parabolas of the same steepness, each shifted so that neighbours meet at 1. The middle ones
// bottom out at 0.75 and 0.9375, so the bounces get smaller. For t = 0.5 the second piece applies
// and gives 0.765625.
float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// In/out pairs are built from the "in" curve: out(t) = 1 - in(1 - t), inOut joins the halves.
float In(Ease e, float t) {
  // Expects the "in" member of a family; anything else falls through to linear.
  switch (e) {
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::InQuad: return t * t;
    case Ease::InCubic: return t * t * t;
    case Ease::InQuart: return t * t * t * t;
    // The formula alone would give about 0.001 at t = 0, hence the explicit zero.
    case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    // The lower limit keeps rounding from making the root's argument negative, which would yield
    // NaN.
    case Ease::InCirc: return 1 - std::sqrt(std::fmax(0.0f, 1 - t * t));
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::InElastic:
      if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    default: return t;
  }
}

// Ties the three forms of one curve together; a curve without a row here is eased linearly.
struct Family {
  Ease in, out, inOut;
};
constexpr Family kFamilies[] = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},       {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack},       {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

struct Named {
  Ease e;
  const char* name;
};
constexpr Named kNames[] = {
    {Ease::Linear, "Linear"},         {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},       {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"}, {Ease::InExpo, "InExpo"},         {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},   {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},   {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::InElastic, "InElastic"},   {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"}, {Ease::InBounce, "InBounce"}, {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
};

}  // namespace

float EaseValue(Ease e, float t) {
  // Handling the ends first gives exact results there and keeps progress outside 0..1 from
  // reaching the formulas.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (e == Ease::Linear) return t;
  for (const Family& f : kFamilies) {
    if (e == f.in) return In(f.in, t);
    // OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375.
    if (e == f.out) return 1 - In(f.in, 1 - t);
    // Each half runs the "in" curve at double speed and half height. InOutQuad gives 0.125 at 0.25
    // and 0.875 at 0.75, and the halves meet at 0.5.
    if (e == f.inOut) return t < 0.5f ? In(f.in, 2 * t) / 2 : 1 - In(f.in, 2 - 2 * t) / 2;
  }
  return t;
}

const char* EaseName(Ease e) {
  for (const Named& n : kNames)
    if (n.e == e) return n.name;
  // A value without a row reads as Linear, so the result is never null.
  return "Linear";
}

// The match is exact and case-sensitive, and out keeps its old value when the name is unknown.
bool EaseFromName(std::string_view name, Ease& out) {
  for (const Named& n : kNames)
    if (name == n.name) {
      out = n.e;
      return true;
    }
  return false;
}

}  // namespace eng
