#include "platform/render/TextMesh.h"

#include <algorithm>

namespace eng {

namespace {

std::vector<TextMesh*>& Enabled() {
  static std::vector<TextMesh*>& v = *new std::vector<TextMesh*>();  // never destroyed: see Engine::Shutdown
  return v;
}

void Forget(TextMesh* t) {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), t), v.end());
}

}  // namespace

const std::vector<TextMesh*>& TextMesh::all() { return Enabled(); }

void TextMesh::OnEnable() {
  auto& v = Enabled();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}
void TextMesh::OnDisable() { Forget(this); }
void TextMesh::OnDestroy() { Forget(this); }

REGISTER_ENUM(TextAlignment, {{"Left", TextAlignment::Left},
                              {"Center", TextAlignment::Center},
                              {"Right", TextAlignment::Right}});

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
