/*
 * Chooses how a value is read or written from its C++ type at compile time, so registrations need
 * not state a field's kind. The builders in Registry.h wrap Read and Write in closures; these pick
 * a branch by type and pass the work to non-template functions, recursing for list elements.
 * Operations run in two stages: MakeOp's bind converts JSON arguments into a tuple while a
 * ReadContext is at hand, and the closure it returns calls the function later without either. Bad
 * data travels as DataError, which gains its position on the way out.
 */
#pragma once
// The template machinery of the reflection registry: reading and writing every field kind,
// component and asset pointers, and binding operations to their arguments. Included by
// platform/data/Registry.h after its declarations; include that, not this.

namespace eng {
namespace data {

namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using type = T; };
template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type { using type = T; };

// Passed as a plain function pointer, which lets the non-template ReadComponentRef test for T. The
// dynamic_cast also finds interfaces that are not themselves derived from Component.
template <class T>
bool IsA(Component* c) {
  return dynamic_cast<T*>(c) != nullptr;
}

template <class T>
std::string NiceName() {
  if constexpr (requires { T::kTypeName; }) return T::kTypeName;
  else return TypeDisplayName(typeid(T));
}

// A component pointer (or interface a component may implement) read from a reference.
template <class T>
T* ReadComponentPtr(const JsonView& j, ReadContext& ctx) {
  // The temporary string behind c_str() lives only until this call returns, so the reader must not
  // keep the pointer.
  Component* c = ReadComponentRef(j, ctx, NiceName<T>().c_str(), &IsA<T>);
  return c ? dynamic_cast<T*>(c) : nullptr;
}

template <class P>
std::shared_ptr<P> CastAsset(const std::shared_ptr<Asset>& a, const JsonView& j) {
  if (!a) return nullptr;
  auto p = std::dynamic_pointer_cast<P>(a);
  // ThrowWrongAsset does not return, so a null result can only mean that the reference itself was
  // null.
  if (!p) ThrowWrongAsset(j, *a, typeid(P));
  return p;
}

// GameObject and Prefab are matched first: Prefab is only forward declared in Registry.h, while
// the base-class and polymorphic tests below need a complete type.
template <class P>
P* ReadPointer(const JsonView& j, ReadContext& ctx) {
  if constexpr (std::is_same_v<P, GameObject>) {
    return ReadObjectRef(j, ctx);
  } else if constexpr (std::is_same_v<P, Prefab>) {
    return ReadTemplateRef(j, ctx);
  } else if constexpr (std::is_base_of_v<Asset, P>) {
    // Assets live for the run in the database, so a raw pointer stays valid.
    return CastAsset<P>(ReadAssetRef(j, ctx, typeid(P)), j).get();
  } else {
    static_assert(std::is_polymorphic_v<P>, "pointer fields must point to objects, components or assets");
    return ReadComponentPtr<P>(j, ctx);
  }
}

// Operation arguments are kept as values; object pointers become weak handles so a call set
// up at load time does nothing harmful when its argument object is gone.
template <class A>
struct ArgStore {
  using Decayed = std::remove_cvref_t<A>;
  // Pointers to classes outside the Object hierarchy stay raw, so their targets must outlive the
  // bound call.
  static constexpr bool kObjectPtr =
      std::is_pointer_v<Decayed> && std::is_base_of_v<Object, std::remove_pointer_t<Decayed>>;
  using type = std::conditional_t<kObjectPtr, Ref<std::remove_pointer_t<Decayed>>, Decayed>;
  // Returns by value, so an operation that moves from or changes its argument leaves the stored
  // one intact for the next run.
  static Decayed Get(const type& v) {
    if constexpr (kObjectPtr) return v.Get();
    else return v;
  }
};

template <class A>
std::string ArgName() {
  using D = std::remove_cvref_t<A>;
  // bool is also an integral type, so it has to be tested before the branch that answers "int".
  if constexpr (std::is_same_v<D, bool>) return "bool";
  else if constexpr (std::is_same_v<D, std::string>) return "string";
  else if constexpr (std::is_integral_v<D>) return "int";
  else if constexpr (std::is_floating_point_v<D>) return "float";
  else if constexpr (std::is_enum_v<D>) {
    // This runs while the operation is being registered, so an enum whose own static initialiser
    // comes later appears as "enum". Only message text depends on it.
    const EnumInfo* e = Registry::FindEnum(typeid(D));
    return e ? e->name : "enum";
  } else if constexpr (std::is_pointer_v<D>) return std::string(NiceName<std::remove_pointer_t<D>>()) + "*";
  else return NiceName<D>();
}

template <class T, class... A, std::size_t... I>
OpInfo MakeOp(std::string name, std::function<void(T&, A...)> fn, std::index_sequence<I...>) {
  OpInfo info;
  info.name = name;
  info.arity = sizeof...(A);
  {
    std::string sig = "(";
    // k is zero just for the first argument, so the comma precedes later ones: a string and an int
    // give "(string, int)", no arguments give "()".
    std::size_t k = 0;
    ((sig += (k++ ? ", " : "") + ArgName<A>()), ...);
    info.signature = sig + ")";
  }
  info.bind = [fn, name, arity = info.arity, sig = info.signature](const JsonView& args,
                                                                   ReadContext& ctx) -> BoundCall {
    static const Json empty = Json::array();
    const JsonView a = args.is_null() ? JsonView(empty) : args;
    if (!a.is_array())
      throw DataError("operation \"" + name + "\": args must be a list, got " + JsonTypeName(a));
    // Must come before the reads below, which index a[I] for every parameter without a bounds
    // check of their own.
    if (static_cast<int>(a.size()) != arity)
      throw DataError("operation \"" + name + "\" takes " + std::to_string(arity) + " argument" +
                      (arity == 1 ? "" : "s") + " " + sig + ", " + std::to_string(a.size()) +
                      " given");
    std::tuple<typename ArgStore<A>::type...> stored;
    (
        [&] {
          // The comma fold runs left to right, so the first bad argument is the one reported. If
          // the second argument is a list whose third element is bad, e.where() is "[2]" and the
          // message says "argument 2[2]".
          std::remove_cvref_t<A> v{};
          try {
            Read(v, a[I], ctx);
          } catch (const DataError& e) {
            throw DataError("operation \"" + name + "\" argument " + std::to_string(I + 1) + e.where() +
                            ": " + e.message());
          }
          std::get<I>(stored) = typename ArgStore<A>::type(v);
        }(),
        ...);
    // Captures copies of the function and the arguments, so the call can run repeatedly after the
    // JSON and the context are gone. A null component, or one that is not a T, makes it do
    // nothing.
    return [fn, stored](Component* c) {
      // Relies on RegisterComponent having set fromComponent, so operations belong on component
      // and transform types. The void pointer comes from a T*, which makes the static_cast below
      // exact.
      void* p = c ? Registry::Find(typeid(T))->fromComponent(c) : nullptr;
      if (!p) return;
      fn(*static_cast<T*>(p), ArgStore<A>::Get(std::get<I>(stored))...);
    };
  };
  return info;
}

// Takes a lambda's parameter list from its call operator; the two specialisations cover ordinary
// and mutable lambdas. A generic lambda has no single operator to inspect and will not compile
// here.
template <class F> struct CallableTraits : CallableTraits<decltype(&F::operator())> {};
template <class C, class R, class S, class... A>
struct CallableTraits<R (C::*)(S&, A...) const> {
  using Self = S;
  using Args = std::tuple<A...>;
};
template <class C, class R, class S, class... A>
struct CallableTraits<R (C::*)(S&, A...)> {
  using Self = S;
  using Args = std::tuple<A...>;
};

}  // namespace detail

