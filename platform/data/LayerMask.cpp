/*
 * Keeps one table of 32 layer names shared by the whole process and translates between names,
 * layer numbers and bit masks with it. SetLayerNames swaps the table's contents, and later lookups
 * see the new names.
 */
#include "platform/data/LayerMask.h"

namespace eng {
namespace {
std::vector<std::string>& Names() {
  // Built-in names hold until assets/config/physics.json says otherwise.
  static std::vector<std::string> names = [] {
    std::vector<std::string> n(32);
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  auto& n = Names();
  for (int i = 0; i < static_cast<int>(n.size()); ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  auto& n = Names();
  return layer >= 0 && layer < static_cast<int>(n.size()) ? n[layer] : std::string();
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto s : names) {
    // With the built-in names, "Water" and "UI" give 1<<4 | 1<<5 = 48.
    int l = NameToLayer(s);
    if (l >= 0) m |= 1u << l;
  }
  return static_cast<int>(m);
}

void LayerMask::SetLayerNames(std::vector<std::string> names) {
  // A short list is padded with unnamed layers.
  names.resize(32);
  Names() = std::move(names);
}

}  // namespace eng
