/*
 * Parses JSON text into a compact node tree and gives one view type over either that tree or an
 * nlohmann value. Parse tries simdjson first and copies its result into blocks owned by the
 * document; text that this route cannot take goes through the usual parser and is kept as an
 * nlohmann value. A JsonView works on `n_` (a node) when that is set and on `j_` (an nlohmann
 * value) otherwise, and its accessors behave alike on both. Views and iterators point into that
 * storage, so they must not outlive it. Object members are kept sorted by key without repeats,
 * which find relies on for its binary search.
 */
#include "platform/data/JsonView.h"

#include <algorithm>
#include <cstring>

#include <simdjson.h>

#include "platform/data/JsonFile.h"

namespace eng::data {

namespace {

// Default-made views point here, so `n_` is set in them and the accessors need no case for an
// empty view.
const JsonNode kNullNode{};

bool IsContainer(const JsonNode* n) { return n->kind == JsonKind::Array || n->kind == JsonKind::Object; }

// A \u escape in the surrogate range (D800-DFFF), which simdjson and the usual parse judge
// differently (see JsonFile.cpp). An escaped backslash before "u" counts too: such text only
// takes the slower parse, with the same result.
bool HasSurrogateEscape(std::string_view text) {
  for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 1)) {
    if (i + 3 >= text.size() || text[i + 1] != 'u' || (text[i + 2] != 'd' && text[i + 2] != 'D')) continue;
    // Setting bit 0x20 lowers A-F to a-f and leaves digits unchanged, since '0' to '9' already
    // have it.
    char h = static_cast<char>(text[i + 3] | 0x20);
    if ((h >= '8' && h <= '9') || (h >= 'a' && h <= 'f')) return true;
  }
  return false;
}

}  // namespace

// [SECTION] view

JsonView::JsonView() : n_(&kNullNode) {}

JsonKind JsonView::kind() const {
  if (n_) return n_->kind;
  switch (j_->type()) {
    case nlohmann::json::value_t::boolean: return JsonKind::Bool;
    case nlohmann::json::value_t::number_integer: return JsonKind::Int;
    case nlohmann::json::value_t::number_unsigned: return JsonKind::Uint;
    case nlohmann::json::value_t::number_float: return JsonKind::Float;
    case nlohmann::json::value_t::string: return JsonKind::String;
    case nlohmann::json::value_t::array: return JsonKind::Array;
    case nlohmann::json::value_t::object: return JsonKind::Object;
    // Besides null, this takes nlohmann's binary and discarded values, which have no kind of their
    // own here.
    default: return JsonKind::Null;
  }
}

std::size_t JsonView::size() const {
  if (!n_) return j_->size();
  if (n_->kind == JsonKind::Null) return 0;
  // A single value counts as 1, as in nlohmann; end() uses this so that a loop over a number runs
  // once and a loop over null not at all.
  return IsContainer(n_) ? n_->size : 1;
}

// A wrong kind or an index past the end gives a null view, so lookups can be chained without a
// check at each step.
JsonView JsonView::operator[](std::size_t i) const {
  if (!n_) {
    if (!j_->is_array() || i >= j_->size()) return JsonView();
    return JsonView((*j_)[i]);
  }
  if (n_->kind != JsonKind::Array || i >= n_->size) return JsonView();
  return JsonView(&n_->items[i]);
}

// The text is not copied. An empty result can mean an empty string or a value of another kind;
// kind() tells them apart.
std::string_view JsonView::str() const {
  if (!n_) return j_->is_string() ? std::string_view(j_->get_ref<const std::string&>()) : std::string_view();
  return n_->kind == JsonKind::String ? std::string_view(n_->s, n_->size) : std::string_view();
}

std::string_view JsonView::iterator::key() const {
  // The position is not checked, so key() must not be called on an end iterator.
  if (n_) return n_->kind == JsonKind::Object ? n_->members[pos_].Key() : std::string_view();
  return j_ && j_->is_object() ? std::string_view(jit_.key()) : std::string_view();
}

