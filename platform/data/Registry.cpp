/*
 * Keeps the process-wide table of described types and enums, and uses it to turn JSON into C++
 * values and back. Registrations fill the store; FillFields then matches an object's keys with the
 * described fields and calls each field's reader. Readers report bad data by throwing DataError,
 * and the levels above add their key or index to its place as it passes outward. References are
 * resolved through the ReadContext, while scene events and CallOp look up operations by name and
 * bind their arguments. The writers at the end produce JSON for inspection.
 */
#include "platform/data/Registry.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/core/Log.h"
#include "platform/data/Prefab.h"
#include "platform/data/RuntimeContext.h"

namespace eng::data {

// [SECTION] registry storage
namespace {

// Owns the TypeInfo objects; the two type maps only point at them. Nothing here removes an entry,
// so a pointer handed out by Find stays good while the store lives.
struct Store {
  std::vector<std::unique_ptr<TypeInfo>> types;  // stable addresses for the maps below
  std::unordered_map<std::string_view, TypeInfo*> byName;  // views of TypeInfo::name
  std::unordered_map<std::type_index, TypeInfo*> byType;
  std::unordered_map<std::type_index, EnumInfo> enums;
};

// Function-local so registrations from static initialisers of any library find it built.
Store& S() {
  static Store s;
  return s;
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

TypeInfo& Registry::Add(std::string name, TypeKind kind, std::type_index type) {
  Store& s = S();
  // The first registration's name and kind stay; the caller gets the same entry back to add to.
  if (auto it = s.byType.find(type); it != s.byType.end()) return *it->second;  // registered twice: merge
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->kind = kind;
  info->type = type;
  TypeInfo* raw = info.get();
  s.types.push_back(std::move(info));
  s.byType.emplace(type, raw);
  // The key must view the string inside the heap-held TypeInfo, since the parameter dies on
  // return. When the name is taken, emplace keeps the first type under it, and the second can
  // still be found by its type_index.
  if (!s.byName.emplace(std::string_view(raw->name), raw).second)
    std::fprintf(stderr, "registry: two types are registered as \"%s\"\n", name.c_str());
  return *raw;
}

// A later description of the same enum replaces the earlier one in place, unlike Add, which keeps
// the existing entry. Pointers from FindEnum survive other additions, because unordered_map does
// not move its elements when it grows.
void Registry::AddEnum(std::type_index type, EnumInfo info) { S().enums[type] = std::move(info); }

const TypeInfo* Registry::Find(std::string_view name) {
  auto& m = S().byName;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
  auto& m = S().byType;
  auto it = m.find(type);
  return it == m.end() ? nullptr : it->second;
}

const EnumInfo* Registry::FindEnum(std::type_index type) {
  auto& m = S().enums;
  auto it = m.find(type);
  return it == m.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> Registry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& t : S().types) out.push_back(t.get());
  return out;
}

// Gives nullptr both for an unknown name and for a type registered without a factory.
std::unique_ptr<Component> Registry::CreateComponent(std::string_view name) {
  const TypeInfo* t = Find(name);
  if (!t || !t->createComponent) return nullptr;
  return t->createComponent();
}

// Tries the object's dynamic type first, then the name it reports, and last a scan of the whole
// store. The cast functions take a non-const pointer, hence the const_cast.
const TypeInfo* Registry::TypeOf(const Component* c) {
  if (!c) return nullptr;
  Component* mc = const_cast<Component*>(c);
  if (const TypeInfo* exact = Find(std::type_index(typeid(*c)))) return exact;  // registered as it is
  const TypeInfo* t = Find(std::string_view(c->TypeName()));
  // The name alone is not enough: the cast confirms that the object really is of the type
  // registered under it.
  if (t && t->fromComponent && t->fromComponent(mc)) return t;
  // A class without VOSTREL_COMPONENT: the registered type that is most derived.
  const TypeInfo* best = nullptr;
  for (auto& u : S().types) {
    if (!u->fromComponent || !u->fromComponent(mc)) continue;
    // A candidate replaces the best one only when it derives from it. If B derives from A and the
    // object is of an unregistered class under B, B wins whichever of the two was registered
    // first. Between unrelated candidates the earlier registered one stays.
    if (!best || u->IsOrDerivesFrom(*best)) best = u.get();
  }
  return best;
}

std::string ShortTypeName(const char* spelled) {
  std::string_view s(spelled);
  // Cuts after the last "::", so "eng::data::Store" becomes "Store".
  auto p = s.rfind("::");
  return std::string(p == std::string_view::npos ? s : s.substr(p + 2));
}

// A registered name is preferred, then an enum's name, then the demangled C++ name without its
// namespaces. If demangling fails, the raw type name is used.
std::string TypeDisplayName(const std::type_info& t) {
  if (const TypeInfo* ti = Registry::Find(std::type_index(t))) return ti->name;
  if (const EnumInfo* e = Registry::FindEnum(std::type_index(t))) return e->name;
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : t.name();
  // __cxa_demangle allocates its result with malloc, so it is released with free once the text has
  // been copied; free accepts the null of a failed call.
  std::free(d);
  return ShortTypeName(out.c_str());
}

void ThrowWrongAsset(const JsonView& j, const Asset& got, const std::type_info& want) {
  throw DataError("asset " + j.dump() + " is a " + got.AssetKind() + ", not a " + TypeDisplayName(want));
}

// [SECTION] type descriptions

const FieldInfo* TypeInfo::FindField(std::string_view field, void*& self) const {
  // Own fields are searched before the bases, so a derived field hides a base field of the same
  // name, and self is left as it is.
  for (auto& f : fields)
    if (f.name == field) return &f;
  for (auto& b : bases) {
    const TypeInfo* bt = Registry::Find(b.type);
    if (!bt) continue;
    // A null self stays null on the way up, so a lookup also works without an object.
    void* up = self ? b.up(self) : nullptr;
    if (const FieldInfo* f = bt->FindField(field, up)) {
      // Changed only on a hit. It then points at the base part that holds the field, which is the
      // address the field's read and write functions need.
      self = up;
      return f;
    }
  }
  return nullptr;
}

// Own operations come before inherited ones, and bases are searched depth first. No pointer is
// adjusted as in FindField, because a bound call takes the Component itself.
const OpInfo* TypeInfo::FindOp(std::string_view op) const {
  for (auto& o : ops)
    if (o.name == op) return &o;
  for (auto& b : bases)
    if (const TypeInfo* bt = Registry::Find(b.type))
      if (const OpInfo* o = bt->FindOp(op)) return o;
  return nullptr;
}

// A name declared in both a type and its base appears twice here; WriteStruct drops the repeat.
std::vector<std::string> TypeInfo::FieldNames() const {
  std::vector<std::string> out;
  for (auto& f : fields) out.push_back(f.name);
  for (auto& b : bases)
    if (const TypeInfo* bt = Registry::Find(b.type))
      for (auto& n : bt->FieldNames()) out.push_back(n);
  return out;
}

bool TypeInfo::IsOrDerivesFrom(const TypeInfo& other) const {
  // Comparing addresses is enough because Add keeps one TypeInfo per C++ type. A base that is not
  // registered ends its branch of the search.
  if (this == &other) return true;
  for (auto& b : bases)
    if (const TypeInfo* bt = Registry::Find(b.type))
      if (bt->IsOrDerivesFrom(other)) return true;
  return false;
}

// The match is exact, including case, and out is left untouched when no name fits.
bool EnumInfo::Parse(std::string_view s, int64_t& out) const {
  for (auto& [n, v] : values)
    if (n == s) {
      out = v;
      return true;
    }
  return false;
}

bool EnumInfo::Contains(int64_t v) const {
  for (auto& p : values)
    if (p.second == v) return true;
  return false;
}

// [SECTION] value readers

std::string JsonTypeName(const JsonView& j) {
  // nlohmann has these two kinds but JsonKind has no value for them, so they are sorted out before
  // kind() is asked.
  if (j.json() && (j.json()->is_binary() || j.json()->is_discarded())) return "an unsupported value";
  switch (j.kind()) {
    case JsonKind::Null: return "null";
    case JsonKind::Bool: return "a bool";
    case JsonKind::Int:
    case JsonKind::Uint: return "an integer";
    case JsonKind::Float: return "a number";
    case JsonKind::String: return "a string";
    case JsonKind::Array: return "a list";
    case JsonKind::Object: return "an object";
  }
  return "an unsupported value";
}

// The integers 0 and 1 are accepted as bools; 2, 1.0 and "true" are refused.
void ReadBool(bool& out, const JsonView& j) {
  if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1)) out = j.get<int64_t>() != 0;
  else throw DataError("expected true or false, got " + JsonTypeName(j));
}