template <class T>
void Read(T& out, const JsonView& j, ReadContext& ctx) {
  using detail::IsRef;
  using detail::IsShared;
  using detail::IsVector;
  if constexpr (std::is_same_v<T, bool>) {
    ReadBool(out, j);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    // The narrowing cast relies on the result lying within the limits passed, such as -128 to 127
    // for int8_t.
    out = static_cast<T>(ReadInteger(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::is_integral_v<T>) {
    out = static_cast<T>(ReadUnsigned(j, std::numeric_limits<T>::max()));
  } else if constexpr (std::is_floating_point_v<T>) {
    out = static_cast<T>(ReadNumber(j));
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<T>(ReadEnumValue(typeid(T), j));
  } else if constexpr (std::is_same_v<T, std::string>) {
    ReadString(out, j);
  } else if constexpr (std::is_same_v<T, Vector2>) {
    ReadVector2(out, j);
  } else if constexpr (std::is_same_v<T, Vector3>) {
    ReadVector3(out, j);
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    ReadQuaternion(out, j);
  } else if constexpr (std::is_same_v<T, Color>) {
    ReadColor(out, j);
  } else if constexpr (std::is_same_v<T, LayerMask>) {
    ReadLayerMask(out, j);
  } else if constexpr (std::is_same_v<T, SceneEvent>) {
    ReadSceneEvent(out, j, ctx);
  } else if constexpr (std::is_same_v<T, Json>) {
    out = j.ToJson();
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) throw DataError("expected a list, got " + JsonTypeName(j));
    // Filled aside and moved into out at the end, so a bad element leaves the old list untouched
    // and a good read replaces it rather than appending.
    T v;
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        // Read needs a real T&, which std::vector<bool> cannot give for its elements, hence the
        // separate value.
        typename T::value_type e{};
        Read(e, j[i], ctx);
        v[i] = std::move(e);
      } catch (const DataError& e) {
        // Each level adds its index in front: a bad item 3 inside list 1 leaves the inner loop as
        // "[3]" and the outer one as "[1][3]".
        throw e.Prefixed("[" + std::to_string(i) + "]");
      }
    }
    out = std::move(v);
  } else if constexpr (std::is_pointer_v<T>) {
    out = detail::ReadPointer<std::remove_cv_t<std::remove_pointer_t<T>>>(j, ctx);
  } else if constexpr (IsRef<T>::value) {
    out = detail::ReadPointer<typename IsRef<T>::type>(j, ctx);
  } else if constexpr (IsShared<T>::value) {
    using A = typename IsShared<T>::type;
    static_assert(std::is_base_of_v<Asset, A>, "shared_ptr fields hold assets");
    out = detail::CastAsset<A>(ReadAssetRef(j, ctx, typeid(A)), j);
  } else {
    static_assert(std::is_class_v<T>, "unsupported field kind");
    // The reader gets only an untyped address, so the typeid passed must be exactly that of out.
    ReadStruct(typeid(T), &out, j, ctx);
  }
}

