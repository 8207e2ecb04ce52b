#pragma once
// The reflection registry: every class that scene data can name registers its fields and
// operations here, next to its definition, from a static initialiser:
//
//   class Garbage_Item : public eng::Component, public AssignEvents {
//     VOSTREL_COMPONENT(Garbage_Item)      // TypeName(), kTypeName; leaves access public
//     ...
//   };
//   REGISTER_COMPONENT(Garbage_Item)        // in the .cpp
//       .base<Pick_Item>()                   // fields and operations of a registered base
//       .field("hud", &Garbage_Item::hud)
//       .field("odd", [](Garbage_Item& self, const eng::data::JsonView& j, eng::data::ReadContext& ctx) {...})
//       .property("text", &Garbage_Item::SetText)   // read the setter's argument, call it
//       .op("PICK", &Garbage_Item::PICK);             // void() or void(args...) by value
//   REGISTER_STRUCT(TaskList).field("taskMainEnum", &TaskList::taskMainEnum);
//   REGISTER_ENUM(TaskMainEnum, {{"THROW_GARBAGE", TaskMainEnum::THROW_GARBAGE}, ...});
//   REGISTER_ASSET(TaskScriptables).field("taskLists", &TaskScriptables::taskLists);
//   REGISTER_TRANSFORM(RectTransform).field("anchorMin", &RectTransform::anchorMin);
//
// Field kinds read from JSON: bool, integers, float, double, std::string, registered enums (name
// or number), Vector2/3 ([x,y(,z)]), Quaternion ([x,y,z] Euler degrees or [x,y,z,w]), Color
// ([r,g,b(,a)] 0..1 or "#RRGGBB[AA]"), LayerMask, SceneEvent, std::vector of any kind, registered
// structs, GameObject* / Ref<GameObject>, component pointers and Ref<T> ("Path/To/Object" or
// "Path/To/Object:Type"), Prefab* (templates by name), asset pointers and shared_ptr of Asset
// subclasses (by name or path below assets/). Reference paths are described in docs/scene-data.md.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneEvent.h"
#include "platform/core/Transform.h"
#include "platform/data/Asset.h"
#include "platform/data/JsonView.h"
#include "platform/data/LayerMask.h"

namespace eng {

class Prefab;  // platform/data/Prefab.h

namespace data {

using Json = nlohmann::json;

// A callable borrowed for the length of one call (no copy, no allocation); empty when made
// from nullptr.
template <class Sig>
class FunctionRef;
template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  FunctionRef(std::nullptr_t) {}  // NOLINT
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
  FunctionRef(F&& f)  // NOLINT: converts like std::function
      : obj_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...); }) {}
  explicit operator bool() const { return call_ != nullptr; }
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_ = nullptr;
  R (*call_)(void*, A...) = nullptr;
};

// A problem with scene data. `where` grows outwards ("[2].taskMainEnum") as the error passes
// through list and record readers; the loader adds file, object path, component and field.
class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& message) : std::runtime_error(message), message_(message) {}
  DataError(std::string where, const std::string& message)
      : std::runtime_error(message), where_(std::move(where)), message_(message) {}
  const std::string& where() const { return where_; }
  const std::string& message() const { return message_; }
  // The same error, one level further out ("[3]" or ".fieldName").
  DataError Prefixed(const std::string& outer) const { return DataError(outer + where_, message_); }

 private:
  std::string where_;
  std::string message_;
};

// What a field reader may ask of the load in progress (a scene, a template instance, a data
// asset or a run-time call). Every Resolve throws DataError when it cannot answer.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // The object a reference path names (see docs/scene-data.md); nullptr for "" or null.
  virtual GameObject* ResolveObject(const std::string& path) = 0;
  // An asset of (or convertible to) type `want` by name or path; never nullptr.
  virtual std::shared_ptr<Asset> ResolveAsset(const std::string& nameOrPath,
                                              const std::type_info& want) = 0;
  // A template by name or path; never nullptr.
  virtual Prefab* ResolveTemplate(const std::string& nameOrPath) = 0;
  // A non-fatal remark about the data (logged with file and path by the loader).
  virtual void Warn(const std::string& message) { (void)message; }
};

// ---- type descriptions -----------------------------------------------------------------------

enum class TypeKind { Component, Struct, Asset, Transform };

struct FieldInfo {
  std::string name;
  // Reads `j` into the field of the object at `self` (a pointer to the registering type).
  std::function<void(void* self, const JsonView& j, ReadContext& ctx)> read;
  // The field's current value as JSON (inspection); empty for setters and custom readers.
  std::function<Json(const void* self)> write;
};