// Brings `cur_` in line with the position. At the end of a container it leaves `cur_` as it was,
// so an end iterator must be compared, not read.
void JsonView::iterator::Load() {
  if (n_) {
    if (n_->kind == JsonKind::Object) {
      if (pos_ < n_->size) cur_ = JsonView(&n_->members[pos_].value);
    } else if (n_->kind == JsonKind::Array) {
      if (pos_ < n_->size) cur_ = JsonView(&n_->items[pos_]);
    } else {
      cur_ = JsonView(n_);  // a single value iterates as itself, as in nlohmann
    }
  } else if (j_ && jit_ != j_->cend()) {
    cur_ = JsonView(*jit_);
  }
}

JsonView::iterator& JsonView::iterator::operator++() {
  if (n_) ++pos_;
  else ++jit_;
  Load();
  return *this;
}

JsonView::iterator JsonView::begin() const {
  iterator it;
  if (n_) {
    it.n_ = n_;
    it.pos_ = 0;
  } else {
    it.j_ = j_;
    it.jit_ = j_->cbegin();
  }
  it.Load();
  return it;
}

JsonView::iterator JsonView::end() const {
  iterator it;
  if (n_) {
    it.n_ = n_;
    it.pos_ = size();
  } else {
    it.j_ = j_;
    it.jit_ = j_->cend();
  }
  return it;
}

JsonView::iterator JsonView::find(std::string_view key) const {
  if (!n_) {
    iterator it;
    it.j_ = j_;
    it.jit_ = j_->is_object() ? j_->find(key) : j_->cend();
    it.Load();
    return it;
  }
  if (n_->kind != JsonKind::Object) return end();
  const JsonMember* first = n_->members;
  const JsonMember* last = first + n_->size;
  // lower_bound gives the first key not less than `key`, which need not be equal. With keys "a"
  // and "c", a search for "b" lands on "c", fails the test below and gives position 2, the end.
  const JsonMember* m =
      std::lower_bound(first, last, key, [](const JsonMember& a, std::string_view k) { return a.Key() < k; });
  iterator it;
  it.n_ = n_;
  it.pos_ = (m != last && m->Key() == key) ? static_cast<std::size_t>(m - first) : n_->size;
  it.Load();
  return it;
}

// Makes a deep copy, one recursion per level, that no longer depends on the document.
nlohmann::json JsonView::ToJson() const {
  if (!n_) return *j_;
  using J = nlohmann::json;
  switch (n_->kind) {
    case JsonKind::Null: return J(nullptr);
    case JsonKind::Bool: return J(n_->b);
    case JsonKind::Int: return J(n_->i);
    case JsonKind::Uint: return J(n_->u);
    case JsonKind::Float: return J(n_->d);
    case JsonKind::String: return J(std::string(n_->s, n_->size));
    case JsonKind::Array: {
      J a(J::value_t::array);
      for (uint32_t i = 0; i < n_->size; ++i) a.push_back(JsonView(&n_->items[i]).ToJson());
      return a;
    }
    case JsonKind::Object: {
      J o(J::value_t::object);
      for (uint32_t i = 0; i < n_->size; ++i)
        o[std::string(n_->members[i].Key())] = JsonView(&n_->members[i].value).ToJson();
      return o;
    }
  }
  return J();
}

// [SECTION] document

struct JsonDocument::Impl {
  // Blocks of the node store; nodes point into them, so a block never moves.
  std::vector<std::unique_ptr<char[]>> blocks;
  // Free space in the newest block: `at` is the next unused byte and `left` the bytes after it.
  char* at = nullptr;
  std::size_t left = 0;
  std::size_t nextBlock = 64 << 10;
  JsonNode root;
  nlohmann::json fallback;  // text only the usual parse reads as the usual parse does
  bool useFallback = false;
  std::vector<JsonMember> sortBuffer;

