/*
 * Maps a placement kind and entry id to files in the data folder, turns image files into sprites,
 * and resolves "promo:" addresses. The sprite path runs from GetImagePath through LoadPNG to
 * SpriteFromTex2d, and an empty path or null texture passes down it as "no sprite". SetPromoHost
 * must run before a "promo:" address is resolved.
 */
#include "ads/promotion/Utils.h"

#include <filesystem>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

namespace {
std::string& Host() {
  static std::string h;
  return h;
}
}  // namespace

std::string Utils::GetSettingsFilePath(InHouse type) {
  return eng::DataFolder::PathFor(std::string(InHouseName(type)) + "_MoreApps.json");
}

bool Utils::ConfigFileExists(InHouse type) {
  std::error_code ec;
  // With an error_code, an unreadable path answers false instead of throwing.
  return std::filesystem::is_regular_file(GetSettingsFilePath(type), ec);
}

std::string Utils::GetImagePath(InHouse type, const std::string& id) {
  if (!AppItem::IsValidId(id)) return "";
  std::string name = std::string(InHouseName(type)) + "Image" + id + ".png";
  if (!eng::DataFolder::IsPlainFileName(name)) return "";
  return eng::DataFolder::PathFor(name);
}

std::shared_ptr<eng::Texture> Utils::LoadPNG(const std::string& filePath) {
  if (filePath.empty()) return nullptr;
  auto bytes = eng::AtomicFile::ReadBytes(filePath, kMaxImageBytes);
  if (!bytes) return nullptr;
  auto tex = std::make_shared<eng::Texture>(2, 2);
  if (!tex->LoadImage(bytes.value())) return nullptr;
  return tex;
}

std::shared_ptr<eng::Sprite> Utils::SpriteFromTex2d(const std::shared_ptr<eng::Texture>& tex) {
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return nullptr;
  auto copy = std::make_shared<eng::Texture>(tex->width(), tex->height());
  // The pixels are copied so that the clamped setting below does not change the caller's texture.
  copy->pixels() = tex->pixels();
  copy->repeat = false;
  copy->Apply();
  return eng::Sprite::Create(copy, eng::Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                             {0.5f, 0.5f}, 40);
}

std::shared_ptr<eng::Sprite> Utils::GetSprite(const std::string& path) { return SpriteFromTex2d(LoadPNG(path)); }

std::shared_ptr<eng::Sprite> Utils::GetPromoSprite(InHouse type, const std::string& id) {
  return GetSprite(GetImagePath(type, id));
}

void Utils::SetPromoHost(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  Host() = std::move(base);
}

const std::string& Utils::promoHost() { return Host(); }

std::string Utils::ResolveUrl(const std::string& url) {
  // rfind with position 0 tests the prefix only, so other addresses come back unchanged.
  if (url.rfind("promo:", 0) != 0) return url;
  if (Host().empty()) return "";
  std::string rest = url.substr(6);
  // Trailing slashes were cut from the host, so exactly one is ensured here: "promo:Icon.json" and
  // "promo:/Icon.json" both give host + "/Icon.json".
  if (rest.empty() || rest[0] != '/') rest = "/" + rest;
  return Host() + rest;
}