using BoundCall = std::function<void(Component*)>;

struct OpInfo {
  std::string name;
  int arity = 0;
  std::string signature;  // "(string, int)" for messages
  // Converts the arguments now (references resolve here) into a call for later.
  std::function<BoundCall(const JsonView& args, ReadContext& ctx)> bind;
};

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Struct;
  std::type_index type = typeid(void);
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  struct Base {
    std::type_index type;
    void* (*up)(void*);  // pointer to this type -> pointer to the base
  };
  std::vector<Base> bases;

  // Components and transforms: a new instance (nullptr for abstract types).
  std::function<std::unique_ptr<Component>()> createComponent;
  // Data assets: a new instance.
  std::function<std::shared_ptr<Asset>()> createAsset;
  // Components: the component seen as this type (nullptr when it is not one).
  void* (*fromComponent)(Component*) = nullptr;
  // Assets: the asset seen as this type (nullptr when it is not one).
  void* (*fromAsset)(Asset*) = nullptr;

  // A field of this type or of a registered base; `self` is adjusted to the owner's pointer.
  const FieldInfo* FindField(std::string_view field, void*& self) const;
  const OpInfo* FindOp(std::string_view op) const;
  // Every field name, own first, then inherited (for "did you mean" messages and docs).
  std::vector<std::string> FieldNames() const;
  // True when this type is `other` or derives from it through registered bases.
  bool IsOrDerivesFrom(const TypeInfo& other) const;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
  // Value of a name; false when unknown.
  bool Parse(std::string_view s, int64_t& out) const;
  bool Contains(int64_t v) const;
};

class Registry {
 public:
  static TypeInfo& Add(std::string name, TypeKind kind, std::type_index type);
  static void AddEnum(std::type_index type, EnumInfo info);
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index type);
  static const EnumInfo* FindEnum(std::type_index type);
  // Every registered type (for docs and checks).
  static std::vector<const TypeInfo*> All();
  // Creates a registered component by type name; nullptr when unknown or abstract.
  static std::unique_ptr<Component> CreateComponent(std::string_view name);
  // The registered type of a live component (most derived registered one), or nullptr.
  static const TypeInfo* TypeOf(const Component* c);
};

// Reads the keys of the JSON object `obj` into the fields of `self` (a pointer to type `t`), in
// registration order with base fields first, so setters see the values they depend on already
// set. Keys for which skip(key) holds are left alone. A bad value calls onError(key, &error)
// and the field keeps its value; a key that names no field calls onError(key, nullptr).
void FillFields(const TypeInfo& t, void* self, const JsonView& obj, ReadContext& ctx,
                FunctionRef<bool(std::string_view)> skip,
                FunctionRef<void(const std::string&, const DataError*)> onError);

// Reads one value of any supported kind (see the top of this file); throws DataError.
template <class T>
void Read(T& out, const JsonView& j, ReadContext& ctx);

// Finds the component named by `typeName` (its registered type or a registered base) on `go`.
Component* FindComponentByType(GameObject* go, std::string_view typeName);
// Splits "Path/To/Object:Type" into path and type (type "" when absent).
void SplitComponentPath(const std::string& ref, std::string& path, std::string& type);

// Runs a registered operation by name now; args is a JSON array converted like scene data,
// references resolving through GameObject::Find. False (with `error`) when it cannot run.
bool CallOp(Component* c, const std::string& op, const Json& args, std::string* error = nullptr);

// Reads a scene event: a list of {"target", "component", "op", "args"} calls.
void ReadSceneEvent(SceneEvent& ev, const JsonView& j, ReadContext& ctx);

// Writes one value of any supported kind as JSON, the way scene data would name it (enums by
// name, references as paths "Path/To/Object[:Type]", assets by name, rotations as Euler degrees).
template <class T>
Json Write(const T& v);

// ---- value writers (Registry.cpp) ------------------------------------------------------------

Json WriteEnumValue(const std::type_info& type, int64_t v);
Json WriteStruct(const std::type_info& type, const void* self);
Json WriteObjectRef(const GameObject* go);
Json WriteComponentRef(const Component* c);
Json WriteAssetRef(const Asset* a);
Json WriteVector3(Vector3 v);
Json WriteColor(Color c);
Json WriteSceneEvent(const SceneEvent& ev);

// ---- value readers (Registry.cpp) ------------------------------------------------------------

