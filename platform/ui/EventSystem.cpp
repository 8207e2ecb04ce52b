#include "platform/ui/EventSystem.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiState.h"
#include "platform/core/EnabledList.h"

namespace eng {

Ref<EventSystem> EventSystem::current;

namespace {

EnabledList<EventSystem>& Enabled() {
  static EnabledList<EventSystem>& v = *new EnabledList<EventSystem>();  // never destroyed: see Engine::Shutdown
  return v;
}

void Forget(EventSystem* es) {
  auto& v = Enabled();
  v.Remove(es);
  if (EventSystem::current.Get() == es || !EventSystem::current)
    EventSystem::current = v.empty() ? nullptr : v.items().front();
}

bool IsAncestorOrSelf(const GameObject* a, const GameObject* of) {
  for (const GameObject* g = of; g; g = g->parentObject())
    if (g == a) return true;
  return false;
}

}  // namespace

// [SECTION] hit testing

namespace {

// A screen-space canvas's graphics in draw order, each with a screen box that holds every point
// its rectangle test can accept (the rectangle's corners, grown by a float margin). A point
// outside the box cannot hit the graphic, so only graphics whose box holds the point get the
// full test (rectangle, raycast filters, masks, groups). Boxes are redone only for rectangles
// that moved (transform version) or when a layout, screen or graphics change came in between.
struct HitEntry {
  uint32_t version = 0;
  Graphic* graphic = nullptr;
  const RectTransform* rect = nullptr;
};

struct HitList {
  Ref<Canvas> canvas;
  uint64_t graphicsEpoch = 0, layoutEpoch = 0, poseEpoch = 0;
  std::vector<HitEntry> entries;
  std::vector<Rect> boxes;  // one per entry, apart so the point loop reads them back to back
};

std::vector<HitList>& HitLists() {
  static std::vector<HitList>& v = *new std::vector<HitList>();  // never destroyed: see Engine::Shutdown
  return v;
}

void BoxOf(HitEntry& e, Rect& box) {
  Vector3 w[4];
  e.rect->GetWorldCorners(w);
  e.version = e.rect->version();
  const float* m = e.rect->localToWorldMatrix().m;
  // Column-major 3x3 part: a flat or collapsed rectangle maps screen points unpredictably.
  float det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
              m[8] * (m[1] * m[6] - m[5] * m[2]);
  float lox = w[0].x, hix = w[0].x, loy = w[0].y, hiy = w[0].y;
  for (int i = 1; i < 4; ++i) {
    lox = std::min(lox, w[i].x);
    hix = std::max(hix, w[i].x);
    loy = std::min(loy, w[i].y);
    hiy = std::max(hiy, w[i].y);
  }
  const float margin = 0.05f + 1e-4f * (std::fabs(lox) + std::fabs(hix) + std::fabs(loy) + std::fabs(hiy));
  box = {lox - margin, loy - margin, hix - lox + 2 * margin, hiy - loy + 2 * margin};
  // No usable box (degenerate or not finite): one that holds every point, so the full test runs.
  if (!(std::fabs(det) > 1e-12f) || !std::isfinite(lox + hix + loy + hiy + margin)) box = {-1e30f, -1e30f, 2e30f, 2e30f};
}

// The canvas's hit list, brought up to date; nullptr when boxes cannot be trusted now (a layout
// change not yet synced: the full test re-anchors rectangles as it goes).
HitList* HitListFor(Canvas* canvas) {
  if (ui::layoutSyncedEpoch() != ui::layoutEpoch()) return nullptr;
  auto& lists = HitLists();
  HitList* list = nullptr;
  HitList* spare = nullptr;
  for (HitList& l : lists) {
    if (l.canvas.Get() == canvas) list = &l;
    if (!l.canvas) spare = &l;
  }
  const uint64_t graphics = ui::graphicsEpoch(), layout = ui::layoutEpoch(), pose = Transform::rectPoseEpoch();
  if (!list) {
    // The list of a destroyed canvas is reused, buffer and all; lists of hidden ones are kept
    // for when they show again.
    list = spare ? spare : &lists.emplace_back();
    list->canvas = canvas;
    list->graphicsEpoch = 0;
  }
  if (list->graphicsEpoch != graphics) {
    const std::vector<Graphic*>& drawn = canvas->graphics();
    list->entries.clear();
    list->boxes.clear();
    for (int i = 0; i < static_cast<int>(drawn.size()); ++i) {
      Graphic* g = drawn[i];
      g->SetDepth(i);
      RectTransform* rt = g->rectTransform();
      if (!rt) continue;
      HitEntry& e = list->entries.emplace_back();
      e.graphic = g;
      e.rect = rt;
      BoxOf(e, list->boxes.emplace_back());
    }
  } else if (list->layoutEpoch != layout) {
    for (size_t i = 0; i < list->entries.size(); ++i) BoxOf(list->entries[i], list->boxes[i]);
  } else if (list->poseEpoch != pose) {
    for (size_t i = 0; i < list->entries.size(); ++i)
      if (list->entries[i].rect->version() != list->entries[i].version) BoxOf(list->entries[i], list->boxes[i]);
  }
  // Boxing may sync or refresh rectangles; the epochs read after it are the ones covered.
  list->graphicsEpoch = ui::graphicsEpoch();
  list->layoutEpoch = ui::layoutEpoch();
  list->poseEpoch = Transform::rectPoseEpoch();
  if (list->graphicsEpoch != graphics || list->layoutEpoch != layout) list->graphicsEpoch = 0;  // redo next time
  return list;
}

// Every UI target under a screen point, topmost first; with `firstOnly`, the topmost alone.
void Hits(Vector2 sp, std::vector<RaycastResult>& out, bool firstOnly) {
  out.clear();
  // Reused buffers: hit tests run every frame for every pointer.
  static std::vector<Canvas*> roots;
  Canvas::RootCanvasesInDrawOrder(roots);
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    Canvas* canvas = *it;
    auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
    if (raycaster && !raycaster->enabled()) continue;
    bool ignoreReversed = !raycaster || raycaster->ignoreReversedGraphics;
    Camera* cam = canvas->eventCamera();
    if (canvas->renderMode == RenderMode::WorldSpace && !cam) continue;
    auto add = [&](Graphic* g, float distance, int depth) {
      RaycastResult& r = out.emplace_back();
      r.gameObject = g->gameObject();
      r.graphic = g;
      r.distance = distance;
      r.depth = depth;
      r.sortingOrder = canvas->sortingOrder;
      r.screenPosition = sp;
    };
    if (HitList* list = cam ? nullptr : HitListFor(canvas)) {
      const Rect* boxes = list->boxes.data();
      for (int i = static_cast<int>(list->boxes.size()) - 1; i >= 0; --i) {
        if (!boxes[i].Contains(sp)) continue;
        Graphic* g = list->entries[i].graphic;
        if (!g->raycastTarget || !g->Raycast(sp, nullptr)) continue;
        add(g, 0, g->depth());
        if (firstOnly) return;
      }
      continue;
    }
    const std::vector<Graphic*>& graphics = canvas->graphics();
    for (int i = static_cast<int>(graphics.size()) - 1; i >= 0; --i) {
      Graphic* g = graphics[i];
      g->SetDepth(i);
      if (!g->raycastTarget) continue;
      RectTransform* rt = g->rectTransform();
      if (!rt) continue;
      float distance = 0;
      if (cam) {
        Vector3 w;
        if (!RectTransform::ScreenPointToWorldPointInRectangle(rt, sp, cam, w, &distance)) continue;
        if (distance < cam->nearClipPlane || distance > cam->farClipPlane) continue;
        if (ignoreReversed && Vector3::Dot(rt->forward(), cam->forward()) <= 0) continue;
      }
      if (!g->Raycast(sp, cam)) continue;
      add(g, distance, i);
      if (firstOnly) return;
    }
  }
}

}  // namespace

