/*
 * Both Instantiate overloads end in Build, which has a SceneBuilder add the template's objects to
 * the parent's scene or the active one, then finishes, logs the errors and resumes. A null
 * template gives nullptr.
 */
#include "platform/data/Prefab.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/SceneBuilder.h"

namespace eng {
namespace {

GameObject* Build(const Prefab* prefab, Transform* parent, const Vector3* pos, const Quaternion* rot) {
  if (!prefab) {
    Log::Error("Instantiate: no template");
    return nullptr;
  }
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  if (!scene) scene = SceneManager::CreateEmptyScene("Untitled");
  GameObject* root = nullptr;
  std::vector<std::string> errors;
  {
    data::SceneBuilder b(AssetDatabase::Main());
    root = b.AddTemplate(*prefab, scene, parent);
    // pos and rot are given together or not at all, so testing pos covers both.
    if (root && pos) root->transform()->SetPositionAndRotation(*pos, *rot);
    b.Finish();
    // Copied out because the builder is gone when RecordLoadErrors takes them.
    errors = b.errors();
    for (auto& e : errors) Log::Error(e);
    b.Resume();
  }
  data::RecordLoadErrors(std::move(errors));
  return root;
}

}  // namespace

GameObject* Instantiate(const Prefab* prefab, Vector3 position, Quaternion rotation, Transform* parent) {
  return Build(prefab, parent, &position, &rotation);
}

GameObject* Instantiate(const Prefab* prefab, Transform* parent) { return Build(prefab, parent, nullptr, nullptr); }

}  // namespace eng