void ReadBool(bool& out, const JsonView& j);
int64_t ReadInteger(const JsonView& j, int64_t lo, int64_t hi);
uint64_t ReadUnsigned(const JsonView& j, uint64_t hi);
double ReadNumber(const JsonView& j);
void ReadString(std::string& out, const JsonView& j);
void ReadVector2(Vector2& out, const JsonView& j);
void ReadVector3(Vector3& out, const JsonView& j);
void ReadQuaternion(Quaternion& out, const JsonView& j);
void ReadColor(Color& out, const JsonView& j);
void ReadLayerMask(LayerMask& out, const JsonView& j);
int64_t ReadEnumValue(const std::type_info& type, const JsonView& j);
void ReadStruct(const std::type_info& type, void* self, const JsonView& j, ReadContext& ctx);
// Reference helpers: "" / null give nullptr; otherwise the target or a DataError.
GameObject* ReadObjectRef(const JsonView& j, ReadContext& ctx);
Component* ReadComponentRef(const JsonView& j, ReadContext& ctx, const char* wantName,
                            bool (*matches)(Component*));
Prefab* ReadTemplateRef(const JsonView& j, ReadContext& ctx);
std::shared_ptr<Asset> ReadAssetRef(const JsonView& j, ReadContext& ctx, const std::type_info& want);
std::string JsonTypeName(const JsonView& j);
// The name messages use for a C++ type: its registered name, else the demangled class name.
std::string TypeDisplayName(const std::type_info& t);
[[noreturn]] void ThrowWrongAsset(const JsonView& j, const Asset& got, const std::type_info& want);

}  // namespace data
}  // namespace eng

// How fields, references and operations are read, written and called (the template machinery
// behind Read, Write and TypeBuilder).
#include "platform/data/RegistryDetail.h"

namespace eng {
namespace data {

// ---- registration builders -------------------------------------------------------------------

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  // A public field, read with the kind of the member (members of base classes work too).
  template <class M, class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& field(const char* name, M B::*member) {
    info_->fields.push_back({name,
                             [member](void* self, const JsonView& j, ReadContext& ctx) {
                               Read(static_cast<T*>(self)->*member, j, ctx);
                             },
                             [member](const void* self) { return Write(static_cast<const T*>(self)->*member); }});
    return *this;
  }

  // A field with its own reader: fn(T&, const JsonView&, ReadContext&) or fn(T&, const JsonView&).
  // Throw DataError for bad values.
  template <class F>
    requires(std::is_invocable_v<F, T&, const JsonView&, ReadContext&> ||
             std::is_invocable_v<F, T&, const JsonView&>)
  TypeBuilder& field(const char* name, F fn) {
    info_->fields.push_back({name, [fn](void* self, const JsonView& j, ReadContext& ctx) {
                               if constexpr (std::is_invocable_v<F, T&, const JsonView&, ReadContext&>)
                                 fn(*static_cast<T*>(self), j, ctx);
                               else
                                 fn(*static_cast<T*>(self), j);
                             },
                             {}});  // no write-back: a custom reader's value has no one JSON form
    return *this;
  }

  // A value set through a setter (void SetX(V)): V is read like a field, then the setter runs.
  template <class R, class B, class V>
    requires std::is_base_of_v<B, T>
  TypeBuilder& property(const char* name, R (B::*setter)(V)) {
    info_->fields.push_back({name, [setter](void* self, const JsonView& j, ReadContext& ctx) {
                               std::remove_cvref_t<V> v{};
                               Read(v, j, ctx);
                               (static_cast<T*>(self)->*setter)(std::move(v));
                             },
                             {}});  // no write-back: a setter has no getter to read
    return *this;
  }

  // An operation scene data can call: a member function (of T or a base) taking values that
  // read like fields; its return value is dropped.
  template <class R, class B, class... A>
    requires std::is_base_of_v<B, T>
  TypeBuilder& op(const char* name, R (B::*fn)(A...)) {
    return AddOp<A...>(name, [fn](T& self, A... a) { (self.*fn)(std::forward<A>(a)...); });
  }
  template <class R, class B, class... A>
    requires std::is_base_of_v<B, T>
  TypeBuilder& op(const char* name, R (B::*fn)(A...) const) {
    return AddOp<A...>(name, [fn](T& self, A... a) { (self.*fn)(std::forward<A>(a)...); });
  }
  // An operation written as a lambda taking (T&, args...).
  template <class F>
    requires requires { &F::operator(); }
  TypeBuilder& op(const char* name, F fn) {
    using Traits = detail::CallableTraits<F>;
    return OpFromTuple(name, fn, static_cast<typename Traits::Args*>(nullptr));
  }

