/*
 * Finds asset files under a root folder by name or path, loads them on demand and keeps them
 * cached. Static registries map extensions, asset kinds and data type names to the code that reads
 * them, and must be filled before the first load that needs them. Rescan builds the index; Load
 * tries built-in assets, then resolves a file through FindFile, then the cache, and last LoadFile,
 * which picks the JSON path or a registered loader. Data assets load their references through the
 * same database, so Load can be re-entered while an asset is being read.
 */
#include "platform/data/AssetDatabase.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <typeindex>

#include "platform/core/Log.h"
#include "platform/data/JsonFile.h"
#include "platform/data/Prefab.h"
#include "platform/data/Registry.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

using data::DataError;
using data::Json;

// The registries are function-local statics, built on first use, so registrations run from static
// initialisers in other files find a constructed map whatever the order.
std::map<std::string, AssetDatabase::DatabaseLoader>& Loaders() {
  static std::map<std::string, AssetDatabase::DatabaseLoader> m;
  return m;
}

struct KindEntry {
  const std::type_info* type;
  std::string name;
  AssetDatabase::Kind kind;
};
// Map entries never move when others are added, which lets Wanted hold a pointer to one and Load
// compare entries by address.
std::map<std::type_index, KindEntry>& Kinds() {
  static std::map<std::type_index, KindEntry> m;
  return m;
}

std::map<std::string, AssetDatabase::DataReader, std::less<>>& DataTypes() {
  static std::map<std::string, AssetDatabase::DataReader, std::less<>> m;
  return m;
}

// Brings extensions to the form stored in AssetFile::ext, so ".PNG" and "png" both become "png".
// The unsigned char parameter matters: std::tolower is undefined for negative values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  if (!s.empty() && s.front() == '.') s.erase(0, 1);
  return s;
}

bool Claims(const AssetDatabase::Kind& k, const std::string& ext) {
  return std::find(k.exts.begin(), k.exts.end(), ext) != k.exts.end();
}

// An extension some kind claims: such files are found only when that kind (or any asset) is asked for.
bool ClaimedByAKind(const std::string& ext) {
  for (auto& [t, e] : Kinds())
    if (Claims(e.kind, ext)) return true;
  return false;
}

bool Under(const std::string& path, std::string_view folder) {
  // The slash test keeps whole folder names apart: "data/a.json" is under "data",
  // "database/a.json" is not.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Names from data never leave the root: no absolute paths, no "..", no empty segments.
bool SafeRelative(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // The comparison includes the end of the string, so "textures/" gets one more round, yields an
  // empty last segment and is refused.
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    std::string_view seg = p.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

enum class Want { Any, Template, Kind, DataAsset, Other };

struct Wanted {
  Want w;
  const KindEntry* kind = nullptr;  // for Want::Kind
};

// Turns the requested C++ type into a search rule. A type that is neither a registered kind nor a
// registered data asset becomes Other, which still matches files with a loader whose extension no
// kind claims.
Wanted Classify(const std::type_info& t) {
  if (t == typeid(Asset)) return {Want::Any};
  if (t == typeid(Prefab)) return {Want::Template};
  if (auto it = Kinds().find(std::type_index(t)); it != Kinds().end()) return {Want::Kind, &it->second};
  const data::TypeInfo* ti = data::Registry::Find(std::type_index(t));
  if (ti && ti->kind == data::TypeKind::Asset) return {Want::DataAsset};
  return {Want::Other};
}

// Could `f` hold an asset of the wanted kind? Used to pick among files of the same name.
bool Fits(const AssetFile& f, const Wanted& w) {
  bool json = f.ext == "json";
  switch (w.w) {
    // JSON elsewhere, such as scenes and configuration, is not offered for a bare name; it can
    // still be found by its exact path.
    case Want::Any: return !json || Under(f.path, "data") || Under(f.path, "templates");
    case Want::Template: return json && Under(f.path, "templates");
    case Want::Kind:
      if (json) return w.kind->kind.dataFiles && Under(f.path, "data");
      // A claimed extension is not enough: without a registered loader the file could not be read,
      // so it does not count as a candidate.
      return Claims(w.kind->kind, f.ext) && Loaders().count(f.ext);
    case Want::DataAsset: return json && Under(f.path, "data");
    case Want::Other: return !json && !ClaimedByAKind(f.ext) && Loaders().count(f.ext);
  }
  return false;
}

// A kind marked cachedApart gets its own cache entry for a file, with a key of path, "|" and kind
// name. The others share the entry under the plain path.
std::string KindKey(const Wanted& w) {
  return w.w == Want::Kind && w.kind->kind.cachedApart ? "|" + w.kind->name : "";
}

// Data assets fill their fields from the same database; they cannot point at scene objects.
class AssetContext : public data::ReadContext {
 public:
  explicit AssetContext(AssetDatabase& db) : db_(db) {}
  GameObject* ResolveObject(const std::string& path) override {
    throw DataError("a data asset cannot refer to the scene object \"" + path + "\"");
  }
  std::shared_ptr<Asset> ResolveAsset(const std::string& name, const std::type_info& want) override {
    std::string err;
    auto a = db_.Load(name, want, &err);
    // The resolvers report failure by throwing DataError. For types filled through FillFields this
    // becomes a message about the one field, and the rest of the asset still loads.
    if (!a) throw DataError(err);
    return a;
  }
  Prefab* ResolveTemplate(const std::string& name) override {
    std::string err;
    Prefab* p = db_.LoadTemplate(name, &err);
    if (!p) throw DataError(err);
    return p;
  }

 private:
  AssetDatabase& db_;
};

}  // namespace

// [SECTION] roots and the file index

AssetDatabase& AssetDatabase::Main() {
  // The root is chosen on the first call; a later change of the environment variable has no effect
  // on this instance.
  static AssetDatabase db(DefaultRoot());
  return db;
}

std::string AssetDatabase::DefaultRoot() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("VOSTREL_ASSETS"); env && *env) return env;
#ifdef VOSTREL_SOURCE_DIR
  return std::string(VOSTREL_SOURCE_DIR) + "/assets";
