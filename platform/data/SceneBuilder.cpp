/*
 * Builds objects from JSON scenes and templates in two passes, so a reference may name an object
 * written later in the file. AddScene and AddTemplate run the first: CreateObject and its helpers
 * make objects and components, apply plain keys such as position at once, and queue field lists in
 * pending_. Finish runs the second, reading each queued list through a Context that resolves
 * references in the Scope of the file that wrote it. Call the Add methods, then Finish, then
 * Resume, which ends the lifecycle suspension. Error collects problems instead of throwing, so one
 * load can report many.
 */
#include "platform/data/SceneBuilder.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/LayerMask.h"
#include "platform/data/Prefab.h"
#include "platform/data/Registry.h"

namespace eng::data {

namespace {

// A template that (indirectly) contains itself would never end.
constexpr int kMaxTemplateDepth = 16;

// One list for the whole process: RecordLoadErrors replaces it, and LastLoadErrors hands out a
// reference to it, so a held reference shows the newest record.
std::vector<std::string>& LastErrors() {
  static std::vector<std::string> v;
  return v;
}

// Keys starting with "//" let authors write notes in JSON; the key loops skip them instead of
// reporting them as unknown.
bool IsComment(std::string_view k) { return k.size() >= 2 && k[0] == '/' && k[1] == '/'; }

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string Join(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// "did you mean" for a misspelt field: the registered name closest by edit distance.
std::string Closest(std::string_view s, const std::vector<std::string>& names) {
  std::string best;
  // The test below is strict, so only distances 0 to 2 qualify and the first name wins a tie.
  // "postion" is one insertion away from "position" and gets the hint.
  size_t bestD = 3;  // only near misses are worth a hint
  for (auto& n : names) {
    // Edit distance with a single row: after step i, row[j] is the cost of turning the first i
    // letters of s into the first j letters of n.
    std::vector<size_t> row(n.size() + 1);
    for (size_t j = 0; j <= n.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= s.size(); ++i) {
      // prev carries the diagonal value, which the row overwrites as it advances; without it the
      // substitution cost would be taken from the wrong step.
      size_t prev = row[0];
      row[0] = i;
      for (size_t j = 1; j <= n.size(); ++j) {
        size_t cur = row[j];
        size_t sub = prev + (std::tolower(s[i - 1]) == std::tolower(n[j - 1]) ? 0 : 1);
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, sub});
        prev = cur;
      }
    }
    if (row[n.size()] < bestD) {
      bestD = row[n.size()];
      best = n;
    }
  }
  return best.empty() ? "" : " (did you mean " + Quote(best) + "?)";
}

// Used only as candidates for the spelling hint in ApplyObjectKey. Listing a key here does not
// make it work; it also needs a branch that handles it.
const char* kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                             "transform", "rect", "mesh", "components", "children", "template",
                             "override"};

}  // namespace

const std::vector<std::string>& LastLoadErrors() { return LastErrors(); }
void RecordLoadErrors(std::vector<std::string> errors) { LastErrors() = std::move(errors); }

// [SECTION] scopes and reference resolution

// One document's view of the objects it made: a scene file, or one copy of a template.
struct SceneBuilder::Scope {
  // Display name put in front of each error reported for this scope.
  std::string file;
  std::vector<std::pair<std::string, GameObject*>> roots;  // names as written in the file
  std::unordered_map<std::string, GameObject*> rootIndex;  // first root of each name
  Scope* outer = nullptr;  // the file that copied this template ("~/" paths), none at the top

  // Indexes the root under the name it has at this moment. With duplicate names the first one
  // stays the target of references, since try_emplace leaves an existing entry alone.
  void AddRoot(GameObject* go) {
    roots.emplace_back(go->name, go);
    rootIndex.try_emplace(go->name, go);
  }

  // A reference is a hashed lookup, not a scan of the siblings (a scene of n objects with n
  // references would load in O(n^2)).
  GameObject* Child(GameObject* parent, std::string_view name) { return parent->FindChild(name); }
};