  // Inherits the fields and operations registered for base class B (registration order of B
  // does not matter: bases are looked up when a field is read).
  template <class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& base() {
    info_->bases.push_back(
        {typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }});
    return *this;
  }

  TypeInfo& info() { return *info_; }

 private:
  template <class... A, class F>
  TypeBuilder& AddOp(const char* name, F fn) {
    info_->ops.push_back(detail::MakeOp<T, A...>(name, std::function<void(T&, A...)>(fn),
                                                 std::index_sequence_for<A...>{}));
    return *this;
  }
  template <class F, class... A>
  TypeBuilder& OpFromTuple(const char* name, F fn, std::tuple<A...>*) {
    return AddOp<A...>(name, fn);
  }

  TypeInfo* info_;
};

// Strips a namespace ("eng::Button" -> "Button") from a macro's type spelling.
std::string ShortTypeName(const char* spelled);

template <class T>
TypeBuilder<T> RegisterComponent(const char* spelled, TypeKind kind = TypeKind::Component) {
  static_assert(std::is_base_of_v<Component, T>, "REGISTER_COMPONENT needs a Component");
  TypeInfo& info = Registry::Add(ShortTypeName(spelled), kind, typeid(T));
  if constexpr (!std::is_abstract_v<T>) {
    static_assert(std::is_default_constructible_v<T>, "components must be default constructible");
    info.createComponent = [] { return std::unique_ptr<Component>(new T()); };
  }
  info.fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
  return TypeBuilder<T>(info);
}

template <class T>
TypeBuilder<T> RegisterStruct(const char* spelled) {
  static_assert(std::is_default_constructible_v<T>, "records must be default constructible");
  return TypeBuilder<T>(Registry::Add(ShortTypeName(spelled), TypeKind::Struct, typeid(T)));
}

template <class T>
TypeBuilder<T> RegisterAsset(const char* spelled) {
  static_assert(std::is_base_of_v<Asset, T>, "REGISTER_ASSET needs an Asset");
  TypeInfo& info = Registry::Add(ShortTypeName(spelled), TypeKind::Asset, typeid(T));
  if constexpr (!std::is_abstract_v<T>)
    info.createAsset = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
  info.fromAsset = [](Asset* a) -> void* { return dynamic_cast<T*>(a); };
  return TypeBuilder<T>(info);
}

template <class E>
bool RegisterEnum(const char* spelled, std::initializer_list<std::pair<const char*, E>> values) {
  static_assert(std::is_enum_v<E>, "REGISTER_ENUM needs an enum");
  EnumInfo info;
  info.name = ShortTypeName(spelled);
  for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int64_t>(v));
  Registry::AddEnum(typeid(E), std::move(info));
  return true;
}

}  // namespace data
}  // namespace eng

#define VOSTREL_DATA_CAT2(a, b) a##b
#define VOSTREL_DATA_CAT(a, b) VOSTREL_DATA_CAT2(a, b)
#define VOSTREL_DATA_UNIQUE VOSTREL_DATA_CAT(vostrel_registration_, __COUNTER__)

// VOSTREL_COMPONENT (platform/core/Component.h) and VOSTREL_ASSET (platform/data/Asset.h) go in
// class bodies; headers include those, and only the .cpp that registers includes this file.

// At namespace scope in a .cpp; chain .field / .property / .op / .base.
#define REGISTER_COMPONENT(T) \
  [[maybe_unused]] static auto VOSTREL_DATA_UNIQUE = ::eng::data::RegisterComponent<T>(#T)
#define REGISTER_TRANSFORM(T)                                     \
  [[maybe_unused]] static auto VOSTREL_DATA_UNIQUE =              \
      ::eng::data::RegisterComponent<T>(#T, ::eng::data::TypeKind::Transform)
#define REGISTER_STRUCT(T) \
  [[maybe_unused]] static auto VOSTREL_DATA_UNIQUE = ::eng::data::RegisterStruct<T>(#T)
#define REGISTER_ASSET(T) \
  [[maybe_unused]] static auto VOSTREL_DATA_UNIQUE = ::eng::data::RegisterAsset<T>(#T)
#define REGISTER_ENUM(E, ...) \
  [[maybe_unused]] static bool VOSTREL_DATA_UNIQUE = ::eng::data::RegisterEnum<E>(#E, __VA_ARGS__)
