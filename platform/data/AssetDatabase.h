#pragma once
// Finds and loads assets under the asset root by name ("wall_dirty") or by path below the root
// ("textures/wall_dirty.png", extension optional). Loaded assets live for the run.
//
// The database itself knows templates (templates/**.json -> Prefab) and data assets
// (data/**.json with "type": a REGISTER_ASSET type). Other modules register the rest: a loader
// per file extension (RegisterLoader: images, models, sounds, fonts), the asset kinds that need
// more than an extension (RegisterKind: several kinds from one file, built-in assets by name),
// and data asset types read by hand (RegisterDataType: a sprite over part of a texture).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/data/Asset.h"

namespace eng {

class Prefab;
namespace data {
class ReadContext;
}

struct AssetFile {
  std::string fullPath;  // on disk
  std::string path;      // below the asset root, '/' separated, with extension
  std::string name;      // file name without folder and extension
  std::string ext;       // lower case, without the dot
};

class AssetDatabase {
 public:
  // Makes an asset of `file`; `want` is the type the caller asked for (loaders that can make
  // several kinds pick by it). nullptr with `error` set on failure.
  using Loader = std::function<std::shared_ptr<Asset>(const AssetFile& file, const std::type_info& want,
                                                      std::string& error)>;
  // The same with the database, for loaders that build on other assets of it.
  using DatabaseLoader = std::function<std::shared_ptr<Asset>(AssetDatabase& db, const AssetFile& file,
                                                              const std::type_info& want, std::string& error)>;
  // Reads a data asset of a hand-read "type" from its document (`ctx` resolves the assets it names).
  using DataReader = std::function<std::shared_ptr<Asset>(AssetDatabase& db, const nlohmann::json& doc,
                                                          data::ReadContext& ctx, std::string& error)>;
  // An asset type asked for by type (Load<Texture>) that is not a registered data asset.
  struct Kind {
    std::vector<std::string> exts;  // files that can hold it (with a loader registered for the extension)
    bool dataFiles = false;         // data/**.json can hold it too (a hand-read data type)
    bool cachedApart = false;       // one file makes several kinds (texture, sprite): each cached apart
    bool checkEachFile = false;     // the asset check loads every such file, named or not (models)
    std::function<std::shared_ptr<Asset>(const std::string& name)> builtin;  // by name ("Cube"); may be empty
  };

  // The database scene loads and Resources use.
  static AssetDatabase& Main();
  // $VOSTREL_ASSETS when set, else the source tree's assets/ folder.
  static std::string DefaultRoot();
  // Adds a loader for files ending in `ext` ("wav", "ogg"); shared by every database.
  static void RegisterLoader(std::string ext, Loader fn);
  static void RegisterLoader(std::string ext, DatabaseLoader fn);
  // Makes `type` (named `name` in messages) a kind Load can be asked for; shared by every database.
  static void RegisterKind(const std::type_info& type, std::string name, Kind kind);
  // Reads data assets whose "type" is `type` with `fn` instead of the registry.
  static void RegisterDataType(std::string type, DataReader fn);
  // The kind the asset check loads `file` as (a kind with checkEachFile claiming its extension).
  static const std::type_info* CheckedKindOf(const AssetFile& file);

  AssetDatabase() = default;
  explicit AssetDatabase(std::string root) { SetRoot(std::move(root)); }
  // Points at another root and rescans it. Assets loaded before stay alive.
  void SetRoot(std::string root);
  const std::string& root() const { return root_; }
  // Rescans the root (after files were added).
  void Rescan();

  // The asset named `nameOrPath`, loaded once; `want` narrows the search (typeid(Sprite) finds
  // an image as a sprite). nullptr with `error` set when missing, ambiguous or unreadable.
  std::shared_ptr<Asset> Load(const std::string& nameOrPath, const std::type_info& want,
                              std::string* error = nullptr);
  template <class T>
  T* Load(const std::string& nameOrPath, std::string* error = nullptr) {
    auto a = Load(nameOrPath, typeid(T), error);
    T* t = dynamic_cast<T*>(a.get());
    if (a && !t && error) *error = "\"" + nameOrPath + "\" is a " + a->AssetKind();
    return t;
  }
  Prefab* LoadTemplate(const std::string& nameOrPath, std::string* error = nullptr);

  // The file a name or path stands for; nullptr when missing (or ambiguous: `error` says).
  const AssetFile* FindFile(const std::string& nameOrPath, const std::type_info& want,
                            std::string* error = nullptr) const;
  // Every indexed file below `folder` ("scenes", "" for all), sorted by path.
  std::vector<const AssetFile*> Files(std::string_view folder = "") const;
  // "assets/<path>": how messages name a file.
  static std::string DisplayPath(const std::string& path) { return "assets/" + path; }

  // Problems met while loading data assets (bad fields); each was logged too.
  const std::vector<std::string>& errors() const { return errors_; }
  void ClearErrors() { errors_.clear(); }
  // Whether those problems also go to the log as they happen (the asset check collects them).
  void SetLogErrors(bool on) { logErrors_ = on; }

 private:
  std::shared_ptr<Asset> LoadFile(const AssetFile& f, const std::type_info& want, std::string& error);
  std::shared_ptr<Asset> LoadJsonAsset(const AssetFile& f, const std::type_info& want, std::string& error);

  std::string root_;
  std::map<std::string, AssetFile, std::less<>> byPath_;            // path -> file
  std::multimap<std::string, const AssetFile*, std::less<>> byName_;  // name -> files
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache_;
  std::vector<std::shared_ptr<Asset>> retired_;  // from an earlier root; pointers stay valid
  std::vector<std::string> errors_;
  bool logErrors_ = true;
};

// Packaged resources looked up by name.
class Resources {
 public:
  // The asset `name` of type T from the main database; nullptr (logged) when missing.
  template <class T>
  static T* Load(const std::string& name) {
    std::string err;
    T* a = AssetDatabase::Main().Load<T>(name, &err);
    if (!a) Report(name, err);
    return a;
  }

 private:
  static void Report(const std::string& name, const std::string& error);
};

}  // namespace eng