#else
  return "assets";
#endif
}

void AssetDatabase::RegisterLoader(std::string ext, Loader fn) {
  // Wraps a loader that needs no database in the common signature, so LoadFile calls both sorts
  // the same way. Registering an extension again replaces its earlier loader.
  Loaders()[Lower(std::move(ext))] = [fn = std::move(fn)](AssetDatabase&, const AssetFile& f, const std::type_info& want,
                                                          std::string& error) { return fn(f, want, error); };
}

void AssetDatabase::RegisterLoader(std::string ext, DatabaseLoader fn) { Loaders()[Lower(std::move(ext))] = std::move(fn); }

void AssetDatabase::RegisterKind(const std::type_info& type, std::string name, Kind kind) {
  // Claims compares extensions exactly, so they are normalised once here.
  for (auto& e : kind.exts) e = Lower(e);
  Kinds()[std::type_index(type)] = KindEntry{&type, std::move(name), std::move(kind)};
}

void AssetDatabase::RegisterDataType(std::string type, DataReader fn) { DataTypes()[std::move(type)] = std::move(fn); }

const std::type_info* AssetDatabase::CheckedKindOf(const AssetFile& file) {
  for (auto& [t, e] : Kinds())
    if (e.kind.checkEachFile && Claims(e.kind, file.ext)) return e.type;
  return nullptr;
}

void AssetDatabase::SetRoot(std::string root) {
  // Callers may still hold raw pointers, such as those from LoadTemplate, so assets of the old
  // root are kept alive instead of being released with the cache.
  for (auto& [k, a] : cache_) retired_.push_back(a);
  cache_.clear();
  errors_.clear();
  root_ = std::move(root);
  Rescan();
}