namespace {
// True for 3.0 and false for 3.5. The isfinite test is needed because the floor of infinity equals
// itself. d may be set even when the result is false.
bool WholeNumber(const JsonView& j, double& d) {
  if (!j.is_number_float()) return false;
  d = j.get<double>();
  return std::isfinite(d) && std::floor(d) == d;
}
}  // namespace

int64_t ReadInteger(const JsonView& j, int64_t lo, int64_t hi) {
  int64_t v = 0;
  double d = 0;
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    // Tested before the cast: 18446744073709551615 would become -1 as int64_t and could then pass
    // the range test at the end.
    if (u > static_cast<uint64_t>(hi)) throw DataError("integer " + std::to_string(u) + " is out of range");
    v = static_cast<int64_t>(u);
  } else if (j.is_number_integer()) {
    v = j.get<int64_t>();
  } else if (WholeNumber(j, d)) {
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi))
      throw DataError("integer " + j.dump() + " is out of range");
    // A float without a fraction counts as an integer, so 3.0 gives 3, while 3.5 falls to the
    // error below.
    v = static_cast<int64_t>(d);
  } else {
    throw DataError("expected an integer, got " + (j.is_number() ? j.dump() : JsonTypeName(j)));
  }
  if (v < lo || v > hi) throw DataError("integer " + std::to_string(v) + " is out of range");
  return v;
}

