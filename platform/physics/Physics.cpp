/*
 * Forwards static physics calls to the one PhysicsWorld, which holds the settings and does the
 * stepping and the searches. Settings travel from a JSON file through checks here into that world,
 * starting from its defaults so that a damaged part costs just that part. Queries turn the trigger
 * option into a plain bool, wrap sphere and capsule probes in temporary Bullet shapes, and pass a
 * result buffer with its capacity. The single-hit ray overloads funnel into one cast with room for
 * one hit, while the list-returning ones repeat a cast with larger buffers.
 */
#include "platform/physics/Physics.h"

#include "platform/data/Registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"
#include "platform/data/JsonSceneSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {
namespace {

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }

// UseGlobal is resolved at the moment of the query, so a change to queriesHitTriggers takes effect
// with the next one.
bool HitTriggers(QueryTriggerInteraction q) {
  if (q == QueryTriggerInteraction::Collide) return true;
  if (q == QueryTriggerInteraction::Ignore) return false;
  return PhysicsWorld::Get().queriesHitTriggers;
}

// A layer named in the settings: its number, or its name in the file's "layers" table.
int LayerFromJson(const nlohmann::json& j, const std::vector<std::string>& names) {
  // -1 marks a layer that can't be used: 7 gives 7, while 32 or -3 gives -1, and the caller
  // reports the pair.
  if (j.is_number_integer()) {
    int v = j.get<int>();
    return v >= 0 && v < 32 ? v : -1;
  }
  // Unnamed layers are skipped, and if two layers share a name the lower number wins. names must
  // hold 32 entries, since the loop indexes them without a size check.
  if (j.is_string())
    for (int i = 0; i < 32; ++i)
      if (!names[i].empty() && names[i] == j.get_ref<const std::string&>()) return i;
  return -1;
}

}  // namespace

// [SECTION] set-up and step

void Physics::Install() {
  static bool installed = false;
  if (installed) return;
  // Set before the hook is added, so a second call can't register another step and advance the
  // world twice per fixed tick.
  installed = true;
  Engine::AddHook(Stage::Physics, [] { PhysicsWorld::Get().Step(Time::fixedDeltaTime); });
  std::string path = AssetDatabase::Main().root() + "/config/physics.json";
  // With an error_code, exists reports failure by returning false instead of throwing. A project
  // without the file logs nothing and leaves the world's settings alone.
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) LoadSettings(path);
}

void Physics::Simulate(float seconds) { PhysicsWorld::Get().Step(seconds); }

void Physics::SyncTransforms() { PhysicsWorld::Get().SyncFromTransforms(); }

// [SECTION] settings

bool Physics::LoadSettings(const std::string& fullPath) {
  nlohmann::json doc;
  std::string err;
  // Returning here leaves the world's settings untouched, because the reset happens further on, in
  // LoadSettingsText.
  if (!data::ReadJsonFile(fullPath, doc, err)) {
    Log::Error(fullPath + ": " + err + "; physics keeps its default settings");
    return false;
  }
  std::vector<std::string> errors;
  // The parsed document goes back to text so that files and in-memory text pass through the same
  // checks.
  std::string text = doc.dump();
  bool ok = LoadSettingsText(text, &errors);
  for (auto& e : errors) Log::Error(fullPath + ": " + e);
  return ok;
}

