#pragma once
// Names and loads the cross-promotion files in the persistent data folder.
#include <memory>
#include <string>

#include "ads/promotion/AppItem.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

class Utils {
 public:
  // The catalogue cache file of the kind ("Icon_MoreApps.json").
  static std::string GetSettingsFilePath(InHouse type);
  static bool ConfigFileExists(InHouse type);
  // The promo image file of the kind and entry ("IconImagecom.x.y.png"); "" for an Id that is
  // not a store identifier, so nothing is ever read or written outside the data folder.
  static std::string GetImagePath(InHouse type, const std::string& id);
  // The file decoded as PNG or JPEG; none when missing or not an image.
  static std::shared_ptr<eng::Texture> LoadPNG(const std::string& filePath);
  // A copy of `tex` and a sprite over all of it (pivot at the centre, 40 pixels per unit);
  // none for none.
  static std::shared_ptr<eng::Sprite> SpriteFromTex2d(const std::shared_ptr<eng::Texture>& tex);
  static std::shared_ptr<eng::Sprite> GetSprite(const std::string& path);
  static std::shared_ptr<eng::Sprite> GetPromoSprite(InHouse type, const std::string& id);

  // Largest catalogue and image a download keeps; a longer body fails the request.
  static constexpr size_t kMaxCatalogueBytes = 256u << 10;
  static constexpr size_t kMaxImageBytes = 4u << 20;
  static constexpr size_t kMaxVideoBytes = 32u << 20;

  // A catalogue address of scene data may start with "promo:" to name a file of the promotion
  // host the program serves ("promo:/Banner.json"); this sets that host ("" for none).
  static void SetPromoHost(std::string base);
  static const std::string& promoHost();
  // `url` with a "promo:" prefix replaced by the host; "" when there is no host for it.
  static std::string ResolveUrl(const std::string& url);
};