uint64_t ReadUnsigned(const JsonView& j, uint64_t hi) {
  // A negative value must be refused before get<uint64_t>(), which would wrap -1 to
  // 18446744073709551615.
  if (j.is_number_integer() && !j.is_number_unsigned() && j.get<int64_t>() < 0)
    throw DataError("expected a non-negative integer, got " + j.dump());
  double d = 0;
  uint64_t v = 0;
  // Whole floats are accepted up to 1.8e19, which lies just under 2^64 (about 1.845e19), so their
  // conversion cannot overflow.
  if (j.is_number_integer()) v = j.get<uint64_t>();
  else if (WholeNumber(j, d) && d >= 0 && d <= 1.8e19) v = static_cast<uint64_t>(d);
  else throw DataError("expected an integer, got " + (j.is_number() ? j.dump() : JsonTypeName(j)));
  if (v > hi) throw DataError("integer " + std::to_string(v) + " is out of range");
  return v;
}

double ReadNumber(const JsonView& j) {
  // A bool is refused here, although get<double>() would convert one.
  if (!j.is_number()) throw DataError("expected a number, got " + JsonTypeName(j));
  return j.get<double>();
}

// null reads as the empty string, so data can clear a string that has a default.
void ReadString(std::string& out, const JsonView& j) {
  if (j.is_string()) out = j.str();
  else if (j.is_null()) out.clear();
  else throw DataError("expected a string, got " + JsonTypeName(j));
}

