/*
 * Ties JSON names to members of the test types through one registration chain per type, and
 * defines the Recorder methods that write to a shared journal. Kinds takes plain values, Refs
 * takes references, and Recorder takes an event plus the operations that can be called by name.
 * Each journalled call appends one line carrying the recorder's label, so a test can compare the
 * order of calls across several objects.
 */
#include "TestTypes.h"

#include "platform/data/Registry.h"

#include <cctype>

namespace datatest {

// The function-local static is built on the first call, so it is ready whatever the order of
// static initialisation. Lines stay in it from one test to the next until a caller clears them.
std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// Registered as the property "upper", so the value passes through here instead of being stored as
// given: "aB1" becomes "AB1". The cast to unsigned char matters because toupper is undefined for
// negative char values.
void Kinds::SetUpper(const std::string& v) {
  upper = v;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

// Takes its snapshot during Awake, which shows whether the target and its Kinds were already
// filled in at that moment. A target "Box" with i 5 and s "hi" gives "Box i=5 s=hi"; a null target
// gives "-".
void Recorder::Awake() {
  sawAtAwake = target ? target->name : "-";
  if (target)
    if (auto* k = target->GetComponent<Kinds>()) sawAtAwake += " i=" + std::to_string(k->i) + " s=" + k->s;
  Journal().push_back("Awake " + label);
}
void Recorder::OnEnable() { Journal().push_back("OnEnable " + label); }
void Recorder::Hit() { Journal().push_back(label + ".Hit"); }
void Recorder::Say(const std::string& s) { Journal().push_back(label + ".Say " + s); }
void Recorder::Num(int n) { Journal().push_back(label + ".Num " + std::to_string(n)); }
// to_string prints a float with six decimals, so Pair(1, 0.5f) is journalled as ".Pair 1 0.500000"
// after the label.
void Recorder::Pair(int a, float b) { Journal().push_back(label + ".Pair " + std::to_string(a) + " " + std::to_string(b)); }
void Recorder::Obj(eng::GameObject* g) { Journal().push_back(label + ".Obj " + (g ? g->name : "null")); }
void Recorder::Flag(bool on) { Journal().push_back(label + ".Flag " + (on ? "true" : "false")); }

}  // namespace datatest

using namespace datatest;

REGISTER_ENUM(Mood, {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});

REGISTER_STRUCT(Entry)
    .field("mood", &Entry::mood)
    .field("count", &Entry::count)
    .field("label", &Entry::label)
    .field("weights", &Entry::weights)
    .field("done", &Entry::done);

REGISTER_ASSET(TestMail).field("title", &TestMail::title).field("picture", &TestMail::picture).field("next", &TestMail::next);

REGISTER_COMPONENT(KindsBase).field("baseValue", &KindsBase::baseValue);

REGISTER_COMPONENT(Kinds)
    .base<KindsBase>()
    .field("b", &Kinds::b)
    .field("i", &Kinds::i)
    .field("f", &Kinds::f)
    .field("d", &Kinds::d)
    .field("s", &Kinds::s)
    .field("e", &Kinds::e)
    .field("eNum", &Kinds::eNum)
    .field("small", &Kinds::small)
    .field("v2", &Kinds::v2)
    .field("v3", &Kinds::v3)
    .field("q", &Kinds::q)
    .field("qEuler", &Kinds::qEuler)
    .field("c", &Kinds::c)
    .field("hex", &Kinds::hex)
    .field("ints", &Kinds::ints)
    .field("strs", &Kinds::strs)
    .field("one", &Kinds::one)
    .field("entries", &Kinds::entries)
    .field("mask", &Kinds::mask)
    .field("maskNum", &Kinds::maskNum)
    .field("doubled", [](Kinds& k, const eng::data::JsonView& j, eng::data::ReadContext& ctx) {
      // Starts at 0 so that a read that writes nothing leaves doubled at 0 and not at an
      // indeterminate value. A JSON 21 ends up as 42.
      int v = 0;
      eng::data::Read(v, j, ctx);
      k.doubled = 2 * v;
    })
    .property("upper", &Kinds::SetUpper);

// sawAtAwake is left out because Awake computes it. The operations differ in their parameters on
// purpose of coverage: none, string, int, int with float, object and bool.
REGISTER_COMPONENT(Recorder)
    .field("label", &Recorder::label)
    .field("target", &Recorder::target)
    .field("onFire", &Recorder::onFire)
    .op("Fire", &Recorder::Fire)
    .op("Hit", &Recorder::Hit)
    .op("Say", &Recorder::Say)
    .op("Num", &Recorder::Num)
    .op("Pair", &Recorder::Pair)
    .op("Obj", &Recorder::Obj)
    .op("Flag", &Recorder::Flag);

REGISTER_COMPONENT(Refs)
    .field("obj", &Refs::obj)
    .field("objRef", &Refs::objRef)
    .field("self", &Refs::self)
    .field("child", &Refs::child)
    .field("sibling", &Refs::sibling)
    .field("kinds", &Refs::kinds)
    .field("kindsRef", &Refs::kindsRef)
    .field("tf", &Refs::tf)
    .field("rec", &Refs::rec)
    .field("iface", &Refs::iface)
    .field("list", &Refs::list)
    .field("tmpl", &Refs::tmpl)
    .field("tex", &Refs::tex)
    .field("sprite", &Refs::sprite)
    .field("sheet", &Refs::sheet)
    .field("mesh", &Refs::mesh)
    .field("mail", &Refs::mail)
    .field("texByPath", &Refs::texByPath)
    .field("none", &Refs::none);

REGISTER_TRANSFORM(TestRect).field("size", &TestRect::size).field("anchor", &TestRect::anchor);