// One list of fields waiting for Finish. The node is a view, so the JSON behind it must stay alive
// until then.
struct SceneBuilder::Pending {
  enum Kind { Fields, TransformFields, Override } kind = Fields;
  Component* comp = nullptr;
  const TypeInfo* type = nullptr;
  JsonView node;
  // The object that "." and "../" paths start from.
  GameObject* go = nullptr;
  Scope* scope = nullptr;
  const std::string* path = nullptr;  // kept by the builder
};

// Resolves references as seen from one object in one document. The first characters of a path
// choose the starting point: "/" the live scenes, "~/" the copying file, "./" and "../" the object
// itself, and anything else a root of this document.
class SceneBuilder::Context : public ReadContext {
 public:
  Context(SceneBuilder& b, Scope& scope, GameObject* self) : b_(b), scope_(scope), self_(self) {}

  GameObject* ResolveObject(const std::string& path) override {
    if (path.empty()) return nullptr;
    if (path == ".") return self_;
    if (path[0] == '/') {
      // Objects outside this build (the persistent tree): looked up live, unchecked in a dry run.
      if (b_.checkOnly_) return nullptr;
      if (GameObject* g = GameObject::Find(path)) return g;
      throw DataError("no active object at " + Quote(path));
    }
    if (path.rfind("~/", 0) == 0) {
      // A template naming an object of the file that copies it (the level around a shared rig).
      if (!scope_.outer) {
        if (b_.checkOnly_) return nullptr;  // the template alone: checked where a file copies it
        throw DataError(Quote(path) + " names an object of the file that copies this template, but nothing copies it");
      }
      // The outer context keeps the same self_, so only the set of root names changes. The prefix
      // can repeat: "~/~/Lamp" goes out two files and looks for the root "Lamp" there.
      Context outer(b_, *scope_.outer, self_);
      try {
        return outer.ResolveObject(path.substr(2));
      } catch (const DataError& e) {
        // The error is reported under the template's file, so the file that was really searched is
        // added to the message.
        throw DataError(e.message() + " in " + scope_.outer->file);
      }
    }
    if (path == ".." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) {
      GameObject* g = self_;
      std::string_view rest = path;
      // Strips one leading step per turn. From a given object, "../../Lamp" climbs twice, leaves
      // "Lamp" and passes it to Below; ".." or "../" alone leaves nothing and returns the parent.
      while (true) {
        if (rest.rfind("./", 0) == 0) {
          rest.remove_prefix(2);
        } else if (rest.rfind("../", 0) == 0) {
          rest.remove_prefix(3);
          g = g ? g->parentObject() : nullptr;
          if (!g) throw DataError(Quote(path) + " climbs above the root");
        } else if (rest == "..") {
          rest = {};
          g = g ? g->parentObject() : nullptr;
          if (!g) throw DataError(Quote(path) + " climbs above the root");
        } else {
          break;
        }
      }
      if (rest.empty()) return g;
      return Below(g, rest, path);
    }
    // Without a slash, find gives npos and first is the whole path. "Table/Leg" looks up the root
    // "Table" and then walks "Leg" below it.
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    auto root = scope_.rootIndex.find(first);
    if (root != scope_.rootIndex.end()) {
      GameObject* g = root->second;
      return slash == std::string::npos ? g : Below(g, std::string_view(path).substr(slash + 1), path);
    }
    throw DataError("no object " + Quote(path) + " (no root object " + Quote(first) + " in this file)");
  }

  // There is no dry-run shortcut here: assets are loaded in a check as well, so a missing one is
  // reported then too.
  std::shared_ptr<Asset> ResolveAsset(const std::string& name, const std::type_info& want) override {
    std::string err;
    auto a = b_.db_.Load(name, want, &err);
    if (!a) throw DataError(err);
    return a;
  }

  Prefab* ResolveTemplate(const std::string& name) override {
    std::string err;
    Prefab* p = b_.db_.LoadTemplate(name, &err);
    if (!p) throw DataError(err);
    return p;
  }