namespace {
// Writes one float per item present, so callers that allow a shorter list preset the rest or look
// at the size afterwards. The size is tested before anything is written, because out has room for
// maxN items only. A bad item throws after earlier ones were stored; callers therefore pass a
// local array and assign their result last.
void ReadFloats(const JsonView& j, float* out, std::size_t minN, std::size_t maxN, const char* what) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN) {
    std::string want = minN == maxN ? std::to_string(minN) : std::to_string(minN) + " to " + std::to_string(maxN);
    throw DataError(std::string("expected ") + what + ": a list of " + want + " numbers, got " +
                    (j.is_array() ? "a list of " + std::to_string(j.size()) : JsonTypeName(j)));
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw DataError(std::string("expected ") + what + ": item " + std::to_string(i) + " is " + JsonTypeName(j[i]));
    out[i] = j[i].get<float>();
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void ReadVector2(Vector2& out, const JsonView& j) {
  float f[2];
  ReadFloats(j, f, 2, 2, "a Vector2");
  out = {f[0], f[1]};
}

void ReadVector3(Vector3& out, const JsonView& j) {
  float f[3] = {0, 0, 0};
  ReadFloats(j, f, 2, 3, "a Vector3");  // [x, y] leaves z at 0, as 2D data writes it
  out = {f[0], f[1], f[2]};
}

void ReadQuaternion(Quaternion& out, const JsonView& j) {
  float f[4];
  ReadFloats(j, f, 3, 4, "a rotation ([x,y,z] degrees or [x,y,z,w])");
  // The item count picks the form. With three items f[3] was never set, and only the Euler branch
  // runs; four items are normalised, so a hand-written [0,0,1,1] still becomes a unit quaternion.
  out = j.size() == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion(f[0], f[1], f[2], f[3]).Normalized();
}

void ReadColor(Color& out, const JsonView& j) {
  if (j.is_string()) {
    std::string_view s = j.str();
    // Length 7 or 9 leaves an even number of digits after the '#', which keeps s[i + 1] below
    // inside the text.
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // i steps over the digit pairs and k over the channels. "#FF8000" gives 255/255, 128/255 and
      // 0/255, and alpha keeps its preset 1.
      for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int h = HexDigit(s[i]), l = HexDigit(s[i + 1]);
        if (h < 0 || l < 0) ok = false;
        else c[k] = static_cast<float>(h * 16 + l) / 255.0f;
      }
      if (ok) {
        out = {c[0], c[1], c[2], c[3]};
        return;
      }
    }
    throw DataError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + std::string(s) + "\"");
  }
  // The preset alpha of 1 stays when the list has three items.
  float f[4] = {1, 1, 1, 1};
  ReadFloats(j, f, 3, 4, "a colour ([r,g,b] or [r,g,b,a], 0..1)");
  out = {f[0], f[1], f[2], f[3]};
}

void ReadLayerMask(LayerMask& out, const JsonView& j) {
  if (j.is_number()) {
    // The range admits both the signed and the unsigned spelling of a 32-bit mask: -1 and
    // 4294967295 each set all 32 bits.
    out.value = static_cast<int>(static_cast<uint32_t>(ReadInteger(j, INT32_MIN, UINT32_MAX)));
    return;
  }
  if (!j.is_array()) throw DataError("expected a layer mask: a number or a list of layers, got " + JsonTypeName(j));
  uint32_t m = 0;
  for (std::size_t i = 0; i < j.size(); ++i) {
    int layer = -1;
    if (j[i].is_string()) {
      layer = LayerMask::NameToLayer(std::string(j[i].str()));
      // The two-argument DataError keeps the place apart from the message, so outer readers can
      // put their own key before "[i]".
      if (layer < 0) throw DataError("[" + std::to_string(i) + "]", "unknown layer " + Quote(j[i].str()));
    } else if (j[i].is_number_integer()) {
      int64_t v = j[i].get<int64_t>();
      if (v < 0 || v > 31) throw DataError("[" + std::to_string(i) + "]", "layer " + std::to_string(v) + " is not 0..31");
      layer = static_cast<int>(v);
    } else {
      throw DataError("[" + std::to_string(i) + "]", "expected a layer number or name, got " + JsonTypeName(j[i]));
    }
    // The layer is within 0..31 by now, so the shift is defined. The list [0, 5] gives 1 | 32 =
    // 33, a repeated layer changes nothing, and an empty list gives 0.
    m |= 1u << layer;
  }
  out.value = static_cast<int>(m);
}

