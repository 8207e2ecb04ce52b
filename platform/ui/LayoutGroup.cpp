/*
 * Measures and places the children of a rectangle along one axis. Both jobs start from Children,
 * which refills a shared buffer, and work on a main axis a and a cross axis c (0 is x, 1 is y), so
 * rows and columns share one code path. SetLayoutChildren first measures every child, then works
 * out the spare room, then writes anchors, size and position where they differ. The group takes
 * part in layout from OnEnable to OnDisable.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiState.h"

namespace eng {

namespace {

float Get(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void Set(Vector2& v, int a, float f) { (a == 0 ? v.x : v.y) = f; }

// Where spare room goes: 0 leading edge (left / top), 0.5 centre, 1 trailing edge.
float AlignFraction(TextAnchor t, int axis) {
  // Reads the enum value as row * 3 + column: value 5 gives 1 on x and 0.5 on y.
  int i = static_cast<int>(t);
  return axis == 0 ? (i % 3) * 0.5f : (i / 3) * 0.5f;
}

bool Near(Vector2 a, Vector2 b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f; }

}  // namespace

// The result is the member buffer itself, so the next call overwrites it. Children that are
// inactive or have no RectTransform are left out too.
const std::vector<RectTransform*>& LayoutGroup::Children() const {
  std::vector<RectTransform*>& out = kids_;
  out.clear();
  if (!gameObject()) return out;
  for (auto& ch : gameObject()->children()) {
    if (!ch->activeSelf()) continue;
    auto* rt = dynamic_cast<RectTransform*>(ch->transform());
    if (!rt) continue;
    if (LayoutElement::count() > 0)
      if (auto* le = ch->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
  if (reverseArrangement) std::reverse(out.begin(), out.end());
  return out;
}

// A set preferred size is raised to the minimum: preferred 50 with minimum 80 gives 80. With a
// minimum alone, the child's own size is raised to it. Negative values count as unset.
float LayoutGroup::Preferred(RectTransform* child, int a) {
  if (LayoutElement::count() == 0) return Get(child->size(), a);
  if (auto* le = child->gameObject()->GetComponent<LayoutElement>(); le && le->enabled()) {
    float p = a == 0 ? le->preferredWidth : le->preferredHeight;
    float m = a == 0 ? le->minWidth : le->minHeight;
    if (p >= 0) return std::max(p, m);
    if (m >= 0) return std::max(m, Get(child->size(), a));
  }
  return Get(child->size(), a);
}

// Sums the children along the axis and takes the largest across it: widths 30 and 50 in a row,
// with spacing 10 and padding 5 on each side, make 100.
Vector2 LayoutGroup::preferredSize() const {
  const auto& kids = Children();
  int a = axis(), c = 1 - a;
  float along = 0, cross = 0;
  for (auto* k : kids) {
    along += Preferred(k, a);
    cross = std::max(cross, Preferred(k, c));
  }
  // The check keeps the unsigned size() - 1 from wrapping when there are no children.
  if (!kids.empty()) along += spacing * static_cast<float>(kids.size() - 1);
  Vector2 out;
  float padX = static_cast<float>(padding.left + padding.right);
  float padY = static_cast<float>(padding.top + padding.bottom);
  Set(out, a, along + (a == 0 ? padX : padY));
  Set(out, c, cross + (c == 0 ? padX : padY));
  return out;
}

void LayoutGroup::SetLayoutChildren() {
  auto* self = dynamic_cast<RectTransform*>(transform());
  if (!self) return;
  const auto& kids = Children();
  if (kids.empty()) return;
  int a = axis(), c = 1 - a;
  Vector2 size = self->size();
  float padX = static_cast<float>(padding.left + padding.right);
  float padY = static_cast<float>(padding.top + padding.bottom);
  float availA = Get(size, a) - (a == 0 ? padX : padY);
  float availC = Get(size, c) - (c == 0 ? padX : padY);
  bool controlA = a == 0 ? childControlWidth : childControlHeight;
  bool controlC = c == 0 ? childControlWidth : childControlHeight;
  bool expandA = a == 0 ? childForceExpandWidth : childForceExpandHeight;
  bool expandC = c == 0 ? childForceExpandWidth : childForceExpandHeight;

  std::vector<float>& own = own_;
  own.assign(kids.size(), 0.0f);
  float total = spacing * static_cast<float>(kids.size() - 1);
  for (size_t i = 0; i < kids.size(); ++i) {
    own[i] = controlA ? Preferred(kids[i], a) : Get(kids[i]->size(), a);
    total += own[i];
  }
  // Spare room is split evenly: three children of 60 with spacing 10 total 200, so 260 available
  // adds 20 to each slot. An overfull group adds nothing.
  float extra = expandA && total < availA ? (availA - total) / static_cast<float>(kids.size()) : 0;
  float fracA = AlignFraction(childAlignment, a), fracC = AlignFraction(childAlignment, c);
  // Once shared out, no room is left to align. Otherwise the whole run shifts: 60 spare and
  // centred starts at 30. An overfull run starts at the leading edge.
  float pos = extra > 0 ? 0 : std::max(0.0f, availA - total) * fracA;

  for (size_t i = 0; i < kids.size(); ++i) {
    RectTransform* k = kids[i];
    float slot = own[i] + extra;
    float sizeA = controlA ? slot : own[i];
    // A child that keeps its own size is aligned inside its widened slot; a controlled one fills
    // the slot.
    float inSlot = controlA ? 0 : (slot - sizeA) * fracA;
    float sizeC = controlC ? (expandC ? availC : std::min(Preferred(k, c), availC)) : Get(k->size(), c);
    float posC = (availC - sizeC) * fracC;
    // Positions measured from the top-left corner inside the padding.
    Vector2 lead, sz;
    Set(lead, a, pos + inSlot);
    Set(lead, c, posC);
    Set(sz, a, sizeA);
    Set(sz, c, sizeC);
    Vector2 pv = k->pivot();
    // Converts the leading corner to a pivot position below a top-left anchor, with y up: top
    // padding 5, lead 10, height 40 and pivot 0.5 give -15 - 20 = -35.
    Vector2 ap{padding.left + lead.x + sz.x * pv.x, -(padding.top + lead.y) - sz.y * (1 - pv.y)};
    // The comparisons matter because the anchor setters mark the layout dirty even for an
    // unchanged value, so a settled group would dirty it on each pass.
    if (!Near(k->anchorMin(), {0, 1})) k->SetAnchorMin({0, 1});
    if (!Near(k->anchorMax(), {0, 1})) k->SetAnchorMax({0, 1});
    if (!Near(k->sizeDelta(), sz)) k->SetSizeDelta(sz);
    if (!Near(k->anchoredPosition(), ap)) k->SetAnchoredPosition(ap);
    pos += slot + spacing;
  }
}

void LayoutGroup::OnEnable() { ui::RegisterController(this, ui::kLayoutGroup); }
void LayoutGroup::OnDisable() { ui::UnregisterController(this); }

REGISTER_STRUCT(RectOffset)
    .field("left", &RectOffset::left)
    .field("right", &RectOffset::right)
    .field("top", &RectOffset::top)
    .field("bottom", &RectOffset::bottom);

REGISTER_COMPONENT(LayoutGroup)
    .field("padding", &LayoutGroup::padding)
    .field("spacing", &LayoutGroup::spacing)
    .field("childAlignment", &LayoutGroup::childAlignment)
    .field("childControlWidth", &LayoutGroup::childControlWidth)
    .field("childControlHeight", &LayoutGroup::childControlHeight)
    .field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth)
    .field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight)
    .field("reverseArrangement", &LayoutGroup::reverseArrangement);

}  // namespace eng
