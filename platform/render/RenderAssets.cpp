// The render module's asset kinds, registered with the asset database: textures and sprites from
// images (a sprite asked for by an image's name covers the whole texture), sprites over part of a
// texture from data files ({"type": "Sprite"}), meshes (the built-in primitives by name, glTF
// models through the loader GltfModel.cpp registers).
#include <nlohmann/json.hpp>

#include "platform/data/AssetDatabase.h"
#include "platform/data/Registry.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace eng {
namespace {

using data::DataError;

Rect Whole(const Texture& tex) { return {0, 0, static_cast<float>(tex.width()), static_cast<float>(tex.height())}; }

std::shared_ptr<Asset> LoadImageAsset(AssetDatabase& db, const AssetFile& f, const std::type_info& want,
                                      std::string& error) {
  if (want == typeid(Texture)) {
    auto tex = std::make_shared<Texture>();
    if (!tex->LoadFile(f.fullPath)) {
      error = "not a readable PNG or JPEG image";
      return nullptr;
    }
    return tex;
  }
  // Sprites and untyped loads share the one texture of the file.
  std::string err;
  auto shared = db.Load(f.path, typeid(Texture), &err);
  auto tex = std::dynamic_pointer_cast<Texture>(shared);
  if (!tex) {
    error = "not a readable PNG or JPEG image";
    return nullptr;
  }
  if (want != typeid(Sprite)) return tex;
  return Sprite::Create(tex, Whole(*tex));
}

// {"type": "Sprite", "texture": "atlas", "rect": [x, y, w, h], "pivot": [0.5, 0.5], "pixelsPerUnit": 100}
std::shared_ptr<Asset> ReadSpriteData(AssetDatabase&, const nlohmann::json& doc, data::ReadContext& ctx,
                                      std::string& error) {
  try {
    std::shared_ptr<Texture> tex;
    Rect rect{-1, -1, -1, -1};
    Vector2 pivot{0.5f, 0.5f};
    float ppu = 100;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const std::string& k = it.key();
      try {
        if (k == "type" || k.rfind("//", 0) == 0) continue;
        if (k == "texture") data::Read(tex, it.value(), ctx);
        else if (k == "pivot") data::Read(pivot, it.value(), ctx);
        else if (k == "pixelsPerUnit") data::Read(ppu, it.value(), ctx);
        else if (k == "rect") {
          std::vector<float> r;
          data::Read(r, it.value(), ctx);
          if (r.size() != 4) throw DataError("expected [x, y, width, height]");
          rect = {r[0], r[1], r[2], r[3]};
        } else {
          throw DataError("unknown field (a sprite has texture, rect, pivot, pixelsPerUnit)");
        }
      } catch (const DataError& e) {
        throw DataError("field \"" + k + e.where() + "\": " + e.message());
      }
    }
    if (!tex) throw DataError("field \"texture\" is required");
    if (rect.width < 0) rect = Whole(*tex);
    return Sprite::Create(tex, rect, pivot, ppu);
  } catch (const DataError& e) {
    error = e.message();
    return nullptr;
  }
}

[[maybe_unused]] const bool kRenderAssets = [] {
  const std::vector<std::string> images{"png", "jpg", "jpeg"};
  AssetDatabase::Kind texture;
  texture.exts = images;
  texture.cachedApart = true;
  AssetDatabase::RegisterKind(typeid(Texture), "Texture", texture);
  AssetDatabase::Kind sprite;
  sprite.exts = images;
  sprite.dataFiles = true;
  sprite.cachedApart = true;
  AssetDatabase::RegisterKind(typeid(Sprite), "Sprite", sprite);
  AssetDatabase::Kind mesh;
  mesh.exts = {"gltf", "glb"};
  mesh.checkEachFile = true;  // models are checked whether or not a scene names them yet
  mesh.builtin = [](const std::string& name) -> std::shared_ptr<Asset> { return Mesh::Primitive(name); };
  AssetDatabase::RegisterKind(typeid(Mesh), "Mesh", mesh);
  for (auto& ext : images) AssetDatabase::RegisterLoader(ext, AssetDatabase::DatabaseLoader(LoadImageAsset));
  AssetDatabase::RegisterDataType("Sprite", ReadSpriteData);
  return true;
}();

}  // namespace
}  // namespace eng
