/*
 * Keeps the list of enabled mesh renderers, chooses the material each sub-mesh is drawn with, and
 * reads materials from scene data. Enabling a renderer adds it to one shared list; disabling or
 * destroying it takes it out, so the list's raw pointers don't outlive their renderers. Materials
 * arrive as asset references or inline objects, and both end up in the same slots that MaterialFor
 * later searches.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/data/Registry.h"

#include <algorithm>

#include "platform/render/MeshFilter.h"
#include "platform/core/EnabledList.h"

namespace eng {

namespace {

// Created on the first call, so it can be used whatever order static objects are initialised in.
EnabledList<MeshRenderer>& Enabled() {
  static EnabledList<MeshRenderer>& v = *new EnabledList<MeshRenderer>();  // never destroyed: see Engine::Shutdown
  return v;
}

void Forget(MeshRenderer* r) {
  Enabled().Remove(r);
}

// A material written inline in scene data: {"color": [1, 0, 0], "shader": "Unlit", ...}.
std::shared_ptr<Material> ReadInlineMaterial(const data::JsonView& j, data::ReadContext& ctx) {
  // Fields are set through Material's registered type info, so inline JSON accepts the names that
  // Material registers. Keys left out keep the values of a newly constructed Material.
  const data::TypeInfo* info = data::Registry::Find(typeid(Material));
  auto m = std::make_shared<Material>();
  m->name = "Inline-Material";
  for (auto it = j.begin(); it != j.end(); ++it) {
    void* self = m.get();
    const data::FieldInfo* f = info ? info->FindField(it.key(), self) : nullptr;
    const std::string key(it.key());
    // A misspelt key stops the read instead of being ignored. Without type info, the first key
    // already ends up here.
    if (!f) throw data::DataError("." + key, "Material has no field \"" + key + "\"");
    try {
      f->read(self, it.value(), ctx);
    } catch (const data::DataError& e) {
      // Puts the key on the error's path; the list reader below adds the slot index in the same
      // way, so a message can point to one field of one slot.
      throw e.Prefixed("." + key);
    }
  }
  return m;
}

}  // namespace

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
  if (materials.empty()) materials.push_back(std::move(m));
  else materials[0] = std::move(m);
}

Material* MeshRenderer::MaterialFor(int submesh) const {
  const std::vector<std::shared_ptr<Material>>* list = &materials;
  if (list->empty()) {
    // A model file's own materials serve a renderer that names none.
    if (auto* f = GetComponent<MeshFilter>(); f && f->mesh) list = &f->mesh->materials;
  }
  // The emptiness check must come first, because size() - 1 would wrap around on an empty list.
  // With two materials, sub-mesh 5 gives min(5, 1) = slot 1, and a negative index gives slot 0. A
  // null slot falls through to the default material, not to the mesh's own. The returned pointer
  // is owned by the list or by the default, not by the caller.
  if (!list->empty()) {
    size_t i = std::min(static_cast<size_t>(std::max(submesh, 0)), list->size() - 1);
    if ((*list)[i]) return (*list)[i].get();
  }
  return Material::Default().get();
}

const std::vector<MeshRenderer*>& MeshRenderer::all() { return Enabled().items(); }

void MeshRenderer::OnEnable() {
  Enabled().Add(this);
}
void MeshRenderer::OnDisable() { Forget(this); }
void MeshRenderer::OnDestroy() { Forget(this); }

REGISTER_ENUM(ShadowCastingMode, {{"Off", ShadowCastingMode::Off},
                                  {"On", ShadowCastingMode::On},
                                  {"TwoSided", ShadowCastingMode::TwoSided},
                                  {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}});

REGISTER_COMPONENT(MeshRenderer)
    .field("materials",
           [](MeshRenderer& r, const data::JsonView& j, data::ReadContext& ctx) {
             if (!j.is_array()) throw data::DataError("expected a list, got " + data::JsonTypeName(j));
             std::vector<std::shared_ptr<Material>> out;
             for (size_t i = 0; i < j.size(); ++i) {
               try {
                 if (j[i].is_object()) {
                   out.push_back(ReadInlineMaterial(j[i], ctx));
                 } else {
                   std::shared_ptr<Material> m;
                   data::Read(m, j[i], ctx);
                   out.push_back(std::move(m));
                 }
               } catch (const data::DataError& e) {
                 throw e.Prefixed("[" + std::to_string(i) + "]");
               }
             }
             // Assigned only after every entry has been read, so an error part-way leaves the
             // renderer's previous materials in place.
             r.materials = std::move(out);
           })
    .field("material",
           [](MeshRenderer& r, const data::JsonView& j, data::ReadContext& ctx) {
             std::shared_ptr<Material> m;
             if (j.is_object()) m = ReadInlineMaterial(j, ctx);
             else data::Read(m, j, ctx);
             // Replaces slot 0 alone, while "materials" replaces the whole list, so when data
             // gives both, the one read last decides slot 0.
             r.SetMaterial(std::move(m));
           })
    .field("shadowCastingMode", &MeshRenderer::shadowCastingMode)
    .field("receiveShadows", &MeshRenderer::receiveShadows);

REGISTER_COMPONENT(MeshFilter).field("mesh", &MeshFilter::mesh);

}  // namespace eng