 private:
  // Walks down one name at a time. walked records how far it got, so if "Table/Leg/Foot" fails at
  // the last step the message says "Table/Leg" has no child "Foot". A trailing slash leaves rest
  // empty and simply ends the walk.
  GameObject* Below(GameObject* g, std::string_view rest, const std::string& whole) {
    GameObject* cur = g;
    std::string walked = g->name;
    while (!rest.empty()) {
      size_t slash = rest.find('/');
      std::string_view part = rest.substr(0, slash);
      GameObject* next = scope_.Child(cur, part);
      if (!next)
        throw DataError("no object " + Quote(whole) + " (" + Quote(walked) + " has no child " +
                        Quote(std::string(part)) + ")");
      walked += "/" + std::string(part);
      cur = next;
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return cur;
  }

  SceneBuilder& b_;
  Scope& scope_;
  GameObject* self_;
};

// [SECTION] building

SceneBuilder::SceneBuilder(AssetDatabase& db, bool checkOnly) : db_(db), checkOnly_(checkOnly) {
  // Each suspension is ended once: by Resume, or by the destructor if Resume did not get that far.
  // resumed_ keeps the two from both doing it.
  GameObject::SuspendLifecycle();
}

SceneBuilder::~SceneBuilder() {
  if (!resumed_) GameObject::ResumeLifecycle(nullptr);  // ends the suspension, runs nothing
}

// Entries whose object no longer exists are left out, so the result can be shorter than the number
// of roots built.
std::vector<GameObject*> SceneBuilder::roots() const {
  std::vector<GameObject*> out;
  for (auto& r : roots_)
    if (r) out.push_back(r.Get());
  return out;
}

// Identical lines are kept once. Paths inside a template start at the template's own root, so a
// mistake in a template copied ten times gives one line, not ten.
void SceneBuilder::Error(const Scope& scope, const std::string& path, const std::string& message) {
  std::string line = scope.file + ": " + (path.empty() ? "" : path + ": ") + message;
  if (seen_.insert(line).second) errors_.push_back(std::move(line));
}

// Pending entries store this pointer until Finish, so paths_ must not move its strings when it
// grows.
const std::string* SceneBuilder::KeepPath(const std::string& path) { return &paths_.emplace_back(path); }

void SceneBuilder::AddScene(const JsonView& doc, const std::string& file, Scene& into) {
  // This reference is held while nested templates add more scopes, and pending entries point to it
  // as well, so scopes_ must keep its elements in place.
  Scope& scope = scopes_.emplace_back();
  scope.file = file;
  if (!doc.is_object()) {
    Error(scope, "", "a scene must be an object {\"objects\": [...]}, not " + JsonTypeName(doc));
    return;
  }
  std::optional<JsonView> objects;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() == "objects") objects = it.value();
    else if (!IsComment(it.key())) Error(scope, "", "unknown key " + Quote(it.key()) + " (a scene has \"objects\")");
  }
  if (!objects) {
    Error(scope, "", "a scene needs \"objects\": [...]");
    return;
  }
  if (!objects->is_array()) {
    Error(scope, "", "\"objects\" must be a list, not " + JsonTypeName(*objects));
    return;
  }
  for (auto& node : *objects) {
    // A failed object has already been reported and comes back null; it is left out and its
    // siblings are still built.
    if (GameObject* go = CreateObject(node, nullptr, &into, scope, "", 0)) {
      scope.AddRoot(go);
      roots_.emplace_back(go);
    }
  }
}

// Builds a template that no file copies, so the scope has no outer. Returns null if the root could
// not be made; the reason is then among the errors.
GameObject* SceneBuilder::AddTemplate(const Prefab& prefab, Scene* scene, Transform* parent) {
  Scope& scope = scopes_.emplace_back();
  scope.file = AssetDatabase::DisplayPath(prefab.path);
  // Marks the template as being expanded, so a copy of itself inside is caught at the first level.
  // Depth starts at 1 because this already counts as one template.
  expanding_.push_back(prefab.path);
  GameObject* go = CreateObject(prefab.description(), parent, scene, scope, "", 1);
  expanding_.pop_back();
  if (go) {
    scope.AddRoot(go);
    roots_.emplace_back(go);
  }
  return go;
}

