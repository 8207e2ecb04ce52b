/*
 * Keeps the list of enabled 3D texts that all() hands out, and registers the component's fields
 * for scene data. OnEnable adds the object, and both OnDisable and OnDestroy take it out, so the
 * list does not hold on to a destroyed text.
 */
#include "platform/render/TextMesh.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include "platform/core/EnabledList.h"

namespace eng {

namespace {

EnabledList<TextMesh>& Enabled() {
  static EnabledList<TextMesh>& v = *new EnabledList<TextMesh>();  // never destroyed: see Engine::Shutdown
  return v;
}

void Forget(TextMesh* t) {
  Enabled().Remove(t);
}

}  // namespace

const std::vector<TextMesh*>& TextMesh::all() { return Enabled().items(); }

void TextMesh::OnEnable() {
  Enabled().Add(this);
}
void TextMesh::OnDisable() { Forget(this); }
void TextMesh::OnDestroy() { Forget(this); }

REGISTER_ENUM(TextAlignment, {{"Left", TextAlignment::Left},
                              {"Center", TextAlignment::Center},
                              {"Right", TextAlignment::Right}});

// The kept layout is not registered: it is derived from these fields and can be made again.
REGISTER_COMPONENT(TextMesh)
    .field("text", &TextMesh::text)
    .field("color", &TextMesh::color)
    .field("fontSize", &TextMesh::fontSize)
    .field("characterSize", &TextMesh::characterSize)
    .field("lineSpacing", &TextMesh::lineSpacing)
    .field("anchor", &TextMesh::anchor)
    .field("alignment", &TextMesh::alignment)
    .field("font", &TextMesh::font);

}  // namespace eng