// A string can be matched only through a registered EnumInfo, so an enum without one is read from
// integers alone.
int64_t ReadEnumValue(const std::type_info& type, const JsonView& j) {
  const EnumInfo* e = Registry::FindEnum(type);
  std::string en = e ? e->name : TypeDisplayName(type);
  if (j.is_string()) {
    int64_t v = 0;
    if (e && e->Parse(j.str(), v)) return v;
    std::string known;
    if (e)
      for (auto& [n, _] : e->values) known += (known.empty() ? "" : ", ") + n;
    throw DataError("unknown value " + Quote(j.str()) + " of " + en +
                    (known.empty() ? std::string(" (no names registered)") : " (one of " + known + ")"));
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    // Numbers outside the named values are allowed only for enums nobody described.
    if (e && !e->Contains(v)) throw DataError("value " + std::to_string(v) + " is not a value of " + en);
    return v;
  }
  throw DataError("expected a name of " + en + ", got " + JsonTypeName(j));
}

void ReadStruct(const std::type_info& type, void* self, const JsonView& j, ReadContext& ctx) {
  const TypeInfo* t = Registry::Find(std::type_index(type));
  if (!t) throw DataError("record type " + TypeDisplayName(type) + " is not registered");
  if (!j.is_object()) throw DataError("expected an object for " + t->name + ", got " + JsonTypeName(j));
  // This error callback always throws, so a record stops at its first bad field. The null skip
  // means that no key is set aside for the caller.
  FillFields(*t, self, j, ctx, nullptr, [&](const std::string& key, const DataError* e) {
    if (!e) throw DataError("." + key, t->name + " has no field " + Quote(key));
    throw e->Prefixed("." + key);
  });
}

namespace {
// Visits the fields of the bases before the type's own, handing each field the address of the part
// of the object that declares it.
template <class F>
void WalkFields(const TypeInfo& t, void* self, F& fn) {
  for (auto& b : t.bases)
    if (const TypeInfo* bt = Registry::Find(b.type)) WalkFields(*bt, b.up(self), fn);
  for (auto& f : t.fields) fn(f, self);
}
}  // namespace

// Fields are read in the order they are declared, whatever the order of the keys. A field without
// a key keeps the value it already had. Whether reading goes on after an error is up to onError:
// if it returns, the next field is read.
void FillFields(const TypeInfo& t, void* self, const JsonView& obj, ReadContext& ctx,
                FunctionRef<bool(std::string_view)> skip,
                FunctionRef<void(const std::string&, const DataError*)> onError) {
  // Counts the keys that should find a field. Keys the caller skips and keys starting with "//",
  // which serve as notes in the data, are left out.
  size_t wanted = 0;
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (!(skip && skip(it.key())) && !it.key().starts_with("//")) ++wanted;
  size_t used = 0;
  auto readOne = [&](const FieldInfo& f, void* p) {
    auto it = obj.find(f.name);
    if (it == obj.end() || (skip && skip(f.name))) return;
    // Counted before the read, so that a known field with a bad value is not taken for an unknown
    // key later.
    ++used;
    try {
      f.read(p, *it, ctx);
    } catch (const DataError& e) {
      // onError may throw, as ReadStruct's does. A throw from one handler is not caught by the
      // handler beside it, so it leaves FillFields at once.
      onError(f.name, &e);
    } catch (const std::exception& e) {
      // A custom reader that let a library error through is still a data error.
      DataError d(e.what());
      onError(f.name, &d);
    }
  };
  WalkFields(t, self, readOne);
  // Keys a, b and x against fields a and b give wanted 3 and used 2, so the loop below runs and
  // reports x with a null error. Without x the counts are equal and the search per key is spared.
  if (used >= wanted) return;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    std::string_view k = it.key();
    if ((skip && skip(k)) || k.starts_with("//")) continue;
    // A throwaway copy, since FindField moves the pointer it is given.
    void* p = self;
    if (!t.FindField(k, p)) onError(std::string(k), nullptr);
  }
}