void EventSystem::RaycastAll(Vector2 sp, std::vector<RaycastResult>& out) { Hits(sp, out, false); }

RaycastResult EventSystem::RaycastTop(Vector2 sp) {
  static std::vector<RaycastResult> hits;  // reused: no allocation per frame
  Hits(sp, hits, true);
  return hits.empty() ? RaycastResult{} : hits.front();
}

// [SECTION] selection

void EventSystem::SetSelectedGameObject(GameObject* go) {
  if (selecting_) {
    Log::Error("EventSystem: SetSelectedGameObject called while selecting");
    return;
  }
  if (go == selected_.Get()) return;
  selecting_ = true;
  BaseEventData e;
  if (GameObject* old = selected_.Get())
    ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(e); });
  selected_ = go;
  if (go) ExecuteEvents::Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(e); });
  selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.pointerCurrentRaycast.isValid();
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// [SECTION] pointer processing

void EventSystem::HandleEnterExit(PointerEventData& e, GameObject* over) {
  GameObject* old = e.pointerEnter.Get();
  if (over == old && over) return;
  if (!over) {
    // Leaving everything: exit every hovered object, innermost first. The list is walked from a
    // copy (handlers may change hovering); an exit handler leaving again copies on its own.
    auto exitAll = [&](std::vector<Ref<GameObject>>& hovered) {
      hovered.assign(e.hovered.begin(), e.hovered.end());
      for (auto& h : hovered)
        if (GameObject* g = h.Get())
          ExecuteEvents::Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
      hovered.clear();
    };
    if (exitingBusy_) {
      std::vector<Ref<GameObject>> nested;
      exitAll(nested);
    } else {
      exitingBusy_ = true;
      exitAll(exiting_);
      exitingBusy_ = false;
    }
    e.hovered.clear();
    e.pointerEnter = nullptr;
    return;
  }
  // The nearest object above both stays hovered.
  GameObject* common = nullptr;
  for (GameObject* g = old; g && !common; g = g->parentObject())
    if (IsAncestorOrSelf(g, over)) common = g;
  for (GameObject* g = old; g && g != common; g = g->parentObject()) {
    ExecuteEvents::Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
    e.hovered.erase(std::remove_if(e.hovered.begin(), e.hovered.end(),
                                   [g](const Ref<GameObject>& r) { return !r || r.Get() == g; }),
                    e.hovered.end());
  }
  e.pointerEnter = over;
  for (GameObject* g = over; g && g != common; g = g->parentObject()) {
    ExecuteEvents::Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& x) { x.OnPointerEnter(e); });
    e.hovered.emplace_back(g);
  }
}