// Makes one object and, through AddChildren, the tree below it. Returns null when nothing was
// built, with the reason already reported.
GameObject* SceneBuilder::CreateObject(const JsonView& node, Transform* parent, Scene* scene, Scope& scope,
                                       const std::string& parentPath, int depth) {
  if (!node.is_object()) {
    Error(scope, parentPath, "expected an object description, got " + JsonTypeName(node));
    return nullptr;
  }
  std::string name = "GameObject";
  if (auto it = node.find("name"); it != node.end()) {
    if (it->is_string()) name = it->get<std::string>();
    else Error(scope, Join(parentPath, "?"), "\"name\" must be a string, not " + JsonTypeName(*it));
  }
  // Handed over before the count below, because the template's root goes through this method again
  // and is counted there.
  if (node.contains("template")) return CreateTemplateInstance(node, parent, scene, scope, parentPath, depth);
  std::string path = Join(parentPath, name);
  // objects_ belongs to the builder, so the limit covers everything it builds, across files and
  // templates. The message is given once, though each further object is refused.
  if (objects_ >= objectLimit_) {
    if (!overLimitReported_)
      Error(scope, path, "the scene expands to more than " + std::to_string(objectLimit_) +
                             " objects (templates that copy each other?): the rest is not built");
    overLimitReported_ = true;
    return nullptr;
  }
  ++objects_;

  // The transform kind comes first: it is created with the object.
  std::unique_ptr<Transform> tf;
  // Stays null for a plain Transform, which is how the "rect" branch below knows there is no
  // registered type to fill.
  const TypeInfo* tfType = nullptr;
  std::string tfName;
  if (auto it = node.find("transform"); it != node.end()) {
    if (it->is_string()) tfName = it->get<std::string>();
    else Error(scope, path, "\"transform\" must be a type name, not " + JsonTypeName(*it));
  } else if (node.contains("rect")) {
    tfName = "RectTransform";
  }
  if (!tfName.empty() && tfName != "Transform") {
    tfType = Registry::Find(tfName);
    if (!tfType || tfType->kind != TypeKind::Transform || !tfType->createComponent) {
      Error(scope, path, "unknown transform type " + Quote(tfName) + "; using Transform");
      tfType = nullptr;
    } else {
      // The cast relies on the kind test above; any other component type must not reach it.
      tf.reset(static_cast<Transform*>(tfType->createComponent().release()));
    }
  }
  if (!tf) tf = std::make_unique<Transform>();
  GameObject* go = GameObject::CreateWithTransform(name, std::move(tf), scene);
  if (parent) go->transform()->SetParent(parent, false);

  // Held back until the loop ends, so the order of keys in the file does not matter: "mesh" has to
  // see the component list, and children come after this object's own entries in pending_.
  std::optional<JsonView> components, children, mesh;
  const std::string* kept = nullptr;  // the path, kept once for every pending list of this object
  auto keep = [&] { return kept ? kept : (kept = KeepPath(path)); };
  for (auto it = node.begin(); it != node.end(); ++it) {
    std::string_view k = it.key();
    if (k == "name" || k == "transform" || IsComment(k)) continue;
    if (k == "components") components = it.value();
    else if (k == "children") children = it.value();
    else if (k == "mesh") mesh = it.value();
    else if (k == "override") Error(scope, path, "\"override\" applies only to a \"template\" copy");
    else if (k == "rect") {
      if (!tfType) continue;  // already reported
      if (!it->is_object()) {
        Error(scope, path, "\"rect\" must be an object of " + tfType->name + " fields");
        continue;
      }
      pending_.push_back({Pending::TransformFields, go->transform(), tfType, it.value(), go, &scope, keep()});
    } else {
      ApplyObjectKey(go, k, it.value(), scope, path);
    }
  }
  if (components) AddComponents(go, *components, scope, keep());
  if (mesh) AddMeshShorthand(go, *mesh, components ? &*components : nullptr, scope, keep());
  if (children) AddChildren(go, *children, scene, scope, path, depth);
  return go;
}

