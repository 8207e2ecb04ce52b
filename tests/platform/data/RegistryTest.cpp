/*
 * Registers a small enum, a record and a component, then checks the two lookups by name that rest
 * on such registrations. CallOp finds an operation from its name and turns a JSON array into the
 * parameters of the member or lambda behind it; FindComponentByType finds a component of an object
 * from a type name. The probe's got string ties the first test together: each operation appends to
 * it, so its final text shows which calls ran, in what order and with which values.
 */
#include <gtest/gtest.h>

#include "platform/data/Registry.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace {

enum class Kind { A, B = 5 };

struct Row {
  Kind kind = Kind::A;
  int count = 0;
  std::vector<std::string> names;
};

class Probe : public eng::Component {
  VOSTREL_COMPONENT(Probe)
  bool flag = false;
  int number = 0;
  float speed = 0;
  std::string label;
  eng::Vector3 offset;
  eng::Color tint;
  std::vector<Row> rows;
  eng::LayerMask mask;
  std::string got;
  void Ping() { got += "ping;"; }
  void Say(const std::string& s) { got += s + ";"; }
  // The float is cut to an int before the sum, so the arguments 2 and 3.0 append "5;".
  void Add(int a, float b) { got += std::to_string(a + static_cast<int>(b)) + ";"; }
};

}  // namespace

REGISTER_ENUM(Kind, {{"A", Kind::A}, {"B", Kind::B}});
REGISTER_STRUCT(Row).field("kind", &Row::kind).field("count", &Row::count).field("names", &Row::names);
REGISTER_COMPONENT(Probe)
    .field("flag", &Probe::flag)
    .field("number", &Probe::number)
    .field("speed", &Probe::speed)
    .field("label", &Probe::label)
    .field("offset", &Probe::offset)
    .field("tint", &Probe::tint)
    .field("rows", &Probe::rows)
    .field("mask", &Probe::mask)
    .op("Ping", &Probe::Ping)
    .op("Say", &Probe::Say)
    .op("Add", &Probe::Add)
    .op("Twice", [](Probe& p, int n) { p.got += std::to_string(2 * n) + ";"; });

TEST(Registry, CallOpConvertsArguments) {
  Probe p;
  std::string err;
  EXPECT_TRUE(eng::data::CallOp(&p, "Ping", nlohmann::json::array(), &err)) << err;
  EXPECT_TRUE(eng::data::CallOp(&p, "Say", {"hi"}, &err)) << err;
  EXPECT_TRUE(eng::data::CallOp(&p, "Add", {2, 3.0}, &err)) << err;
  EXPECT_TRUE(eng::data::CallOp(&p, "Twice", {4}, &err)) << err;
  EXPECT_EQ(p.got, "ping;hi;5;8;");
  // A call with too few arguments must be refused with a message that gives the right count, and
  // an unknown name must fail too.
  EXPECT_FALSE(eng::data::CallOp(&p, "Say", nlohmann::json::array(), &err));
  EXPECT_NE(err.find("takes 1 argument"), std::string::npos) << err;
  EXPECT_FALSE(eng::data::CallOp(&p, "Nope", nlohmann::json::array(), &err));
}

// A typed component reference picks the first component of that type or a subclass: the
// transform answers for transform types only, whatever comes after it.
TEST(Registry, FindComponentByTypeTellsTheTransformFromComponents) {
  eng::Engine::Shutdown();
  eng::GameObject* plain = eng::GameObject::Create("Plain");
  eng::GameObject* rect = eng::GameObject::CreateWith<eng::RectTransform>("Rect");
  Probe* first = rect->AddComponent<Probe>();
  rect->AddComponent<Probe>();
  struct Case {
    eng::GameObject* go;
    const char* type;
    // Compared by address, so with two Probes on one object only the one added first passes.
    eng::Component* want;
  };
  const Case cases[] = {
      {plain, "Transform", plain->transform()},
      {plain, "RectTransform", nullptr},
      {plain, "Probe", nullptr},
      {rect, "Transform", rect->transform()},      // a subclass answers for its base
      {rect, "RectTransform", rect->transform()},
      {rect, "Probe", first},                      // the first of two
      {rect, "MeshFilter", nullptr},               // registered, not there
      {rect, "NoSuchType", nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng::data::FindComponentByType(c.go, c.type), c.want) << c.go->name << ":" << c.type;
  eng::Engine::Shutdown();
}