  // Hands out space by moving `at` forward. Nothing is freed singly: the blocks go together with
  // the Impl and no destructors run, so what is stored here must not need one.
  void* Alloc(std::size_t bytes) {
    // Rounds up to a multiple of 8 so that the next allocation stays aligned: 13 becomes 16.
    bytes = (bytes + 7) & ~std::size_t(7);
    if (bytes > left) {
      // A request larger than the planned block gets a block of its own size. What was left of the
      // previous block is given up.
      std::size_t size = std::max(bytes, nextBlock);
      nextBlock = std::min<std::size_t>(nextBlock * 2, 8u << 20);
      blocks.emplace_back(new char[size]);
      at = blocks.back().get();
      left = size;
    }
    void* p = at;
    at += bytes;
    left -= bytes;
    return p;
  }

  // Strings must be copied because simdjson's own text lives in the parser, whose buffers the next
  // parse on this thread reuses. The length is stored beside the pointer, so text containing a
  // zero character survives.
  const char* Copy(std::string_view s) {
    char* p = static_cast<char*>(Alloc(s.size() + 1));
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
  }

  bool tooDeep = false;  // nested past kMaxJsonDepth: the usual parse states the error

  void Convert(simdjson::dom::element e, JsonNode& out, int depth) {
    using T = simdjson::dom::element_type;
    T type = e.type();
    // The root has depth 0, so depths 0 to 255 make the 256 allowed levels. Siblings are still
    // converted after the flag is set, but Parse drops the whole tree.
    if ((type == T::OBJECT || type == T::ARRAY) && depth >= kMaxJsonDepth) {
      tooDeep = true;
      return;
    }
    switch (type) {
      case T::OBJECT: {
        simdjson::dom::object obj(e);
        std::size_t n = obj.size();
        // The array is reserved whole before any child is converted: children allocate from the
        // same blocks and would otherwise land between the members.
        auto* members = static_cast<JsonMember*>(Alloc(n * sizeof(JsonMember)));
        std::size_t count = 0;
        for (auto f : obj) {
          if (count == n) break;  // cannot happen: size() counts the members
          JsonMember& m = *new (&members[count]) JsonMember{Copy(f.key), static_cast<uint32_t>(f.key.size()), {}};
          Convert(f.value, m.value, depth + 1);
          ++count;
        }
        // Moving members around is fine once they are converted, since each node only points at
        // its children and those stay in place.
        count = SortMembers(members, count);
        out.kind = JsonKind::Object;
        out.size = static_cast<uint32_t>(count);
        out.members = members;
        return;
      }
      case T::ARRAY: {
        simdjson::dom::array arr(e);
        std::size_t n = arr.size();
        auto* items = static_cast<JsonNode*>(Alloc(n * sizeof(JsonNode)));
        std::size_t count = 0;
        for (auto v : arr) {
          if (count == n) break;
          new (&items[count]) JsonNode();
          Convert(v, items[count], depth + 1);
          ++count;
        }
        out.kind = JsonKind::Array;
        out.size = static_cast<uint32_t>(count);
        out.items = items;
        return;
      }
      case T::STRING: {
        std::string_view s(e);
        out.kind = JsonKind::String;
        out.size = static_cast<uint32_t>(s.size());
        out.s = Copy(s);
        return;
      }
      case T::INT64: {
        // nlohmann keeps non-negative whole numbers unsigned.
        int64_t v = int64_t(e);
        if (v < 0) {
          out.kind = JsonKind::Int;
          out.i = v;
        } else {
          out.kind = JsonKind::Uint;
          out.u = static_cast<uint64_t>(v);
        }
        return;
      }
      case T::UINT64:
        out.kind = JsonKind::Uint;
        out.u = uint64_t(e);
        return;
      case T::DOUBLE:
        out.kind = JsonKind::Float;
        out.d = double(e);
        return;
      case T::BOOL:
        out.kind = JsonKind::Bool;
        out.b = bool(e);
        return;
      case T::NULL_VALUE:
        out.kind = JsonKind::Null;
        return;
    }
  }