// Applies values that refer to no other object, so they need not wait for Finish. For a template
// copy it runs after the template's tree is built, so the copy's position or tag replaces the
// template's.
void SceneBuilder::ApplyObjectKey(GameObject* go, std::string_view k, const JsonView& v, Scope& scope,
                                  const std::string& path) {
  try {
    if (k == "tag") {
      ReadString(go->tag, v);
    } else if (k == "layer") {
      if (v.is_string()) {
        int l = LayerMask::NameToLayer(v.get<std::string>());
        if (l < 0) throw DataError("unknown layer " + v.dump());
        go->layer = l;
      } else {
        go->layer = static_cast<int>(ReadInteger(v, 0, 31));
      }
    } else if (k == "active") {
      bool on = true;
      ReadBool(on, v);
      go->SetActiveSilently(on);
    } else if (k == "position") {
      Vector3 p;
      ReadVector3(p, v);
      go->transform()->SetLocalPosition(p);
    } else if (k == "rotation") {
      Quaternion q;
      ReadQuaternion(q, v);
      go->transform()->SetLocalRotation(q);
    } else if (k == "scale") {
      // A single number scales evenly: 2 becomes (2, 2, 2).
      Vector3 s{1, 1, 1};
      if (v.is_number()) {
        float f = static_cast<float>(ReadNumber(v));
        s = {f, f, f};
      } else {
        ReadVector3(s, v);
      }
      go->transform()->SetLocalScale(s);
    } else {
      std::vector<std::string> keys(std::begin(kObjectKeys), std::end(kObjectKeys));
      throw DataError("unknown key " + Quote(k) + Closest(k, keys));
    }
  } catch (const DataError& e) {
    // An unknown-key message already names the key; other messages get the key and the place
    // inside its value put in front.
    if (e.message().rfind("unknown key", 0) == 0) Error(scope, path, e.message());
    else Error(scope, path, Quote(k) + e.where() + ": " + e.message());
  }
}

// Creates the components now and queues their fields, so that references between components can be
// resolved once they exist. A bad entry is reported and skipped, and the rest of the list goes on.
void SceneBuilder::AddComponents(GameObject* go, const JsonView& list, Scope& scope, const std::string* kept) {
  const std::string& path = *kept;
  if (!list.is_array()) {
    Error(scope, path, "\"components\" must be a list, not " + JsonTypeName(list));
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const JsonView c = list[i];
    // Counted from 1 for the reader: list[0] is "component 1".
    std::string at = "component " + std::to_string(i + 1);
    if (!c.is_object()) {
      Error(scope, path, at + ": expected an object {\"type\": ...}, got " + JsonTypeName(c));
      continue;
    }
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) {
      Error(scope, path, at + ": needs \"type\"");
      continue;
    }
    std::string type = t->get<std::string>();
    const TypeInfo* info = Registry::Find(type);
    if (!info) {
      std::vector<std::string> names;
      for (auto* ti : Registry::All())
        if (ti->kind == TypeKind::Component) names.push_back(ti->name);
      Error(scope, path, "component " + Quote(type) + ": unknown type" + Closest(type, names));
      continue;
    }
    if (info->kind == TypeKind::Transform) {
      Error(scope, path, "component " + type + ": a transform is given by \"transform\"/\"rect\", not as a component");
      continue;
    }
    if (info->kind != TypeKind::Component) {
      Error(scope, path, "component " + type + ": " + type + " is not a component type");
      continue;
    }
    if (!info->createComponent) {
      Error(scope, path, "component " + type + ": " + type + " is abstract");
      continue;
    }
    Component* comp = go->AddComponentRaw(info->createComponent());
    // Read here and not with the fields, so ReadFields has to skip "enabled" for this kind of
    // entry.
    if (auto e = c.find("enabled"); e != c.end()) {
      bool on = true;
      try {
        ReadBool(on, *e);
        comp->SetEnabled(on);
      } catch (const DataError& err) {
        Error(scope, path, "component " + type + ": field \"enabled\": " + err.message());
      }
    }
    pending_.push_back({Pending::Fields, comp, info, c, go, &scope, kept});
  }
}