// Applies what is valid even when it returns false: a bad gravity, for example, doesn't stop the
// layer pairs from being read. False means this call added at least one error.
bool Physics::LoadSettingsText(const std::string& jsonText, std::vector<std::string>* errors) {
  std::vector<std::string> local;
  std::vector<std::string>& errs = errors ? *errors : local;
  // The caller's list may already hold messages, so success is judged by growth from this size,
  // not by the list being empty.
  size_t before = errs.size();
  nlohmann::json doc;
  std::string err;
  if (!data::ParseJsonText(jsonText, doc, err)) {
    errs.push_back(err);
    return false;
  }
  if (!doc.is_object()) {
    errs.push_back("expected an object with gravity, layers, queriesHitTriggers, ignoreLayerCollisions");
    return false;
  }
  PhysicsWorld& w = PhysicsWorld::Get();
  // Comes after the document is known to be an object, so unusable text changes nothing, and
  // before any key is applied, so a key left out falls back to its default rather than keeping an
  // earlier load's value.
  w.ResetSettings();
  // Read before the collision pairs, which may refer to layers by these names.
  std::vector<std::string> names = data::ReadLayerNames(doc, &errs);
  if (auto it = doc.find("gravity"); it != doc.end()) {
    bool good = it->is_array() && it->size() == 3;
    // good guards the indexing and ends the loop at the first non-number: [0, "x", 0] stops after
    // index 1 and gravity stays at the default.
    for (size_t i = 0; good && i < 3; ++i) good = (*it)[i].is_number();
    if (good)
      w.SetGravity(btVector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()));
    else
      errs.push_back("\"gravity\" must be [x, y, z]; keeping (0, -9.81, 0)");
  }
  for (const char* key : {"queriesHitTriggers", "queriesHitBackfaces"}) {
    auto it = doc.find(key);
    if (it == doc.end()) continue;
    if (!it->is_boolean()) {
      errs.push_back(std::string("\"") + key + "\" must be true or false");
      continue;
    }
    (std::string(key) == "queriesHitTriggers" ? w.queriesHitTriggers : w.queriesHitBackfaces) = it->get<bool>();
  }
  if (auto it = doc.find("ignoreLayerCollisions"); it != doc.end()) {
    if (!it->is_array()) {
      errs.push_back("\"ignoreLayerCollisions\" must be a list of [layer, layer] pairs");
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        const auto& p = (*it)[i];
        // An entry that isn't a two-element list yields -1 for both layers, so it shares the error
        // path with unknown names and numbers out of range. ["HeldObject", 40] is reported and the
        // loop goes on to the next pair.
        int a = p.is_array() && p.size() == 2 ? LayerFromJson(p[0], names) : -1;
        int b = p.is_array() && p.size() == 2 ? LayerFromJson(p[1], names) : -1;
        if (a < 0 || b < 0) {
          errs.push_back("\"ignoreLayerCollisions\"[" + std::to_string(i) + "]: expected [layer, layer] by name or 0..31, got " + p.dump());
          continue;
        }
        // The last argument says whether the layers collide, so an ignored pair passes false;
        // IgnoreLayerCollision inverts its flag for the same reason.
        w.SetLayerCollision(a, b, false);
      }
    }
  }
  return errs.size() == before;
}

void Physics::ResetSettings() { PhysicsWorld::Get().ResetSettings(); }

Vector3 Physics::gravity() {
  btVector3 g = PhysicsWorld::Get().gravity();
  return {g.x(), g.y(), g.z()};
}
void Physics::SetGravity(Vector3 g) { PhysicsWorld::Get().SetGravity(ToBt(g)); }
bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { PhysicsWorld::Get().queriesHitTriggers = on; }
bool Physics::queriesHitBackfaces() { return PhysicsWorld::Get().queriesHitBackfaces; }
// PhysicsWorld::Raycast reads this and has Bullet filter out triangle back faces while it is off;
// sweeps don't consult it.
void Physics::SetQueriesHitBackfaces(bool on) { PhysicsWorld::Get().queriesHitBackfaces = on; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("Physics.IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " +
               std::to_string(b));
    return;
  }
  PhysicsWorld::Get().SetLayerCollision(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  // A set bit means the layers collide, hence the negation. With a mask of binary 1011 and b = 2,
  // the shift leaves 10, the low bit is 0, and the pair counts as ignored.
  return !((PhysicsWorld::Get().LayerMaskOf(a) >> b) & 1u);
}

int Physics::GetLayerCollisionMask(int layer) {
  if (layer < 0 || layer > 31) return 0;
  // As a signed int, a mask with all 32 bits set reads -1, the same as kAllLayers.
  return static_cast<int>(PhysicsWorld::Get().LayerMaskOf(layer));
}

// [SECTION] rays

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  // A capacity of 1 makes the world keep just the nearest hit. On a miss, hit is left as the
  // caller passed it. The direction needn't be unit length, since the world normalizes it, and a
  // zero direction finds nothing.
  return PhysicsWorld::Get().Raycast(ToBt(ray.origin), ToBt(ray.direction), maxDistance, layerMask, HitTriggers(q),
                                     &hit, 1) > 0;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(ray, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, q);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask, QueryTriggerInteraction q) {
  Vector3 d = end - start;
  float len = d.Magnitude();
  // A segment of no length has no direction to cast along, so it reports no hit even inside a
  // collider.
  if (len <= 0) return false;
  // d keeps its full length because the world normalizes it; len alone limits the reach. From (0,
  // 0, 0) to (0, 0, 5) the cast stops at 5.
  return Raycast(Ray(start, d), hit, len, layerMask, q);
}

