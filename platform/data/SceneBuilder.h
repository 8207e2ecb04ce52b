#pragma once
// Builds object trees from scene and template descriptions (format: docs/scene-data.md).
// The build runs with the object lifecycle suspended, in two passes: first every object and
// component is created, then every field is read and every reference resolved; only then do
// Awake and OnEnable run (Resume). Bad data never stops a build: the faulty component, field
// or object is left out (a field keeps its default) and an error naming file, object path,
// component and field is collected.
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/JsonView.h"

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace eng {

class AssetDatabase;
class Prefab;
class Scene;

namespace data {

struct TypeInfo;

class SceneBuilder {
 public:
  // checkOnly: a dry build for the asset check; absolute references ("/Persistent/Obj") are
  // not looked up and Resume is never called.
  explicit SceneBuilder(AssetDatabase& db, bool checkOnly = false);
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // Pass 1 for a scene document ({"objects": [...]}); `file` names it in messages. The
  // document must outlive the build.
  void AddScene(const JsonView& doc, const std::string& file, Scene& into);
  // Pass 1 for a copy of a template under `parent` (or at the root of `scene`); its root, or
  // nullptr when the template's root cannot be built.
  GameObject* AddTemplate(const Prefab& prefab, Scene* scene, Transform* parent);
  // Pass 2: fields and references of everything added so far.
  void Finish();
  // Runs Awake / OnEnable of the built trees, root by root in order.
  void Resume();

  const std::vector<std::string>& errors() const { return errors_; }
  std::vector<GameObject*> roots() const;

  // At most this many objects per build: templates that copy each other can multiply into
  // millions, which would run for minutes and exhaust memory. Past it, one error and nothing more
  // is built. The largest scene has a few thousand objects.
  static constexpr int kDefaultObjectLimit = 100000;
  void SetObjectLimit(int limit) { objectLimit_ = limit; }
  int objectsBuilt() const { return objects_; }

 private:
  struct Scope;
  struct Pending;
  class Context;

  GameObject* CreateObject(const JsonView& node, Transform* parent, Scene* scene, Scope& scope,
                           const std::string& parentPath, int depth);
  GameObject* CreateTemplateInstance(const JsonView& node, Transform* parent, Scene* scene,
                                     Scope& scope, const std::string& parentPath, int depth);
  void ApplyObjectKey(GameObject* go, std::string_view key, const JsonView& v, Scope& scope,
                      const std::string& path);
  void AddComponents(GameObject* go, const JsonView& list, Scope& scope, const std::string* path);
  void AddChildren(GameObject* go, const JsonView& list, Scene* scene, Scope& scope,
                   const std::string& path, int depth);
  void AddMeshShorthand(GameObject* go, const JsonView& v, const JsonView* components,
                        Scope& scope, const std::string* path);
  // A path kept for the build (pending fields name their object by it).
  const std::string* KeepPath(const std::string& path);
  void ReadFields(const Pending& p, const std::set<std::string, std::less<>>* replaced);
  void Error(const Scope& scope, const std::string& path, const std::string& message);

  AssetDatabase& db_;
  bool checkOnly_;
  bool resumed_ = false;
  std::deque<Scope> scopes_;
  std::vector<Pending> pending_;
  std::deque<nlohmann::json> synthetic_;  // data made up by shorthands, alive for the build
  JsonDocument syntheticNodes_;           // the same over documents of the node store
  std::deque<std::string> paths_;
  std::vector<Ref<GameObject>> roots_;
  std::vector<std::string> errors_;
  std::set<std::string> seen_;
  std::vector<std::string> expanding_;  // templates whose own tree is being built, outermost first
  int objectLimit_ = kDefaultObjectLimit;
  int objects_ = 0;
  bool overLimitReported_ = false;
};

// Errors of the most recent scene load or Instantiate through the JSON loader (each was logged).
const std::vector<std::string>& LastLoadErrors();
void RecordLoadErrors(std::vector<std::string> errors);

}  // namespace data
}  // namespace eng