void EventSystem::ProcessPress(PointerEventData& e, GameObject* over) {
  e.eligibleForClick = true;
  e.delta = {};
  e.dragging = false;
  e.useDragThreshold = true;
  e.pressPosition = e.position;
  e.pointerPressRaycast = e.pointerCurrentRaycast;

  // A press outside the selected object (or its selectable parent) clears the selection.
  GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
  if (selectHandler != selected_.Get()) SetSelectedGameObject(nullptr);

  if (e.pointerId >= 0) HandleEnterExit(e, over);  // fingers hover only while down

  GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
      over, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

  float now = Time::unscaledTime;
  if (pressed && pressed == e.lastPress.Get() && now - e.clickTime < 0.3f)
    ++e.clickCount;
  else
    e.clickCount = 1;
  e.clickTime = now;
  e.pointerPress = pressed;
  e.rawPointerPress = over;
  e.lastPress = pressed;

  GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  e.pointerDrag = drag;
  if (drag)
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::ProcessDrag(PointerEventData& e) {
  GameObject* drag = e.pointerDrag.Get();
  if (!drag || !e.IsPointerMoving()) return;
  if (!e.dragging) {
    Vector2 d = e.pressPosition - e.position;
    float t = static_cast<float>(pixelDragThreshold);
    if (!e.useDragThreshold || d.x * d.x + d.y * d.y >= t * t) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
      e.dragging = true;
    }
  }
  if (!e.dragging) return;
  // Once a drag starts, the press no longer counts as a click.
  if (e.pointerPress.Get() != drag) {
    if (GameObject* p = e.pointerPress.Get())
      ExecuteEvents::Execute<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    e.eligibleForClick = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
  }
  if (GameObject* d = e.pointerDrag.Get())
    ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::ProcessRelease(PointerEventData& e, GameObject* over) {
  if (GameObject* p = e.pointerPress.Get())
    ExecuteEvents::Execute<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  GameObject* pressed = e.pointerPress.Get();
  if (pressed && pressed == clickHandler && e.eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  if (e.pointerDrag && e.dragging)
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(e); });
  e.eligibleForClick = false;
  e.pointerPress = nullptr;
  e.rawPointerPress = nullptr;
  if (GameObject* d = e.pointerDrag.Get(); d && e.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  e.dragging = false;
  e.pointerDrag = nullptr;
}

void EventSystem::Process() {
  const auto& states = Input::pointers();
  // Pointers gone without a release (focus lost, input reset) end their drags.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool seen = std::any_of(states.begin(), states.end(), [&](const PointerState& p) { return p.id == it->first; });
    if (seen) {
      ++it;
      continue;
    }
    PointerEventData& e = it->second;
    if (e.pointerPress || e.pointerDrag) ProcessRelease(e, nullptr);
    HandleEnterExit(e, nullptr);
    it = Recycle(it);
  }
  for (const PointerState& p : states) {
    PointerEventData& e = DataFor(p.id);
    e.pointerId = p.id;
    e.position = p.position;
    e.delta = p.delta;
    e.button = PointerButton::Left;
    e.used = false;
    e.scrollDelta = p.id < 0 ? Input::mouseScrollDelta() : Vector2{};
    e.pointerCurrentRaycast = RaycastTop(p.position);
    GameObject* over = e.pointerCurrentRaycast.gameObject.Get();

    if (p.pressed) ProcessPress(e, over);
    if (p.id < 0 || p.down) HandleEnterExit(e, over);
    if (e.pointerDrag && (p.down || p.released)) ProcessDrag(e);
    if (p.released) ProcessRelease(e, over);
    if (e.scrollDelta.x != 0 || e.scrollDelta.y != 0)
      ExecuteEvents::ExecuteHierarchy<IScrollHandler>(over, [&](IScrollHandler& h) { h.OnScroll(e); });
    if (p.released && p.id >= 0) {
      HandleEnterExit(e, nullptr);
      auto it = pointers_.find(p.id);
      if (it != pointers_.end()) Recycle(it);
    }
  }
}