int Physics::RaycastNonAlloc(const Ray& ray, RaycastHit* results, int capacity, float maxDistance, int layerMask,
                             QueryTriggerInteraction q) {
  return PhysicsWorld::Get().Raycast(ToBt(ray.origin), ToBt(ray.direction), maxDistance, layerMask, HitTriggers(q),
                                     results, capacity);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance, int layerMask,
                             QueryTriggerInteraction q) {
  // An empty vector gives a capacity of 0 and so no hits. Entries past the returned count keep
  // their old contents.
  return RaycastNonAlloc(ray, results.data(), static_cast<int>(results.size()), maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
  // Grows the buffer until the cast no longer fills it.
  std::vector<RaycastHit> hits(16);
  for (;;) {
    int n = RaycastNonAlloc(ray, hits, maxDistance, layerMask, q);
    // A full buffer can't be told from a cut-off one, so even exactly 16 hits cause another cast.
    // With 20 hits, the first cast returns 16, the second has room for 64 and returns 20, and the
    // list is trimmed to that.
    if (n < static_cast<int>(hits.size())) {
      hits.resize(static_cast<size_t>(n));
      return hits;
    }
    hits.resize(hits.size() * 4);
  }
}

// [SECTION] sweeps and overlaps

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction q) {
  // Written as a negated test so that NaN, like zero or a negative radius, falls back to a plain
  // ray.
  if (!(radius > 0)) return Raycast(ray, hit, maxDistance, layerMask, q);
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(ray.origin));
  return PhysicsWorld::Get().Sweep(sphere, from, ToBt(ray.direction), maxDistance, layerMask, HitTriggers(q), &hit) > 0;
}

bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance, int layerMask, QueryTriggerInteraction q) {
  Vector3 axis = point2 - point1;
  float len = axis.Magnitude();
  // Centres this close make a sphere in effect, and leaving here keeps the divisions by len below
  // away from zero.
  if (len < 1e-6f) return SphereCast(Ray(point1, direction), radius, hit, maxDistance, layerMask, q);
  // A capsule without thickness still has length, so it can't become a ray as in SphereCast; a
  // tiny radius stands in.
  if (!(radius > 0)) radius = 1e-4f;
  // Bullet's capsule height is the distance between the sphere centres, without the caps: centres
  // 2 apart with radius 0.5 make a shape 3 long. In the rotation below, the up vector switches to
  // X when the axis is within about 8 degrees of vertical, where Y would be nearly parallel to it.
  btCapsuleShape capsule(radius, len);
  // The capsule shape lies along Y: turn Y onto the axis between the two centres.
  Quaternion rot = Quaternion::LookRotation(axis / len, std::fabs(axis.y / len) > 0.99f ? Vector3{1, 0, 0} : Vector3{0, 1, 0}) *
                   Quaternion::Euler(90, 0, 0);
  // Bullet centres the capsule on its own origin, so the sweep starts from the midpoint, not from
  // point1.
  Vector3 mid = (point1 + point2) * 0.5f;
  btTransform from(btQuaternion(rot.x, rot.y, rot.z, rot.w), ToBt(mid));
  return PhysicsWorld::Get().Sweep(capsule, from, ToBt(direction), maxDistance, layerMask, HitTriggers(q), &hit) > 0;
}

bool Physics::CheckSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction q) {
  Collider* one = nullptr;
  // Room for one collider is enough for a yes or no answer.
  return OverlapSphereNonAlloc(position, radius, &one, 1, layerMask, q) > 0;
}

int Physics::OverlapSphereNonAlloc(Vector3 position, float radius, Collider** results, int capacity, int layerMask,
                                   QueryTriggerInteraction q) {
  // A zero or negative radius becomes a tiny sphere, which makes the call act much like a point
  // test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btTransform at(btQuaternion::getIdentity(), ToBt(position));
  return PhysicsWorld::Get().Overlap(sphere, at, layerMask, HitTriggers(q), results, capacity);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  std::vector<Collider*> out(64);
  for (;;) {
    int n = OverlapSphereNonAlloc(position, radius, out.data(), static_cast<int>(out.size()), layerMask, q);
    // Grows as RaycastAll does, from 64 to 256 and on, until a result leaves room to spare and so
    // is known to be complete.
    if (n < static_cast<int>(out.size())) {
      out.resize(static_cast<size_t>(n));
      return out;
    }
    out.resize(out.size() * 4);
  }
}

}  // namespace eng
