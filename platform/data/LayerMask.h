#pragma once
// A set of object layers (bit i = layer i), as ray casts and pick filters take it. Layer names
// come from the "layers" table of assets/config/physics.json, read when the asset root is set.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct LayerMask {
  int value = 0;
  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}
  constexpr operator int() const { return value; }
  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < 32 && (static_cast<uint32_t>(value) >> layer) & 1u;
  }

  // Layer number of a name, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // Name of a layer, "" when unnamed.
  static std::string LayerToName(int layer);
  // Mask of the named layers (unknown names are left out).
  static int GetMask(std::initializer_list<std::string_view> names);
  // Replaces the name table (index = layer); the asset loader calls it.
  static void SetLayerNames(std::vector<std::string> names);
};

}  // namespace eng