template <class T>
Json Write(const T& v) {
  using detail::IsRef;
  using detail::IsShared;
  using detail::IsVector;
  if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string> ||
                std::is_same_v<T, Json>) {
    return Json(v);
  } else if constexpr (std::is_enum_v<T>) {
    return WriteEnumValue(typeid(T), static_cast<int64_t>(v));
  } else if constexpr (std::is_same_v<T, Vector2>) {
    return Json::array({v.x, v.y});
  } else if constexpr (std::is_same_v<T, Vector3>) {
    return WriteVector3(v);
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    // Written as three Euler angles, a form the quaternion reader also accepts.
    return WriteVector3(v.EulerAngles());
  } else if constexpr (std::is_same_v<T, Color>) {
    return WriteColor(v);
  } else if constexpr (std::is_same_v<T, LayerMask>) {
    return Json(v.value);
  } else if constexpr (std::is_same_v<T, SceneEvent>) {
    return WriteSceneEvent(v);
  } else if constexpr (IsVector<T>::value) {
    Json out = Json::array();
    // The cast makes Write deduce the element type even where a std::vector<bool> iterator yields
    // a proxy.
    for (const auto& e : v) out.push_back(Write(static_cast<const typename T::value_type&>(e)));
    return out;
  } else if constexpr (std::is_pointer_v<T>) {
    using P = std::remove_cv_t<std::remove_pointer_t<T>>;
    // For an interface pointer the dynamic_cast crosses over to the Component side of the object,
    // and gives null when there is none.
    if constexpr (std::is_same_v<P, GameObject>) return WriteObjectRef(v);
    else if constexpr (std::is_base_of_v<Asset, P>) return WriteAssetRef(v);
    else return WriteComponentRef(dynamic_cast<const Component*>(v));
  } else if constexpr (IsRef<T>::value) {
    return Write(v.Get());
  } else if constexpr (IsShared<T>::value) {
    return WriteAssetRef(v.get());
  } else {
    return WriteStruct(typeid(T), &v);
  }
}

}  // namespace data
}  // namespace eng
