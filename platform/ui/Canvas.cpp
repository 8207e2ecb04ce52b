#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/CanvasUpdate.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace eng {

namespace {

std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> v;
  return v;
}

void Forget(Canvas* c) {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

// A disabled Canvas component hides its whole subtree.
bool HiddenByCanvas(const GameObject* go, const Canvas* root) {
  for (auto& c : go->components())
    if (auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv != root && !cv->enabled()) return true;
  return false;
}

void Collect(const GameObject* go, const Canvas* root, std::vector<Graphic*>& out) {
  if (!go->activeInHierarchy() || HiddenByCanvas(go, root)) return;
  for (auto& c : go->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
  for (auto& ch : go->children()) Collect(ch.get(), root, out);
}

void Layout(GameObject* go) {
  if (!go->activeInHierarchy()) return;
  // Copies: a controller may add components (rare) while we walk.
  std::vector<Component*> comps;
  comps.reserve(go->components().size());
  for (auto& c : go->components()) comps.push_back(c.get());
  for (Component* c : comps)
    if (auto* s = dynamic_cast<ILayoutSelfController*>(c); s && c->enabled()) s->SetLayoutSelf();
  for (Component* c : comps)
    if (auto* g = dynamic_cast<ILayoutGroupController*>(c); g && c->enabled()) g->SetLayoutChildren();
  if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) rt->Sync();
  for (Component* c : comps)
    if (auto* e = dynamic_cast<ICanvasElement*>(c); e && c->enabled()) e->CanvasUpdate();
  std::vector<GameObject*> kids;
  kids.reserve(go->children().size());
  for (auto& ch : go->children()) kids.push_back(ch.get());
  for (GameObject* ch : kids) Layout(ch);
}

}  // namespace

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  if (root != this && root) return root->scaleFactor();
  if (renderMode == RenderMode::WorldSpace) return 1;
  auto* scaler = GetComponent<CanvasScaler>();
  if (scaler && scaler->enabled()) return scaler->ComputeScaleFactor();
  return 1;
}

bool Canvas::isRootCanvas() const {
  GameObject* p = gameObject() ? gameObject()->parentObject() : nullptr;
  return !p || !p->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* c = this;
  for (GameObject* p = gameObject() ? gameObject()->parentObject() : nullptr; p; p = p->parentObject())
    if (auto* up = p->GetComponent<Canvas>()) c = up;
  return const_cast<Canvas*>(c);
}

Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode != RenderMode::WorldSpace) return nullptr;
  if (Camera* c = root->worldCamera.Get()) return c;
  return Camera::main();
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
  std::vector<Canvas*> roots;
  for (Canvas* c : Enabled())
    if (c->isRootCanvas() && c->isActiveAndEnabled()) roots.push_back(c);
  auto distance = [](const Canvas* c) {
    Camera* cam = c->eventCamera();
    if (!cam || !cam->transform()) return 0.0f;
    return Vector3::Distance(cam->transform()->position(), c->transform()->position());
  };
  std::stable_sort(roots.begin(), roots.end(), [&](const Canvas* a, const Canvas* b) {
    bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay;
    bool bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
    if (ao != bo) return !ao;  // overlays draw last, on top
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    if (!ao) return distance(a) > distance(b);  // farther world canvases first
    return false;
  });
  return roots;
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
  if (gameObject()) Collect(gameObject(), this, out);
}

void Canvas::UpdateLayout() {
  if (gameObject()) Layout(gameObject());
}

void Canvas::UpdateLayoutAll() {
  for (Canvas* c : RootCanvasesInDrawOrder()) c->UpdateLayout();
}

void Canvas::OnEnable() {
  auto& v = Enabled();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Canvas::OnDisable() { Forget(this); }
Canvas::~Canvas() { Forget(this); }

REGISTER_ENUM(RenderMode, {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                           {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                           {"WorldSpace", RenderMode::WorldSpace}});

REGISTER_COMPONENT(Canvas)
    .field("renderMode", &Canvas::renderMode)
    .field("sortingOrder", &Canvas::sortingOrder)
    .field("overrideSorting", &Canvas::overrideSorting)
    .field("worldCamera", &Canvas::worldCamera)
    .field("planeDistance", &Canvas::planeDistance)
    .field("pixelPerfect", &Canvas::pixelPerfect)
    .field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);

}  // namespace eng
