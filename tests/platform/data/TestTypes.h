/*
 * Gives the data loader members of many shapes to fill: values in Kinds, references in Refs, and
 * an event in Recorder with methods of differing parameters to call from it. Recorder reports what
 * happened to it through the shared Journal, while the other types are read back member by member.
 */
#pragma once
// Components, records and assets that the data tests register and load.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneEvent.h"
#include "platform/data/Asset.h"
#include "platform/data/LayerMask.h"
#include "platform/data/Prefab.h"
#include "platform/data/Registry.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace datatest {

// Angry is 3 and not 1, so a value's number and its position in the list differ and mixing them up
// shows.
enum class Mood { Calm, Angry = 3 };

// Kinds holds this both singly and in a vector, so enum, list and event members are also met
// inside nested records.
struct Entry {
  Mood mood = Mood::Calm;
  int count = 0;
  std::string label;
  std::vector<float> weights;
  eng::SceneEvent done;
};

class TestMail : public eng::Asset {
  VOSTREL_ASSET(TestMail)
  std::string title;
  eng::Sprite* picture = nullptr;
  // Points to the same asset type, so mails can form a chain.
  TestMail* next = nullptr;
};

// Calls and lifecycle moments of every Recorder, in order.
std::vector<std::string>& Journal();

// Not a Component itself. Refs::iface has this type, so filling it means finding a component by an
// interface it implements.
class IProbe {
 public:
  virtual ~IProbe() = default;
  virtual std::string Label() const = 0;
};

class KindsBase : public eng::Component {
  VOSTREL_COMPONENT(KindsBase)
  int baseValue = 0;
};

class Kinds : public KindsBase {
  VOSTREL_COMPONENT(Kinds)
  bool b = false;
  int i = 0;
  float f = 0;
  double d = 0;
  std::string s;
  Mood e = Mood::Calm;
  Mood eNum = Mood::Calm;
  uint8_t small = 0;
  eng::Vector2 v2;
  eng::Vector3 v3;
  eng::Quaternion q;
  eng::Quaternion qEuler;
  eng::Color c;
  eng::Color hex;
  std::vector<int> ints;
  std::vector<std::string> strs;
  Entry one;
  std::vector<Entry> entries;
  eng::LayerMask mask;
  eng::LayerMask maskNum;
  // Holds twice the number in the JSON; the custom reader in the registration does the doubling.
  int doubled = 0;
  std::string upper;
  void SetUpper(const std::string& v);
};

// With two bases, the IProbe part of a Recorder need not share the address of its Component part.
// Going from one to the other takes a proper cast, never a reinterpretation of the pointer.
class Recorder : public eng::Component, public IProbe {
  VOSTREL_COMPONENT(Recorder)
  std::string label;
  eng::GameObject* target = nullptr;
  eng::SceneEvent onFire;
  // What Awake saw: the target's name and, when it has Kinds, its "i" and "s".
  std::string sawAtAwake;

  std::string Label() const override { return label; }
  void Awake() override;
  void OnEnable() override;
  // Writes nothing to the journal itself; lines appear when the event's listeners do so.
  void Fire() { onFire.Invoke(); }
  void Hit();
  void Say(const std::string& s);
  void Num(int n);
  void Pair(int a, float b);
  void Obj(eng::GameObject* g);
  void Flag(bool on);
};

class Refs : public eng::Component {
  VOSTREL_COMPONENT(Refs)
  eng::GameObject* obj = nullptr;
  eng::Ref<eng::GameObject> objRef;
  eng::GameObject* self = nullptr;
  eng::GameObject* child = nullptr;
  eng::GameObject* sibling = nullptr;
  Kinds* kinds = nullptr;
  eng::Ref<Kinds> kindsRef;
  eng::Transform* tf = nullptr;
  eng::Ref<Recorder> rec;
  IProbe* iface = nullptr;
  std::vector<eng::GameObject*> list;
  eng::Prefab* tmpl = nullptr;
  eng::Texture* tex = nullptr;
  eng::Sprite* sprite = nullptr;
  eng::Sprite* sheet = nullptr;
  // Shares ownership of the mesh, unlike the raw pointers around it.
  std::shared_ptr<eng::Mesh> mesh;
  TestMail* mail = nullptr;
  eng::Texture* texByPath = nullptr;
  eng::GameObject* none = nullptr;
};

// Derives from Transform and is registered with REGISTER_TRANSFORM, not REGISTER_COMPONENT.
class TestRect : public eng::Transform {
  VOSTREL_COMPONENT(TestRect)
  eng::Vector2 size;
  eng::GameObject* anchor = nullptr;
};

}  // namespace datatest