// [SECTION] references

void SplitComponentPath(const std::string& ref, std::string& path, std::string& type) {
  // The last colon divides the text: "World/Lamp:Light" gives the path "World/Lamp" and the type
  // "Light". Without a colon the whole text is the path and the type is empty.
  auto c = ref.rfind(':');
  if (c == std::string::npos) {
    path = ref;
    type.clear();
  } else {
    path = ref.substr(0, c);
    type = ref.substr(c + 1);
  }
}

Component* FindComponentByType(GameObject* go, std::string_view typeName) {
  if (!go) return nullptr;
  const TypeInfo* t = Registry::Find(typeName);
  // A component type is never the object's transform: that one is passed by without reading
  // it (a reference to a far object would otherwise load one more cold block).
  const Component* skip = t && t->kind == TypeKind::Component ? go->transform() : nullptr;
  // The first match in component order wins. When the name has no registered cast function, it is
  // compared with the name each component reports.
  for (auto& c : go->components()) {
    if (c.get() == skip) continue;
    if (t && t->fromComponent) {
      // The exact type needs no cast; a derived one does.
      if (std::type_index(typeid(*c)) == t->type || t->fromComponent(c.get())) return c.get();
    } else if (typeName == c->TypeName()) {
      return c.get();
    }
  }
  return nullptr;
}

// null and "" both mean no object, and neither is an error.
GameObject* ReadObjectRef(const JsonView& j, ReadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) throw DataError("expected an object path, got " + JsonTypeName(j));
  std::string_view s = j.str();
  if (s.empty()) return nullptr;
  return ctx.ResolveObject(std::string(s));
}

Component* ReadComponentRef(const JsonView& j, ReadContext& ctx, const char* wantName, bool (*matches)(Component*)) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) throw DataError("expected a component path, got " + JsonTypeName(j));
  if (j.str().empty()) return nullptr;
  std::string path, type;
  SplitComponentPath(std::string(j.str()), path, type);
  // An empty path, as in ":Light", is resolved as ".".
  GameObject* go = ctx.ResolveObject(path.empty() ? "." : path);
  // An unresolved object that did not throw is passed on as an empty reference.
  if (!go) return nullptr;
  if (!type.empty()) {
    // A named type is looked up first and then checked against the wanted C++ type, so a missing
    // component and one of the wrong type give different messages.
    Component* c = FindComponentByType(go, type);
    if (!c) throw DataError("object " + Quote(path) + " has no component " + type);
    if (!matches(c)) throw DataError("component " + type + " of " + Quote(path) + " is not a " + wantName);
    return c;
  }
  // Without a type in the text, the first component that fits the wanted type is taken.
  for (auto& c : go->components())
    if (matches(c.get())) return c.get();
  throw DataError("object " + Quote(path) + " has no " + wantName + " component");
}

Prefab* ReadTemplateRef(const JsonView& j, ReadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) throw DataError("expected a template name, got " + JsonTypeName(j));
  std::string_view s = j.str();
  if (s.empty()) return nullptr;
  return ctx.ResolveTemplate(std::string(s));
}

std::shared_ptr<Asset> ReadAssetRef(const JsonView& j, ReadContext& ctx, const std::type_info& want) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) throw DataError("expected an asset name, got " + JsonTypeName(j));
  std::string_view s = j.str();
  if (s.empty()) return nullptr;
  return ctx.ResolveAsset(std::string(s), want);
}

// [SECTION] scene events and operations

namespace {

void SetActiveOp(const JsonView& args, ReadContext& ctx, bool& value) {
  if (!args.is_array() || args.size() != 1)
    throw DataError("operation \"SetActive\" takes 1 argument (bool)");
  Read(value, args[0], ctx);
}

}  // namespace

