/*
 * Makes materials in code (private copies, the shared default, plain colours) and registers the
 * fields that scene data can set.
 */
#include "platform/render/Material.h"

#include "platform/data/Registry.h"

#include "platform/core/Log.h"

namespace eng {

std::shared_ptr<Material> Material::Clone() const {
  // Copying the object copies its texture pointers, so the clone shares the textures themselves;
  // painting into its overlay texture also shows on the source.
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  m->path.clear();
  return m;
}

std::shared_ptr<Material> Material::Default() {
  // Built on the first call and then handed to every caller, so a change to it shows in all slots
  // that fall back to it.
  static std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>();
    d->name = "Default-Material";
    d->color = {0.8f, 0.8f, 0.8f, 1};
    return d;
  }();
  return m;
}

std::shared_ptr<Material> Material::FromColor(Color c, const std::string& shader) {
  auto m = std::make_shared<Material>();
  m->color = c;
  // Not checked here: a name other than "Unlit" makes unlit() false.
  m->shader = shader;
  return m;
}

REGISTER_ENUM(MaterialRenderMode, {{"Opaque", MaterialRenderMode::Opaque},
                                   {"Cutout", MaterialRenderMode::Cutout},
                                   {"Transparent", MaterialRenderMode::Transparent}});

REGISTER_ASSET(Material)
    .field("shader",
           [](Material& m, const data::JsonView& j) {
             // Names are matched exactly, including case, so "unlit" is refused with an error that
             // lists the known kinds.
             data::ReadString(m.shader, j);
             if (m.shader != "Standard" && m.shader != "Unlit")
               throw data::DataError("unknown shader kind \"" + m.shader +
                                     "\" (known: \"Standard\", \"Unlit\")");
           })
    .field("color", &Material::color)
    .field("mainTexture", &Material::mainTexture)
    .field("mainTextureScale", &Material::mainTextureScale)
    .field("mainTextureOffset", &Material::mainTextureOffset)
    .field("normalMap", &Material::normalMap)
    .field("normalScale", &Material::normalScale)
    .field("emissionColor", &Material::emissionColor)
    .field("renderMode", &Material::renderMode)
    .field("alphaCutoff", &Material::alphaCutoff)
    .field("smoothness", &Material::smoothness)
    .field("doubleSided", &Material::doubleSided)
    .field("overlayTexture", &Material::overlayTexture);

}  // namespace eng