  // Sorts members by key (as std::map orders std::string keys) keeping the last of a repeated
  // key; returns how many remain.
  std::size_t SortMembers(JsonMember* m, std::size_t n) {
    if (n < 2) return n;
    auto less = [](const JsonMember& a, const JsonMember& b) { return a.Key() < b.Key(); };
    bool sorted = true;
    // The test is strict, so a repeated key counts as unsorted and reaches the merging step below.
    for (std::size_t i = 1; i < n && sorted; ++i) sorted = m[i - 1].Key() < m[i].Key();
    if (sorted) return n;
    if (n <= 24) {
      // Insertion sort: stable, and no buffer to allocate for the few keys of an object.
      for (std::size_t i = 1; i < n; ++i) {
        JsonMember x = m[i];
        std::size_t j = i;
        // A strict `<` keeps equal keys in file order, which "the later one wins" depends on;
        // stable_sort below is chosen for the same reason.
        for (; j > 0 && x.Key() < m[j - 1].Key(); --j) m[j] = m[j - 1];
        m[j] = x;
      }
    } else {
      std::stable_sort(m, m + n, less);
    }
    // Merges in place: a:1, b:2, a:3 is sorted to a:1, a:3, b:2 and ends as a:3, b:2 with 2
    // returned.
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (out > 0 && m[out - 1].Key() == m[i].Key()) m[out - 1] = m[i];  // the later one wins
      else m[out++] = m[i];
    }
    return out;
  }
};

// These are defined here because they need the complete Impl. A document that was moved from has
// no Impl, so it may only be destroyed, assigned to or parsed into again.
JsonDocument::JsonDocument() : impl_(std::make_unique<Impl>()) {}
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

bool JsonDocument::Parse(const std::string& text, std::string& error) {
  // Drops the earlier tree even if this parse fails, so views from before the call are no longer
  // valid.
  impl_ = std::make_unique<Impl>();
  if (!HasSurrogateEscape(text)) {
    // One parser per thread, kept: its buffers (about ten bytes per byte of text) would
    // otherwise be mapped and faulted in afresh for every file.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text).get(root) == simdjson::SUCCESS) {
      // About one node per 8 bytes of scene text: one block holds most documents.
      impl_->nextBlock = std::max<std::size_t>(64 << 10, text.size() * 2);
      impl_->Convert(root, impl_->root, 0);
      if (!impl_->tooDeep) return true;
      // Discards the partial tree and its `tooDeep` flag before falling back.
      impl_ = std::make_unique<Impl>();
    }
  }
  // On failure `useFallback` stays false, so root() gives the untouched default node.
  if (!ParseJsonText(text, impl_->fallback, error)) return false;  // the usual parse names the fault
  impl_->useFallback = true;
  return true;
}

bool JsonDocument::ReadFile(const std::string& fullPath, std::string& error) {
  std::string text;
  return ReadJsonFileText(fullPath, text, error) && Parse(text, error);
}

// The view points into the Impl, not into this object, so it stays valid when the document is
// moved.
JsonView JsonDocument::root() const {
  if (impl_->useFallback) return JsonView(impl_->fallback);
  return JsonView(&impl_->root);
}

// Wraps `value` in an object with one member, stored in this document until it is destroyed or
// parsed into again. The node is copied but its children are shared, so the storage behind them
// must last as long as the result is used.
JsonView JsonDocument::MakeObject(std::string_view key, const JsonNode& value) {
  auto* m = static_cast<JsonMember*>(impl_->Alloc(sizeof(JsonMember)));
  new (m) JsonMember{impl_->Copy(key), static_cast<uint32_t>(key.size()), value};
  auto* n = static_cast<JsonNode*>(impl_->Alloc(sizeof(JsonNode)));
  new (n) JsonNode();
  n->kind = JsonKind::Object;
  n->size = 1;
  n->members = m;
  return JsonView(n);
}

}  // namespace eng::data
