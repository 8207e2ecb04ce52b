#pragma once
// A read-only view of a JSON value, over either of two stores: a nlohmann::json value (small
// documents, values made in code) or a JsonDocument, a compact read-only copy of a large file
// (scenes, templates, data assets) made straight from simdjson's parse. A scene of 10,000
// objects as nlohmann values is a few hundred thousand heap blocks whose walk and free cost more
// than the rest of its load; a JsonDocument is a handful of large blocks.
//
// The view answers as nlohmann::json does (same kinds, numbers, sizes; object keys in sorted
// order, a repeated key keeping its last value), so every reader behaves the same on either store.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::data {

enum class JsonKind : uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };

struct JsonMember;

// One value of a JsonDocument.
struct JsonNode {
  JsonKind kind = JsonKind::Null;
  uint32_t size = 0;  // bytes of a string, items of a list, members of an object
  union {
    bool b;
    int64_t i;
    uint64_t u;
    double d;
    const char* s;
    const JsonNode* items;
    const JsonMember* members;  // sorted by key, keys unique
  };
  JsonNode() : u(0) {}
};

struct JsonMember {
  const char* key;
  uint32_t keyLen;
  JsonNode value;
  std::string_view Key() const { return {key, keyLen}; }
};

class JsonView {
 public:
  JsonView();  // null
  JsonView(const nlohmann::json& j) : j_(&j) {}  // NOLINT: a nlohmann value is a view's source
  explicit JsonView(const JsonNode* n) : n_(n) {}

  bool is_null() const { return n_ ? n_->kind == JsonKind::Null : j_->is_null(); }
  bool is_boolean() const { return n_ ? n_->kind == JsonKind::Bool : j_->is_boolean(); }
  bool is_number() const {
    return n_ ? n_->kind == JsonKind::Int || n_->kind == JsonKind::Uint || n_->kind == JsonKind::Float
              : j_->is_number();
  }
  // Whole numbers, signed or unsigned (as nlohmann's is_number_integer).
  bool is_number_integer() const {
    return n_ ? n_->kind == JsonKind::Int || n_->kind == JsonKind::Uint : j_->is_number_integer();
  }
  bool is_number_unsigned() const { return n_ ? n_->kind == JsonKind::Uint : j_->is_number_unsigned(); }
  bool is_number_float() const { return n_ ? n_->kind == JsonKind::Float : j_->is_number_float(); }
  bool is_string() const { return n_ ? n_->kind == JsonKind::String : j_->is_string(); }
  bool is_array() const { return n_ ? n_->kind == JsonKind::Array : j_->is_array(); }
  bool is_object() const { return n_ ? n_->kind == JsonKind::Object : j_->is_object(); }
  JsonKind kind() const;

  // As nlohmann: 0 for null, the count for lists and objects, 1 for anything else.
  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // Item i of a list (null past the end or when not a list).
  JsonView operator[](std::size_t i) const;

  // The text of a string ("" when not a string); valid while the store lives.
  std::string_view str() const;
  // Numbers and bools converted as nlohmann's get<T>() converts them.
  template <class T>
    requires(std::is_arithmetic_v<T>)
  T get() const {
    if (!n_) return j_->get<T>();
    switch (n_->kind) {
      case JsonKind::Bool: return static_cast<T>(n_->b);
      case JsonKind::Int: return static_cast<T>(n_->i);
      case JsonKind::Uint: return static_cast<T>(n_->u);
      case JsonKind::Float: return static_cast<T>(n_->d);
      default: return T{};
    }
  }
  template <class T>
    requires(std::is_same_v<T, std::string>)
  T get() const {
    return std::string(str());
  }

  // Objects: iteration in key order; lists: in item order.
  class iterator;
  using const_iterator = iterator;
  iterator begin() const;
  iterator end() const;
  // The member named `key` of an object, or end() (also when not an object).
  iterator find(std::string_view key) const;
  bool contains(std::string_view key) const;

  // A copy as a nlohmann value (the same value and number kinds).
  nlohmann::json ToJson() const;
  // As nlohmann's dump() of the same value.
  std::string dump() const { return ToJson().dump(); }

  // The node this view reads, or nullptr when it reads a nlohmann value.
  const JsonNode* node() const { return n_; }
  const nlohmann::json* json() const { return j_; }

 private:
  const JsonNode* n_ = nullptr;
  const nlohmann::json* j_ = nullptr;
};

// key() is "" for list items.
class JsonView::iterator {
 public:
  using difference_type = std::ptrdiff_t;
  using value_type = JsonView;
  iterator() = default;
  std::string_view key() const;
  JsonView value() const { return cur_; }
  const JsonView& operator*() const { return cur_; }
  const JsonView* operator->() const { return &cur_; }
  iterator& operator++();
  bool operator==(const iterator& o) const {
    return n_ ? pos_ == o.pos_ : (j_ == o.j_ && (!j_ || jit_ == o.jit_));
  }
  bool operator!=(const iterator& o) const { return !(*this == o); }

 private:
  friend class JsonView;
  void Load();
  const JsonNode* n_ = nullptr;  // the list or object iterated (node store)
  std::size_t pos_ = 0;
  const nlohmann::json* j_ = nullptr;  // the value iterated (nlohmann store)
  nlohmann::json::const_iterator jit_;
  JsonView cur_;
};

inline bool JsonView::contains(std::string_view key) const { return find(key) != end(); }

// A parsed document of the node store: a few large blocks, freed at once.
class JsonDocument {
 public:
  JsonDocument();
  ~JsonDocument();
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;

  // Parses `text` with simdjson. The value, its number kinds and every error line are those of
  // ParseJsonText (platform/data/JsonFile.h): text that simdjson rejects, text nested too deep
  // and text holding a \u escape of a surrogate are parsed the usual way (a sound document of
  // that kind is then kept as a nlohmann value). "-0" reads as the unsigned 0.
  bool Parse(const std::string& text, std::string& error);
  bool ReadFile(const std::string& fullPath, std::string& error);

  JsonView root() const;

  // A node made for the duration of a build: an object of one member {key: value}, where
  // `value` must be a node of this or a longer-lived document.
  JsonView MakeObject(std::string_view key, const JsonNode& value);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::data