void ReadSceneEvent(SceneEvent& ev, const JsonView& j, ReadContext& ctx) {
  // Clearing first means that null leaves the event without persistent calls and that a second
  // read does not double them. If a later call in the list throws, those before it have already
  // been added.
  ev.ClearPersistentCalls();
  if (j.is_null()) return;
  if (!j.is_array()) throw DataError("expected a list of calls, got " + JsonTypeName(j));
  for (std::size_t i = 0; i < j.size(); ++i) {
    const JsonView call = j[i];
    std::string at = "[" + std::to_string(i) + "]";
    if (!call.is_object()) throw DataError(at, "expected a call {target, component, op, args}, got " + JsonTypeName(call));
    std::string target = ".", component, op;
    // A JsonView only points at its nlohmann value, so the default list is static; a temporary
    // would leave args dangling.
    static const Json emptyArgs = Json::array();
    JsonView args = emptyArgs;
    for (auto it = call.begin(); it != call.end(); ++it) {
      std::string_view k = it.key();
      try {
        if (k == "target") Read(target, it.value(), ctx);
        else if (k == "component") Read(component, it.value(), ctx);
        else if (k == "op") Read(op, it.value(), ctx);
        else if (k == "args") args = it.value();
        else throw DataError("unknown key " + Quote(k) + " (a call has target, component, op, args)");
      } catch (const DataError& e) {
        // A bad "op" value in the second call is reported at "[1].op".
        throw e.Prefixed(at + "." + std::string(k));
      }
    }
    if (op.empty()) throw DataError(at, "a call needs \"op\"");
    try {
      GameObject* go = ctx.ResolveObject(target.empty() ? "." : target);
      if (!go) continue;  // a reference a dry run leaves unchecked ("/..." or "~/..." in a template alone)
      // The "?" stands until the search below finds the component: "Lamp:?.Toggle" may become
      // "Lamp:Light.Toggle".
      std::string desc = target + ":" + (component.empty() ? std::string("?") : component) + "." + op;
      if (component == "GameObject") {
        // The one operation on objects themselves that button and event data use.
        if (op != "SetActive") throw DataError("unknown operation " + Quote(op) + " of GameObject (only SetActive)");
        bool value = false;
        SetActiveOp(args, ctx, value);
        // The stored call keeps a Ref and asks it for the object when the event fires, so an
        // object that is gone by then is passed over.
        Ref<GameObject> ref(go);
        ev.AddPersistentCall({desc, [ref, value] {
                                if (GameObject* g = ref.Get()) g->SetActive(value);
                              }});
        continue;
      }
      Component* c = nullptr;
      const OpInfo* info = nullptr;
      if (!component.empty()) {
        if (!Registry::Find(component)) throw DataError("unknown component type " + Quote(component));
        c = FindComponentByType(go, component);
        if (!c) throw DataError("object " + Quote(target) + " has no component " + component);
        // The component's actual type is used, not the one named in the data, so operations of a
        // derived class are found when the data names its base.
        const TypeInfo* t = Registry::TypeOf(c);
        info = t ? t->FindOp(op) : nullptr;
        if (!info) throw DataError("unknown operation " + Quote(op) + " of " + component);
      } else {
        for (auto& cc : go->components()) {
          const TypeInfo* t = Registry::TypeOf(cc.get());
          // info is assigned inside the condition and stays null when no component has the
          // operation, which is what the test after the loop relies on. The first component that
          // has it is taken.
          if (t && (info = t->FindOp(op))) {
            c = cc.get();
            desc = target + ":" + t->name + "." + op;
            break;
          }
        }
        if (!info) throw DataError("no component of " + Quote(target) + " has operation " + Quote(op));
      }
      // Arguments are bound once, while reading, so a DataError from them surfaces here and the
      // stored call needs only the component.
      BoundCall bound = info->bind(args, ctx);
      Ref<Component> ref(c);
      ev.AddPersistentCall({desc, [ref, bound] {
                              if (Component* cc = ref.Get()) bound(cc);
                            }});
    } catch (const DataError& e) {
      throw e.Prefixed(at);
    }
  }
}