void AssetDatabase::Rescan() {
  // The name index points into the path index, so both are rebuilt together, and AssetFile
  // pointers handed out earlier are invalid after this. Cached assets stay.
  byName_.clear();
  byPath_.clear();
  std::error_code ec;
  // A missing root leaves an empty index rather than an error; lookups then fail by name.
  if (root_.empty() || !fs::is_directory(root_, ec)) return;
  fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
  // The error code overload keeps file system errors from throwing; an error ends the walk, and
  // the files indexed so far remain.
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::string fname = p.filename().string();
    if (!fname.empty() && fname.front() == '.') {
      // Skipping a hidden directory's own entry would still visit its contents, so the descent is
      // switched off as well.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    AssetFile f;
    f.fullPath = p.string();
    f.path = p.lexically_relative(root_).generic_string();
    f.name = p.stem().string();
    f.ext = p.extension().string();
    if (!f.ext.empty()) f.ext.erase(0, 1);
    // Only the extension is lowered. "Wall.PNG" has ext "png", while its name "Wall" and its path
    // keep their case and are matched exactly.
    std::transform(f.ext.begin(), f.ext.end(), f.ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // The path is copied because f is moved from in the next statement.
    std::string key = f.path;
    auto [pos, ok] = byPath_.emplace(key, std::move(f));
    // Points at the element inside the map, not at the local f, whose life ends with this round.
    if (ok) byName_.emplace(pos->second.name, &pos->second);
  }
}

std::vector<const AssetFile*> AssetDatabase::Files(std::string_view folder) const {
  std::vector<const AssetFile*> out;
  for (auto& [p, f] : byPath_)
    if (folder.empty() || Under(p, folder)) out.push_back(&f);
  return out;
}

const AssetFile* AssetDatabase::FindFile(const std::string& nameOrPath, const std::type_info& want,
                                         std::string* error) const {
  auto fail = [&](const std::string& m) -> const AssetFile* {
    if (error) *error = m;
    return nullptr;
  };
  Wanted w = Classify(want);
  std::string key = nameOrPath;
  if (key.rfind("assets/", 0) == 0) key.erase(0, 7);
  // A slash or a dot makes the request a path, so "wall" is searched by name in every folder, but
  // "wall.png" means a file directly under the root.
  bool isPath = key.find('/') != std::string::npos || key.find('.') != std::string::npos;
  if (isPath) {
    if (!SafeRelative(key)) return fail("\"" + nameOrPath + "\" is not a path inside the asset folder");
    // An exact path wins without checking the wanted type; a mismatch shows only when the file is
    // loaded.
    if (auto it = byPath_.find(key); it != byPath_.end()) return &it->second;
    // Without extension: "textures/wall" finds "textures/wall.png".
    std::vector<const AssetFile*> hits;
    auto slash = key.rfind('/');
    std::string stem = key.substr(slash == std::string::npos ? 0 : slash + 1);
    // The name index narrows the search to files called "wall"; the test below then requires the
    // whole key followed by a dot, so "ui/textures/wall.png" does not match "textures/wall".
    auto [b, e] = byName_.equal_range(stem);
    for (auto i = b; i != e; ++i) {
      const std::string& p = i->second->path;
      if (p.size() > key.size() && p.compare(0, key.size(), key) == 0 && p[key.size()] == '.' &&
          (w.w == Want::Any || Fits(*i->second, w)))
        hits.push_back(i->second);
    }
    if (hits.size() == 1) return hits.front();
    if (hits.empty()) return fail("unknown asset \"" + nameOrPath + "\"");
    return fail("asset \"" + nameOrPath + "\" is ambiguous: " + hits[0]->path + ", " + hits[1]->path);
  }
  std::vector<const AssetFile*> hits;
  auto [b, e] = byName_.equal_range(key);
  for (auto i = b; i != e; ++i)
    if (Fits(*i->second, w)) hits.push_back(i->second);
  if (hits.size() == 1) return hits.front();
  if (hits.empty()) return fail(std::string(w.w == Want::Template ? "unknown template \"" : "unknown asset \"") + nameOrPath + "\"");
  // Sorting makes the message name the same two files whatever order the directory walk found them
  // in.
  std::sort(hits.begin(), hits.end(), [](auto* a, auto* b) { return a->path < b->path; });
  return fail("asset name \"" + nameOrPath + "\" is ambiguous (" + hits[0]->path + ", " + hits[1]->path +
              "): write the path");
}

// [SECTION] loading

std::shared_ptr<Asset> AssetDatabase::Load(const std::string& nameOrPath, const std::type_info& want,
                                           std::string* error) {
  std::string err;
  Wanted w = Classify(want);
  // Built-in assets by name ("Cube") come before files.
  for (auto& [t, e] : Kinds()) {
    // Unless any asset will do, only the requested kind's built-ins are tried. For templates and
    // data assets w.kind is null, so every entry is skipped.
    if (!e.kind.builtin || (w.w != Want::Any && w.kind != &e)) continue;
    auto key = "builtin:" + e.name + ":" + nameOrPath;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (auto a = e.kind.builtin(nameOrPath)) {
      cache_[key] = a;
      return a;
    }
  }
  const AssetFile* f = FindFile(nameOrPath, want, &err);
  if (!f) {
    if (error) *error = err;
    return nullptr;
  }
  // The key uses the resolved path, so "wall" and "textures/wall.png" give the same shared asset.
  std::string key = f->path + KindKey(w);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto a = LoadFile(*f, want, err);
  // A failed load leaves no cache entry, so the next request tries the file again.
  if (!a) {
    if (error) *error = DisplayPath(f->path) + ": " + err;
    return nullptr;
  }
  return a;
}

// The raw pointer stays valid because the cache, and later the retired list, holds the asset. The
// cast can fail on an asset that did load, since an exact path is accepted whatever its type.
Prefab* AssetDatabase::LoadTemplate(const std::string& nameOrPath, std::string* error) {
  auto a = Load(nameOrPath, typeid(Prefab), error);
  auto* p = dynamic_cast<Prefab*>(a.get());
  if (a && !p && error) *error = "\"" + nameOrPath + "\" is a " + a->AssetKind() + ", not a template";
  return p;
}

std::shared_ptr<Asset> AssetDatabase::LoadFile(const AssetFile& f, const std::type_info& want, std::string& error) {
  // Has to be built exactly as in Load, or the entry stored here would not be found again.
  std::string key = f.path + KindKey(Classify(want));
  std::shared_ptr<Asset> a;
  if (f.ext == "json") {
    a = LoadJsonAsset(f, want, error);
    if (!a) return nullptr;
  } else if (auto it = Loaders().find(f.ext); it != Loaders().end()) {
    a = it->second(*this, f, want, error);
    if (!a) {
      if (error.empty()) error = "could not be loaded";
      return nullptr;
    }
    // A loader may set its own name and path; only those left empty are filled in.
    if (a->name.empty()) a->name = f.name;
    if (a->path.empty()) a->path = f.path;
  } else {
    error = "no loader for files ending in \"." + f.ext + "\"";
    return nullptr;
  }
  cache_[key] = a;
  return a;
}

std::shared_ptr<Asset> AssetDatabase::LoadJsonAsset(const AssetFile& f, const std::type_info& want, std::string& error) {
  auto parsed = std::make_unique<data::JsonDocument>();
  if (!parsed->ReadFile(f.fullPath, error)) return nullptr;
  const data::JsonView doc = parsed->root();
  if (Under(f.path, "templates")) {
    if (!doc.is_object()) {
      error = "a template must be one object description, not " + data::JsonTypeName(doc);
      return nullptr;
    }
    auto p = std::make_shared<Prefab>();
    p->name = f.name;
    p->path = f.path;
    // A template keeps its parsed document and builds no objects here. Moving the owning pointer
    // hands the document over without copying it.
    p->document = std::move(parsed);
    return p;
  }
  auto typeAt = doc.find("type");
  if (!doc.is_object() || typeAt == doc.end() || !typeAt->is_string()) {
    error = "a data asset must be an object with \"type\"";
    return nullptr;
  }
  const std::string type = typeAt->get<std::string>();
  std::string where = DisplayPath(f.path);
  AssetContext ctx(*this);
  // Types with their own reader come before registry types of the same name, and an error from the
  // reader fails the whole asset.
  if (auto it = DataTypes().find(type); it != DataTypes().end()) {
    auto a = it->second(*this, doc.ToJson(), ctx, error);  // hand-read types are small
    if (!a) return nullptr;
    a->name = f.name;
    a->path = f.path;
    return a;
  }
  const data::TypeInfo* t = data::Registry::Find(type);
  if (!t || t->kind != data::TypeKind::Asset || !t->createAsset) {
    error = "unknown data asset type \"" + type + "\"";
    return nullptr;
  }
  // The type check applies only when a particular data type was asked for, and a derived type
  // satisfies a request for its base.
  if (Classify(want).w == Want::DataAsset) {
    const data::TypeInfo* wt = data::Registry::Find(std::type_index(want));
    if (wt && !t->IsOrDerivesFrom(*wt)) {
      error = "is a " + type + ", not a " + wt->name;
      return nullptr;
    }
  }
  auto a = t->createAsset();
  a->name = f.name;
  a->path = f.path;
  void* self = t->fromAsset(a.get());
  // Cached before its fields are read, so assets that name each other resolve.
  cache_[f.path + KindKey(Classify(want))] = a;
  // One bad field keeps its default; the asset still loads.
  data::FillFields(
      *t, self, doc, ctx, [](std::string_view k) { return k == "type"; },
      [&](const std::string& k, const DataError* e) {
        // A null e means the document has a field the type does not know; otherwise e carries the
        // reason and the place within the field. Messages are collected even when logging is off,
        // which the asset check uses.
        errors_.push_back(where + ": " +
                          (e ? "field \"" + k + e->where() + "\": " + e->message() : type + " has no field \"" + k + "\""));
        if (logErrors_) Log::Error(errors_.back());
      });
  return a;
}

void Resources::Report(const std::string& name, const std::string& error) {
  Log::Error("Resources.Load(\"" + name + "\"): " + error);
}

}  // namespace eng
