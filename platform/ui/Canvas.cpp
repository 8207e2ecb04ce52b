/*
 * Keeps the list of enabled canvases, sorts the root ones for drawing, and runs the layout pass
 * over their trees. Canvases enter the list in OnEnable and leave it in OnDisable or the
 * destructor. Two epochs held in the UI state decide what is redone: the graphics epoch rebuilds a
 * canvas's cached draw list, the layout epoch re-syncs the rectangles. Code that changes either
 * kind of state has to mark it dirty, or the old result stays in use.
 */
#include "platform/ui/Canvas.h"

#include "platform/data/Registry.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiState.h"
#include "platform/core/EnabledList.h"

namespace eng {

namespace {

EnabledList<Canvas>& Enabled() {
  static EnabledList<Canvas>& v = *new EnabledList<Canvas>();  // never destroyed: see Engine::Shutdown
  return v;
}

void Forget(Canvas* c) {
  Enabled().Remove(c);
}

// A disabled Canvas component hides its whole subtree.
bool HiddenByCanvas(const GameObject* go, const Canvas* root) {
  // The root itself is exempt, so asking a disabled canvas for its own graphics still walks its
  // tree.
  for (auto& c : go->components())
    if (auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv != root && !cv->enabled()) return true;
  return false;
}

void Collect(const GameObject* go, const Canvas* root, std::vector<Graphic*>& out) {
  if (!go->activeInHierarchy() || HiddenByCanvas(go, root)) return;
  // An object's own graphics go in before its children's, so children draw over their parent and
  // later siblings over earlier ones.
  for (auto& c : go->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
  for (auto& ch : go->children()) Collect(ch.get(), root, out);
}

// Re-anchors every rectangle of a tree, so plain world-position reads are current too. Hidden
// parts too: one shown later (a panel switched on by the game) has no layout change to wake it.
void SyncTree(GameObject* go) {
  if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) rt->Sync();
  const auto& kids = go->children();
  for (size_t i = 0; i < kids.size(); ++i) SyncTree(kids[i].get());
}

}  // namespace

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  // Recurses one step at most, because the topmost canvas is its own root. A scaler on a nested
  // canvas therefore has no effect.
  if (root != this && root) return root->scaleFactor();
  if (renderMode == RenderMode::WorldSpace) return 1;
  CanvasScaler* scaler = scaler_.Get();
  if (scaler && scaler->enabled()) return scaler->ComputeScaleFactor();
  return 1;
}

bool Canvas::isRootCanvas() const {
  GameObject* p = gameObject() ? gameObject()->parentObject() : nullptr;
  return !p || !p->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* c = this;
  // Climbs to the very top and keeps the last canvas found, without checking whether it is
  // enabled. With no canvas above, the result is this canvas, so it is never null.
  for (GameObject* p = gameObject() ? gameObject()->parentObject() : nullptr; p; p = p->parentObject())
    if (auto* up = p->GetComponent<Canvas>()) c = up;
  return const_cast<Canvas*>(c);
}

Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  // The root's mode and camera decide; those set on a nested canvas are not consulted.
  if (root->renderMode != RenderMode::WorldSpace) return nullptr;
  if (Camera* c = root->worldCamera.Get()) return c;
  return Camera::main();
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
  std::vector<Canvas*> roots;
  RootCanvasesInDrawOrder(roots);
  return roots;
}

void Canvas::RootCanvasesInDrawOrder(std::vector<Canvas*>& roots) {
  roots.clear();
  for (Canvas* c : Enabled().items())
    if (c->isRootCanvas() && c->isActiveAndEnabled()) roots.push_back(c);
  // A canvas without an event camera counts as distance 0. At equal sortingOrder a
  // ScreenSpaceCamera canvas thus draws after, and on top of, world canvases that are some way
  // from their camera.
  auto distance = [](const Canvas* c) {
    Camera* cam = c->eventCamera();
    if (!cam || !cam->transform()) return 0.0f;
    return Vector3::Distance(cam->transform()->position(), c->transform()->position());
  };
  auto below = [&](const Canvas* a, const Canvas* b) {
    bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay;
    bool bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
    if (ao != bo) return !ao;  // overlays draw last, on top
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    if (!ao) return distance(a) > distance(b);  // farther world canvases first
    return false;
  };
  // A stable insertion sort: few canvases, no allocation, ties keep their enable order.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && below(roots[j], roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
}

const std::vector<Graphic*>& Canvas::graphics() const {
  // The cached list holds raw pointers, so adding, removing, hiding or reordering graphics must
  // move the graphics epoch before the list is read again.
  if (drawListEpoch_ != ui::graphicsEpoch()) {
    drawList_.clear();
    if (gameObject()) Collect(gameObject(), this, drawList_);
    drawListEpoch_ = ui::graphicsEpoch();
  }
  return drawList_;
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
  const auto& g = graphics();
  out.insert(out.end(), g.begin(), g.end());
}

void Canvas::UpdateLayout() {
  if (gameObject()) SyncTree(gameObject());
}

void Canvas::UpdateLayoutAll() {
  static std::vector<Canvas*> roots;  // reused every frame
  RootCanvasesInDrawOrder(roots);
  // A new screen size or scale moves everything below a screen-space root.
  for (Canvas* c : roots) {
    if (c->renderMode == RenderMode::WorldSpace) continue;
    Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    float scale = c->scaleFactor();
    // The stored size and scale start at -1, so the first pass of a screen-space root marks the
    // layout dirty.
    if (!(screen == c->lastScreenSize_) || scale != c->lastScale_) {
      c->lastScreenSize_ = screen;
      c->lastScale_ = scale;
      ui::MarkLayoutDirty();
    }
  }
  // Controllers run before the epochs are compared, so the changes they mark are picked up by the
  // sync below in the same pass.
  ui::RunLayoutControllers();
  if (ui::layoutSyncedEpoch() != ui::layoutEpoch()) {
    // The epoch is noted before syncing. If a sync moves it, 0 is stored instead, so the newer
    // change is not recorded as already applied.
    uint64_t at = ui::layoutEpoch();
    for (size_t i = 0; i < roots.size(); ++i) roots[i]->UpdateLayout();
    // Only canvases in the list were synced; trees outside them sync on query.
    ui::SetLayoutSyncedEpoch(at == ui::layoutEpoch() ? at : 0);
  }
  ui::RunCanvasElements();
}

void Canvas::Awake() {
  // Ties the rectangle to this canvas; OnDestroy unties it, so that the rectangle does not keep a
  // pointer to a destroyed canvas.
  if (RectTransform* rt = rectTransform()) rt->SetDrivingCanvas(this);
  if (!scaler_) scaler_ = GetComponent<CanvasScaler>();
}

void Canvas::OnEnable() {
  Enabled().Add(this);
  ui::MarkGraphicsDirty();
  ui::MarkLayoutDirty();
}

void Canvas::OnDisable() {
  Forget(this);
  ui::MarkGraphicsDirty();
}

void Canvas::OnDestroy() {
  RectTransform* rt = rectTransform();
  if (rt) rt->SetDrivingCanvas(nullptr);
}
// Removes the canvas again whether or not OnDisable ran, since the list holds plain pointers and
// outlives every canvas.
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
