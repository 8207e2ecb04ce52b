/*
 * Each update redraws the picker panel and then turns a left mouse press into a spawn attempt. The
 * panel only changes `index`; SpawnAt reads it to choose the template. Both check `index` against
 * the list, because the buttons set 0 to 2 however many templates are present.
 */
#include "game/flow/Spawner.h"
#include "platform/data/Registry.h"

#include <string>

#include "game/flow/FloatingText.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/data/Prefab.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

void Spawner::OnGUI() {
  using R = eng::ImmediateGui::PixelRect;
  gui_.Begin(this);
  std::string name;
  // With two templates, index 2 fails this check and the label shows no name.
  if (index >= 0 && index < static_cast<int>(TextFloat.size()) && TextFloat[index]) name = TextFloat[index]->name;
  gui_.Label(R{10, 10, 300, 30}, "Floating Text : " + name);
  if (gui_.Button(R{10, 50, 180, 30}, "Floating Text")) index = 0;
  if (gui_.Button(R{10, 85, 180, 30}, "Floating text with object")) index = 1;
  if (gui_.Button(R{10, 120, 180, 30}, "3D text")) index = 2;
  gui_.End();
}

// The result reports the ray hit, not the spawn: a hit with no usable template, or a failed copy,
// still returns true. The ray reaches 100 units, so anything farther counts as a miss.
bool Spawner::SpawnAt(eng::Vector2 screen) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return false;
  eng::RaycastHit hit;
  if (!eng::Physics::Raycast(cam->ScreenPointToRay(screen), hit, 100)) return false;
  // An index outside the list selects nothing, like an unset template.
  if (index < 0 || index >= static_cast<int>(TextFloat.size()) || !TextFloat[index]) return true;
  eng::GameObject* copy = eng::Instantiate(TextFloat[index], hit.point, eng::Quaternion::identity());
  if (!copy) return true;
  // Removal is scheduled with a delay, so the copy can still be given its text below.
  eng::GameObject::Destroy(copy, LifeTime);
  if (FloatingText* ft = copy->GetComponent<FloatingText>())
    ft->SetText("+" + std::to_string(eng::Random::Range(5, 100)));
  return true;
}

void Spawner::Update() {
  OnGUI();
  if (eng::Input::GetMouseButtonDown(0)) SpawnAt(eng::Input::mousePosition());
}

// The panel is drawn from Update, so it has to be hidden explicitly when the component is switched
// off.
void Spawner::OnDisable() { gui_.Hide(); }

REGISTER_COMPONENT(Spawner)
    .field("TextFloat", &Spawner::TextFloat)
    .field("index", &Spawner::index)
    .field("LifeTime", &Spawner::LifeTime)
    .op("SpawnAt", [](Spawner& s, float x, float y) { s.SpawnAt({x, y}); });