void SceneBuilder::AddMeshShorthand(GameObject* go, const JsonView& v, const JsonView* components, Scope& scope,
                                    const std::string* kept) {
  const std::string& path = *kept;
  // "mesh": "Cube" stands for a MeshFilter with that mesh and, unless listed, a MeshRenderer.
  const TypeInfo* mf = Registry::Find("MeshFilter");
  if (!mf || !mf->createComponent) {
    Error(scope, path, "\"mesh\": no MeshFilter type is registered");
    return;
  }
  Component* filter = go->AddComponentRaw(mf->createComponent());
  // The value is wrapped as {"mesh": value} so that it can be read like an ordinary field list.
  // The builder owns the wrapper, because the queued view is not read until Finish. The two
  // branches match the two forms a view can have.
  JsonView fields;
  if (v.node()) {
    fields = syntheticNodes_.MakeObject("mesh", *v.node());
  } else {
    synthetic_.push_back(Json{{"mesh", *v.json()}});
    fields = synthetic_.back();
  }
  pending_.push_back({Pending::Fields, filter, mf, fields, go, &scope, kept});
  bool listed = false;
  if (components && components->is_array())
    for (auto& c : *components)
      if (c.is_object())
        if (auto t = c.find("type"); t != c.end() && t->is_string() && t->str() == "MeshRenderer") listed = true;
  const TypeInfo* mr = Registry::Find("MeshRenderer");
  // The added renderer gets no pending entry and keeps the values it was created with.
  if (!listed && mr && mr->createComponent) go->AddComponentRaw(mr->createComponent());
}

// depth is passed on unchanged because it counts nested templates, not levels of children.
void SceneBuilder::AddChildren(GameObject* go, const JsonView& list, Scene* scene, Scope& scope,
                               const std::string& path, int depth) {
  if (!list.is_array()) {
    Error(scope, path, "\"children\" must be a list, not " + JsonTypeName(list));
    return;
  }
  for (auto& ch : list) CreateObject(ch, go->transform(), scene, scope, path, depth);
}

