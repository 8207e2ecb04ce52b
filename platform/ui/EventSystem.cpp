#include "platform/ui/EventSystem.h"

#include "platform/data/Registry.h"

#include <algorithm>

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

void EventSystem::RaycastAll(Vector2 sp, std::vector<RaycastResult>& out) {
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
      RaycastResult r;
      r.gameObject = g->gameObject();
      r.graphic = g;
      r.distance = distance;
      r.depth = i;
      r.sortingOrder = canvas->sortingOrder;
      r.screenPosition = sp;
      out.push_back(r);
    }
  }
}

RaycastResult EventSystem::RaycastTop(Vector2 sp) {
  static std::vector<RaycastResult> hits;  // reused: no allocation per frame
  RaycastAll(sp, hits);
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
    // Leaving everything: exit every hovered object, innermost first.
    auto hovered = e.hovered;
    for (auto& h : hovered)
      if (GameObject* g = h.Get())
        ExecuteEvents::Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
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
    it = pointers_.erase(it);
  }
  for (const PointerState& p : states) {
    PointerEventData& e = pointers_[p.id];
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
      pointers_.erase(p.id);
    }
  }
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
