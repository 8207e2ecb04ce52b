#pragma once
// A loaded scene: a name and the root objects it owns, in order.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GameObject;

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  void SetPath(std::string p) { path_ = std::move(p); }
  int buildIndex = -1;
  bool isLoaded = true;
  std::vector<GameObject*> GetRootGameObjects() const;
  int rootCount() const { return static_cast<int>(roots_.size()); }
  // Destroys every object now (OnDisable/OnDestroy run).
  void DestroyAll();

 private:
  friend class GameObject;
  friend class Transform;
  std::string name_;
  std::string path_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace eng