GameObject* SceneBuilder::CreateTemplateInstance(const JsonView& node, Transform* parent, Scene* scene, Scope& scope,
                                                 const std::string& parentPath, int depth) {
  const JsonView t = *node.find("template");
  auto nameAt = node.find("name");
  // An empty label means the copy gives no name, and the object then keeps the one written in the
  // template.
  std::string label = nameAt != node.end() && nameAt->is_string() ? nameAt->get<std::string>() : "";
  if (!t.is_string()) {
    Error(scope, Join(parentPath, label.empty() ? "?" : label), "\"template\" must be a template name");
    return nullptr;
  }
  std::string tname = t.get<std::string>();
  std::string path = Join(parentPath, label.empty() ? tname : label);
  // A scene starts at depth 0, so sixteen nested copies are expanded and a seventeenth is refused.
  // This bounds long chains of different templates, which the check for self-copies further down
  // does not catch.
  if (depth >= kMaxTemplateDepth) {
    Error(scope, path, "template " + Quote(tname) + ": templates nest too deep (does one contain itself?)");
    return nullptr;
  }
  std::string err;
  Prefab* prefab = db_.LoadTemplate(tname, &err);
  if (!prefab) {
    Error(scope, path, "template " + Quote(tname) + ": " + err);
    return nullptr;
  }
  // A template holding a copy of itself never ends; with two such copies the depth limit alone
  // would still let the copies double at every level.
  if (std::find(expanding_.begin(), expanding_.end(), prefab->path) != expanding_.end()) {
    Error(scope, path, "template " + Quote(tname) + ": templates nest too deep (" + Quote(tname) +
                           " contains a copy of itself)");
    return nullptr;
  }
  scopes_.emplace_back();
  Scope& inner = scopes_.back();
  inner.file = AssetDatabase::DisplayPath(prefab->path);
  // Lets "~/" paths in the template reach the file that makes this copy.
  inner.outer = &scope;
  // Only the template's own tree: what the copy adds below it is the outer file's and may copy
  // the same template again.
  expanding_.push_back(prefab->path);
  GameObject* go = CreateObject(prefab->description(), parent, scene, inner, "", depth + 1);
  expanding_.pop_back();
  if (!go) return nullptr;
  // Must come before the renaming: the template's own references use the name written in it. If
  // its root "Rig" is copied as "Left", "Rig/Hand" still resolves inside the template.
  inner.AddRoot(go);
  if (!label.empty()) go->name = label;
  // Up to here the path may have held the template's name in place of a label; later errors use
  // the object's real name.
  path = Join(parentPath, go->name);

  // What the copy adds or changes is written in the outer file: its references resolve there.
  const std::string* kept = KeepPath(path);
  for (auto it = node.begin(); it != node.end(); ++it) {
    std::string_view k = it.key();
    if (k == "name" || k == "template" || IsComment(k)) continue;
    if (k == "components") {
      AddComponents(go, it.value(), scope, kept);
    } else if (k == "children") {
      // Uses the outer scope and the unchanged depth, since these children are written in the
      // copying file and not inside the template.
      AddChildren(go, it.value(), scene, scope, path, depth);
    } else if (k == "rect") {
      // The transform type was chosen inside the template, so it is asked of the built object and
      // not read from this node.
      const TypeInfo* tt = Registry::TypeOf(go->transform());
      if (!it->is_object() || !tt || tt->kind != TypeKind::Transform || tt->name == "Transform")
        Error(scope, path, "\"rect\" overrides need a template whose root has a RectTransform-like transform");
      else
        pending_.push_back({Pending::TransformFields, go->transform(), tt, it.value(), go, &scope, kept});
    } else if (k == "override") {
      if (!it->is_object()) {
        Error(scope, path, "\"override\" must be an object {\"Type\" or \"Child/Path:Type\": {fields}}");
        continue;
      }
      for (auto o = it->begin(); o != it->end(); ++o) {
        if (IsComment(o.key())) continue;
        std::string sub, type;
        SplitComponentPath(std::string(o.key()), sub, type);
        // "Arm/Hand:Light" gives the path "Arm/Hand" and the type "Light". "Button" has no colon
        // and lands in sub, so the swap makes it the type and leaves the path empty.
        if (type.empty()) std::swap(sub, type);  // "Button" alone names a component of the root
        std::string opath = sub.empty() ? path : path + "/" + sub;
        GameObject* target = go;
        if (!sub.empty()) {
          Transform* tr = go->transform()->Find(sub);
          if (!tr) {
            Error(scope, path, "override " + Quote(o.key()) + ": the template has no object " + Quote(sub));
            continue;
          }
          target = tr->gameObject();
        }
        Component* comp = FindComponentByType(target, type);
        if (!comp) {
          Error(scope, opath, "override " + Quote(o.key()) + ": no component " + type + " there");
          continue;
        }
        if (!o->is_object()) {
          Error(scope, opath, "override " + Quote(o.key()) + ": expected an object of fields");
          continue;
        }
        // Fields are filled through the type registered for the component itself, not through the
        // name written in the key.
        const TypeInfo* ti = Registry::TypeOf(comp);
        if (!ti) {
          Error(scope, opath, "override " + Quote(o.key()) + ": " + type + " is not registered");
          continue;
        }
        // An override may target an object deeper in the copy, so it keeps a path of its own
        // instead of sharing the root's.
        pending_.push_back({Pending::Override, comp, ti, o.value(), target, &scope, KeepPath(opath)});
      }
    } else {
      ApplyObjectKey(go, k, it.value(), scope, path);
    }
  }
  return go;
}