// Runs an operation at once and reports failure as false, with the reason in error unless that is
// null. Only DataError is turned into a result; other exceptions reach the caller.
bool CallOp(Component* c, const std::string& op, const Json& args, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  if (!c) return fail("no component");
  const TypeInfo* t = Registry::TypeOf(c);
  if (!t) return fail(std::string("component type ") + c->TypeName() + " is not registered");
  const OpInfo* info = t->FindOp(op);
  if (!info) return fail("unknown operation " + Quote(op) + " of " + t->name);
  try {
    RuntimeContext ctx;
    BoundCall call = info->bind(args, ctx);
    call(c);
  } catch (const DataError& e) {
    // The place goes before the message when there is one, as in "[0]: expected a number, got a
    // string".
    return fail(e.where().empty() ? e.message() : e.where() + ": " + e.message());
  }
  return true;
}

namespace {
// Component::Invoke(name, delay) lands here once the delay is over.
bool InvokeByName(Component* c, const std::string& op) {
  std::string err;
  // An operation invoked by name gets an empty argument list.
  if (CallOp(c, op, Json::array(), &err)) return true;
  Log::Error("Invoke: " + err);
  return false;
}

// The variable exists for its initialiser, which installs the invoker during static
// initialisation; its value is not read.
[[maybe_unused]] const bool g_invokerInstalled = [] {
  Component::SetOpInvoker(&InvokeByName);
  return true;
}();
}  // namespace

// [SECTION] writers (inspection)

namespace {
std::string PathOfObject(const GameObject* go) {
  std::string path;
  // Climbs from the object to its root and puts each name in front, so Lamp under World gives
  // "World/Lamp". A null object gives an empty path.
  for (const GameObject* g = go; g; g = g->parentObject()) path = path.empty() ? std::string(g->name) : g->name + "/" + path;
  return path;
}
}  // namespace

// When several names share a value, the first listed is written. A value without a name is written
// as its number.
Json WriteEnumValue(const std::type_info& type, int64_t v) {
  if (const EnumInfo* e = Registry::FindEnum(type))
    for (auto& [n, value] : e->values)
      if (value == v) return n;
  return v;
}

Json WriteStruct(const std::type_info& type, const void* self) {
  const TypeInfo* t = Registry::Find(std::type_index(type));
  if (!t) return nullptr;
  Json out = Json::object();
  for (const std::string& name : t->FieldNames()) {
    // Reset for each name, because FindField moves it to the base part that holds the field.
    void* p = const_cast<void*>(self);
    const FieldInfo* f = t->FindField(name, p);
    if (f && f->write && !out.contains(name)) out[name] = f->write(p);
  }
  return out;
}

Json WriteObjectRef(const GameObject* go) {
  if (!go) return nullptr;
  return PathOfObject(go);
}

Json WriteComponentRef(const Component* c) {
  if (!c) return nullptr;
  if (c->gameObject() && static_cast<const Component*>(c->gameObject()->transform()) == c)
    return PathOfObject(c->gameObject());  // a transform is its object, as scene data writes it
  const TypeInfo* t = Registry::TypeOf(c);
  // The form SplitComponentPath takes apart, such as "World/Lamp:Light". A component without an
  // object has an empty path before the colon.
  return PathOfObject(c->gameObject()) + ":" + (t ? t->name : std::string(c->TypeName()));
}

Json WriteAssetRef(const Asset* a) {
  if (!a) return nullptr;
  return a->path.empty() ? a->name : a->path;
}

Json WriteVector3(Vector3 v) { return Json::array({v.x, v.y, v.z}); }

Json WriteColor(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }

// Gives two counts for inspection, not the list of calls that ReadSceneEvent reads.
Json WriteSceneEvent(const SceneEvent& ev) {
  return Json{{"calls", ev.persistentCount()}, {"listeners", ev.listenerCount()}};
}

}  // namespace eng::data