// Each press of a finger would make a map node and a hovered list; released ones are kept for
// the next press instead, so tapping allocates nothing once warm.
PointerEventData& EventSystem::DataFor(int id) {
  auto it = pointers_.find(id);
  if (it != pointers_.end()) return it->second;
  if (spare_.empty()) return pointers_[id];
  auto node = std::move(spare_.back());
  spare_.pop_back();
  std::vector<Ref<GameObject>> hovered = std::move(node.mapped().hovered);
  hovered.clear();
  node.mapped() = PointerEventData{};
  node.mapped().hovered = std::move(hovered);
  node.key() = id;
  return pointers_.insert(std::move(node)).position->second;
}

std::map<int, PointerEventData>::iterator EventSystem::Recycle(std::map<int, PointerEventData>::iterator it) {
  auto next = std::next(it);
  spare_.push_back(pointers_.extract(it));
  return next;
}

// [SECTION] lifecycle and hook

EventSystem* EventSystem::EnsureExists() {
  if (EventSystem* es = current.Get()) return es;
  if (!SceneManager::GetActiveScene()) return nullptr;
  GameObject* go = GameObject::Create("EventSystem");
  GameObject::DontDestroyOnLoad(go);
  return go->AddComponent<EventSystem>();
}

void EventSystem::ProcessFrame() {
  Canvas::UpdateLayoutAll();
  EventSystem* es = current.Get();
  if (!es) {
    bool pressed = false;
    for (auto& p : Input::pointers()) pressed = pressed || p.pressed;
    if (!pressed) return;
    es = EnsureExists();
    if (!es) return;
  }
  es->Process();
}

void EventSystem::OnEnable() {
  Enabled().Add(this);
  if (!current) current = this;
}

void EventSystem::OnDisable() { Forget(this); }
EventSystem::~EventSystem() { Forget(this); }

void EventSystem::Start() {
  if (GameObject* first = firstSelectedGameObject.Get(); first && !selected_) SetSelectedGameObject(first);
}

REGISTER_COMPONENT(EventSystem)
    .field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject)
    .field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
    .field("sendNavigationEvents", &EventSystem::sendNavigationEvents);

}  // namespace eng