// [SECTION] pass 2: fields

void SceneBuilder::ReadFields(const Pending& p, const std::set<std::string, std::less<>>* replaced) {
  // References are looked up in the scope that wrote the list. For an override that is the copying
  // file, although the object came from the template.
  Context ctx(*this, *p.scope, p.go);
  void* base = p.type->fromComponent ? p.type->fromComponent(p.comp) : nullptr;
  auto who = [&] { return p.kind == Pending::TransformFields ? "rect " + p.type->name : "component " + p.type->name; };
  const std::string& path = *p.path;
  if (!base) {
    Error(*p.scope, path, who() + ": cannot be filled");
    return;
  }
  // Ordinary components had "enabled" applied when they were created. An override applies it here,
  // later, and so has the last word.
  if (p.kind == Pending::Override)
    if (auto e = p.node.find("enabled"); e != p.node.end()) {
      bool on = true;
      try {
        ReadBool(on, *e);
        p.comp->SetEnabled(on);
      } catch (const DataError& err) {
        Error(*p.scope, path, who() + ": field \"enabled\": " + err.message());
      }
    }
  bool plain = p.kind == Pending::Fields;
  bool over = p.kind == Pending::Override;
  FillFields(
      *p.type, base, p.node, ctx,
      [&](std::string_view k) {
        // Skips keys that are not fields or were handled already, and fields that a later override
        // will set.
        return (plain && (k == "type" || k == "enabled")) || (over && k == "enabled") ||
               (replaced && replaced->find(k) != replaced->end());
      },
      [&](const std::string& k, const DataError* e) {
        // A null error means that no field has this name; otherwise the field exists but its value
        // could not be read.
        if (!e) Error(*p.scope, path, who() + ": unknown field " + Quote(k) + Closest(k, p.type->FieldNames()));
        else Error(*p.scope, path, who() + ": field \"" + k + e->where() + "\": " + e->message());
      });
}

// Call it after the last Add call: only then do the objects that references may name exist.
void SceneBuilder::Finish() {
  // Pending grows in creation order: a template's own values come before the copy's overrides.
  // A field that a later override sets is not read from the earlier values at all: the copy
  // replaces it, so a template reference that this copy's file cannot resolve is no error.
  std::unordered_map<const Component*, std::vector<size_t>> overrides;
  for (size_t i = 0; i < pending_.size(); ++i)
    if (pending_[i].kind == Pending::Override) overrides[pending_[i].comp].push_back(i);
  std::set<std::string, std::less<>> replaced;
  for (size_t i = 0; i < pending_.size(); ++i) {
    replaced.clear();
    // Looks only at overrides queued after entry i. If entry 0 sets intensity and color and entry
    // 3 overrides intensity, entry 0 reads just color and entry 3 reads intensity. With two
    // overrides of one field, the later one wins.
    if (!overrides.empty() && pending_[i].kind != Pending::TransformFields)
      if (auto o = overrides.find(pending_[i].comp); o != overrides.end())
        for (size_t j : o->second)
          if (j > i)
            for (auto f = pending_[j].node.begin(); f != pending_[j].node.end(); ++f) replaced.emplace(f.key());
    ReadFields(pending_[i], replaced.empty() ? nullptr : &replaced);
  }
  // Emptied so that a further Finish does not read the same lists again.
  pending_.clear();
}

// Takes effect once. In a dry run it does nothing, and the destructor ends the suspension without
// running anything.
void SceneBuilder::Resume() {
  if (resumed_ || checkOnly_) return;
  resumed_ = true;
  // Collected afresh from the handles, so a root destroyed since it was built is not passed on.
  std::vector<GameObject*> roots;
  for (auto& r : roots_)
    if (GameObject* g = r.Get()) roots.push_back(g);
  GameObject::ResumeLifecycle(roots);
}

}  // namespace eng::data
