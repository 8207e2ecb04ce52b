/*
 * Turns a glTF 2.0 model, text or binary, into one Mesh with the node transforms baked into its
 * vertices and one submesh and material per primitive drawn. GltfModel::Load has the library parse
 * the file, then a Builder walks the node tree, multiplying transforms downwards, and appends each
 * primitive's vertices to the same mesh, with Reader unpacking the raw buffers. Vertices are
 * mirrored in x last, and normals, tangents and winding must follow suit. Textures come from a
 * process-wide cache behind a mutex. The first failure ends the build, leaves its text in the
 * caller's error string and returns null.
 */
#include "platform/render/GltfModel.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/data/AssetDatabase.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

// Images are decoded by our own Texture (rows bottom-up, one cache); the library only hands
// over the bytes.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
  // A negative size counts as zero, since an end before the start would be an invalid range. An
  // image left empty here is reported later by TextureAt.
  image->image.assign(bytes, bytes + std::max(size, 0));
  // Tells the library that the bytes are still the encoded file, not decoded pixels.
  image->as_is = true;
  return true;
}

// Models share textures by file: a wood texture used by twenty models is decoded once.
std::mutex& CacheMutex() {
  // A function-local static is built on first use, so it is ready even if a load happens during
  // static initialisation.
  static std::mutex m;
  return m;
}
std::map<std::string, std::weak_ptr<Texture>>& TextureCache() {
  // Hold CacheMutex() for every access. The pointers are weak, so the cache does not keep a
  // texture alive once its last user is gone.
  static std::map<std::string, std::weak_ptr<Texture>> c;
  return c;
}

// Compares the paths as text only, so both must already be absolute and normalised.
// "/a/assets/tex/w.png" against "/a/assets" gives "tex/w.png" and passes; "/a/other/w.png" gives
// "../other/w.png" and fails. An empty result means that no relative path exists, as between two
// drives.
bool Inside(const fs::path& p, const fs::path& root) {
  auto rel = p.lexically_relative(root);
  if (rel.empty()) return false;
  auto first = *rel.begin();
  return first != ".." && !rel.is_absolute();
}

// Searching backwards from position 0 can match only at the very start, so this is a prefix test.
bool IsDataUri(const std::string& uri) { return uri.rfind("data:", 0) == 0; }

// "oak%20wood.png" becomes "oak wood.png". A percent sign without two hex digits after it is kept
// as it stands, so "50%.png" comes through unchanged.
std::string UrlDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Linear light to display encoding with a plain 2.2 gamma: 0.5 becomes about 0.73. Negative input
// is raised to 0 first, because pow of a negative base with a fractional exponent is NaN.
float ToDisplay(float linear) { return std::pow(std::max(linear, 0.0f), 1.0f / 2.2f); }

// [SECTION] accessors

struct Reader {
  const tinygltf::Model& m;
  // The Builder's own error string, so a message set here can be prefixed further up.
  std::string& error;

  // `comps` floats per element from accessor `index` (float, or normalised integers).
  bool Floats(int index, int comps, std::vector<float>& out, const char* what) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) return Fail(what, "no such accessor");
    const auto& a = m.accessors[index];
    if (a.sparse.isSparse) return Fail(what, "sparse accessors are not supported");
    int have = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    // Three components are accepted where four are wanted, which lets an RGB colour stand in for
    // RGBA. Any other mismatch fails.
    if (have != comps && !(comps == 4 && have == 3)) return Fail(what, "unexpected element type");
    int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (size <= 0) return Fail(what, "unknown component type");
    const uint8_t* base = nullptr;
    size_t stride = 0;
    if (!Locate(a, have * size, base, stride, what)) return false;
    // Filling with 1 supplies the component that a three-component source lacks: two RGB colours
    // give eight floats, of which numbers 3 and 7 stay 1 as alpha.
    out.assign(a.count * comps, 1.0f);
    for (size_t i = 0; i < a.count; ++i) {
      const uint8_t* e = base + i * stride;
      for (int c = 0; c < have; ++c) {
        const uint8_t* p = e + c * size;
        float v;
        switch (a.componentType) {
          // Copied byte by byte because nothing here guarantees that the address is aligned for a
          // float.
          case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *p / 255.0f; break;
          // Signed bytes reach -128, and -128 / 127 is about -1.008, so the low end is clamped to
          // -1. The signed 16-bit case below does the same.
          case TINYGLTF_COMPONENT_TYPE_BYTE: v = std::max(static_cast<int8_t>(*p) / 127.0f, -1.0f); break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t u;
            std::memcpy(&u, p, 2);
            v = u / 65535.0f;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            std::memcpy(&s, p, 2);
            v = std::max(s / 32767.0f, -1.0f);
            break;
          }
          default: return Fail(what, "unsupported component type");
        }
        // Stops a NaN or infinity here, before it can spread through the transforms and summed
        // normals.
        if (!std::isfinite(v)) return Fail(what, "a value is not a finite number");
        out[i * comps + c] = v;
      }
    }
    return true;
  }

  // Widens 8 and 16-bit indices to 32 bits. The values are not compared with the vertex count
  // here; AddPrimitive does that, as it knows the count.
  bool Indices(int index, std::vector<uint32_t>& out) {
    const char* what = "indices";
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) return Fail(what, "no such accessor");
    const auto& a = m.accessors[index];
    if (a.sparse.isSparse) return Fail(what, "sparse accessors are not supported");
    int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (a.type != TINYGLTF_TYPE_SCALAR || (size != 1 && size != 2 && size != 4))
      return Fail(what, "expected unsigned scalars");
    const uint8_t* base = nullptr;
    size_t stride = 0;
    if (!Locate(a, size, base, stride, what)) return false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
      const uint8_t* p = base + i * stride;
      if (size == 1) out[i] = *p;
      else if (size == 2) {
        uint16_t u;
        std::memcpy(&u, p, 2);
        out[i] = u;
      } else {
        std::memcpy(&out[i], p, 4);
      }
    }
    return true;
  }

  // Resolves an accessor to its first byte and its step, and proves that the last element still
  // fits, so the read loops need no checks of their own. `base` and `stride` may be used only when
  // this returns true.
  bool Locate(const tinygltf::Accessor& a, size_t elem, const uint8_t*& base, size_t& stride, const char* what) {
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()))
      return Fail(what, "accessor without a buffer view");
    const auto& bv = m.bufferViews[a.bufferView];
    if (bv.buffer < 0 || bv.buffer >= static_cast<int>(m.buffers.size())) return Fail(what, "no such buffer");
    const auto& buf = m.buffers[bv.buffer].data;
    // A stride of 0 in the file means that the elements are tightly packed.
    stride = bv.byteStride ? bv.byteStride : elem;
    if (stride < elem) return Fail(what, "stride shorter than an element");
    // The last element needs only its own bytes, not a whole stride. Three 12-byte positions at
    // stride 16 and offset 4 need 4 + 32 + 12 = 48 bytes. An empty accessor needs none, which also
    // keeps count - 1 from wrapping round.
    size_t need = a.count ? a.byteOffset + stride * (a.count - 1) + elem : 0;
    if (bv.byteOffset + bv.byteLength > buf.size() || need > bv.byteLength)
      return Fail(what, "data runs past the end of its buffer");
    base = buf.data() + bv.byteOffset + a.byteOffset;
    return true;
  }

  // Returns false so that a caller can set the message and leave in one statement.
  bool Fail(const char* what, const std::string& msg) {
    error = std::string(what) + ": " + msg;
    return false;
  }
};

// [SECTION] node transforms

Matrix4x4 NodeMatrix(const tinygltf::Node& n) {
  // An explicit matrix wins over separate translation, rotation and scale. Both sides store
  // columns first, so its values are copied index for index.
  Matrix4x4 out;
  if (n.matrix.size() == 16) {
    for (int i = 0; i < 16; ++i) out.m[i] = static_cast<float>(n.matrix[i]);
    return out;
  }
  // Parts that the node leaves out keep the identity: no move, no turn, scale 1.
  Vector3 t{}, s{1, 1, 1};
  Quaternion r = Quaternion::identity();
  if (n.translation.size() == 3) t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
  if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
  if (n.rotation.size() == 4)
    r = Quaternion{float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3])};
  return Matrix4x4::TRS(t, r, s);
}

// Applies only the upper 3x3, so translation has no effect. It suits tangents, which lie along the
// surface; normals need NormalDir.
Vector3 Dir(const Matrix4x4& m, Vector3 v) {
  return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
          m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

// Normals go through the inverse transpose; for the rotations and scales of furniture nodes the
// cofactor matrix (the same up to a positive factor when det > 0) does, then is normalised.
Vector3 NormalDir(const Matrix4x4& m, Vector3 n) {
  auto a = [&](int r, int c) { return m.m[c * 4 + r]; };
  float c[3][3];
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) {
      // Taking the next two rows and columns cyclically builds the cofactor's sign into the order
      // of the product, so no separate plus or minus pattern is needed.
      int r1 = (r + 1) % 3, r2 = (r + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      c[r][k] = a(r1, k1) * a(r2, k2) - a(r1, k2) * a(r2, k1);
    }
  float det = a(0, 0) * c[0][0] + a(0, 1) * c[0][1] + a(0, 2) * c[0][2];
  // The cofactor matrix is det times the inverse transpose, so a negative det would turn normals
  // inward. With scale (-1, 1, 1) it is diag(1, -1, -1): normal (1, 0, 0) stays (1, 0, 0), and the
  // sign makes it the correct (-1, 0, 0).
  float sgn = det < 0 ? -1.0f : 1.0f;
  Vector3 o{c[0][0] * n.x + c[0][1] * n.y + c[0][2] * n.z, c[1][0] * n.x + c[1][1] * n.y + c[1][2] * n.z,
            c[2][0] * n.x + c[2][1] * n.y + c[2][2] * n.z};
  return (o * sgn).Normalized();
}

// Only the sign is used: negative means that the node's transform mirrors its mesh.
float Det3(const Matrix4x4& m) {
  auto a = [&](int r, int c) { return m.m[c * 4 + r]; };
  return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
         a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

// [SECTION] building

class Builder {
 public:
  Builder(const tinygltf::Model& m, const fs::path& modelPath, const fs::path& root, std::string& error)
      : m_(m), modelPath_(modelPath), root_(root), error_(error) {}

  // Call once per Builder: the has-flags are not reset. On failure the half-built mesh is dropped
  // by returning null.
  std::shared_ptr<Mesh> Build() {
    mesh_ = std::make_shared<Mesh>();
    materials_.assign(m_.materials.size(), nullptr);
    // A file that names no default scene gets its first one.
    int sceneIndex = m_.defaultScene >= 0 ? m_.defaultScene : 0;
    if (sceneIndex < static_cast<int>(m_.scenes.size())) {
      for (int n : m_.scenes[sceneIndex].nodes)
        if (!Node(n, Matrix4x4{}, 0)) return nullptr;
    } else {
      // No scene: every mesh once, untransformed.
      for (size_t i = 0; i < m_.meshes.size(); ++i)
        if (!AddMesh(static_cast<int>(i), Matrix4x4{})) return nullptr;
    }
    if (mesh_->submeshes.empty()) {
      error_ = "no triangles to draw";
      return nullptr;
    }
    // Tangents matter only to normal maps, so they are worked out only if some material has one.
    // This must wait until all primitives are in, when the material list is complete.
    bool wantTangents = std::any_of(mesh_->materials.begin(), mesh_->materials.end(),
                                    [](auto& mat) { return mat && mat->normalMap; });
    if (!hasTangents_ && wantTangents) mesh_->RecalculateTangents();
    // Here the array holds nothing but the placeholders that AddPrimitive pushed to keep the
    // arrays equally long. The same goes for the colours below.
    if (!hasTangents_ && !wantTangents) mesh_->tangents.clear();
    if (!hasColors_) mesh_->colors.clear();
    return mesh_;
  }

 private:
  // Depth first, a node's own mesh before its children. A mesh used by two nodes is appended
  // twice, once under each transform.
  bool Node(int index, const Matrix4x4& parent, int depth) {
    if (index < 0 || index >= static_cast<int>(m_.nodes.size())) {
      error_ = "node " + std::to_string(index) + " does not exist";
      return false;
    }
    // Without a limit, a node that is its own descendant would recurse until the stack ran out.
    // Roots are at depth 0, so depth 64 still loads and 65 fails.
    if (depth > 64) {
      error_ = "nodes nested deeper than 64 (a cycle?)";
      return false;
    }
    const auto& n = m_.nodes[index];
    // The parent stands on the left, so a point goes through the node's own transform first and
    // then through its ancestors'.
    Matrix4x4 world = parent * NodeMatrix(n);
    if (n.mesh >= 0 && !AddMesh(n.mesh, world)) return false;
    for (int c : n.children)
      if (!Node(c, world, depth + 1)) return false;
    return true;
  }

  bool AddMesh(int index, const Matrix4x4& world) {
    if (index >= static_cast<int>(m_.meshes.size())) {
      error_ = "mesh " + std::to_string(index) + " does not exist";
      return false;
    }
    const auto& gm = m_.meshes[index];
    for (size_t p = 0; p < gm.primitives.size(); ++p) {
      std::string where = "mesh \"" + gm.name + "\" primitive " + std::to_string(p) + ": ";
      if (!AddPrimitive(gm.primitives[p], world)) {
        // Puts the place before the reason, as in: mesh "chair" primitive 0: POSITION: no such
        // accessor.
        error_ = where + error_;
        return false;
      }
    }
    return true;
  }

  // Reads and checks all attributes and indices before the first push, then appends vertices,
  // triangles and material in that order.
  bool AddPrimitive(const tinygltf::Primitive& prim, const Matrix4x4& world) {
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) return true;  // points and lines are not drawn
    Reader r{m_, error_};
    // Gives -1 for an absent attribute, so optional ones can be skipped, while a present but bad
    // one fails the load.
    auto attr = [&](const char* name) {
      auto it = prim.attributes.find(name);
      return it == prim.attributes.end() ? -1 : it->second;
    };
    std::vector<float> pos, nrm, uv, tan, col;
    if (attr("POSITION") < 0) {
      error_ = "no POSITION";
      return false;
    }
    if (!r.Floats(attr("POSITION"), 3, pos, "POSITION")) return false;
    const size_t count = pos.size() / 3;
    // The vertex loop uses one index for all attributes, so a shorter array would be read past its
    // end.
    auto sameCount = [&](std::vector<float>& v, int comps, const char* what) {
      if (v.size() / comps == count) return true;
      error_ = std::string(what) + ": " + std::to_string(v.size() / comps) + " elements for " +
               std::to_string(count) + " positions";
      return false;
    };
    if (attr("NORMAL") >= 0 && (!r.Floats(attr("NORMAL"), 3, nrm, "NORMAL") || !sameCount(nrm, 3, "NORMAL")))
      return false;
    if (attr("TEXCOORD_0") >= 0 &&
        (!r.Floats(attr("TEXCOORD_0"), 2, uv, "TEXCOORD_0") || !sameCount(uv, 2, "TEXCOORD_0")))
      return false;
    if (attr("TANGENT") >= 0 && (!r.Floats(attr("TANGENT"), 4, tan, "TANGENT") || !sameCount(tan, 4, "TANGENT")))
      return false;
    if (attr("COLOR_0") >= 0 && (!r.Floats(attr("COLOR_0"), 4, col, "COLOR_0") || !sameCount(col, 4, "COLOR_0")))
      return false;
    std::vector<uint32_t> idx;
    if (prim.indices >= 0) {
      if (!r.Indices(prim.indices, idx)) return false;
    } else {
      // Without an index list the vertices are taken in order, three to a triangle.
      idx.resize(count);
      for (size_t i = 0; i < count; ++i) idx[i] = static_cast<uint32_t>(i);
    }
    for (uint32_t i : idx)
      if (i >= count) {
        error_ = "indices: " + std::to_string(i) + " is past the " + std::to_string(count) + " vertices";
        return false;
      }

    Mesh& out = *mesh_;
    // The primitive's indices count from its own first vertex. If 24 vertices are already in the
    // mesh, its index 0 becomes 24.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    const bool mirrorNode = Det3(world) < 0;
    // Earlier primitives without an attribute that this one has get neutral values.
    if (!tan.empty()) hasTangents_ = true;
    if (!col.empty()) hasColors_ = true;
    for (size_t i = 0; i < count; ++i) {
      Vector3 p = world.MultiplyPoint3x4({pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]});
      // Negating x after the node transform mirrors the model as a whole and takes glTF's
      // right-handed axes to left-handed ones. Normals and tangents get the same negation below.
      out.vertices.push_back({-p.x, p.y, p.z});
      // A missing normal starts at zero, because the pass after the triangles adds into it.
      Vector3 n = nrm.empty() ? Vector3{} : NormalDir(world, {nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]});
      out.normals.push_back({-n.x, n.y, n.z});
      // glTF measures v from the top of the image while our rows run bottom-up, so 0.25 becomes
      // 0.75.
      out.uv.push_back(uv.empty() ? Vector2{} : Vector2{uv[i * 2], 1.0f - uv[i * 2 + 1]});
      if (!tan.empty()) {
        Vector3 t = Dir(world, {tan[i * 4], tan[i * 4 + 1], tan[i * 4 + 2]}).Normalized();
        // The mirror turns the bitangent's handedness round; a mirroring node does it once more.
        float w = (tan[i * 4 + 3] < 0 ? -1.0f : 1.0f) * (mirrorNode ? 1.0f : -1.0f);
        out.tangents.push_back({-t.x, t.y, t.z, w});
      } else {
        out.tangents.push_back({1, 0, 0, 1});
      }
      // Only the three colour channels are encoded for display; alpha is a proportion and passes
      // through unchanged.
      out.colors.push_back(col.empty() ? Color::white()
                                       : Color{ToDisplay(col[i * 4]), ToDisplay(col[i * 4 + 1]),
                                               ToDisplay(col[i * 4 + 2]), col[i * 4 + 3]});
    }
    // Mirroring x reverses every triangle's turn; a mirroring node reverses it back.
    std::vector<uint32_t> tris;
    // Rounds down to whole triangles: 8 indices make two triangles, and the loop drops the last
    // two as well.
    tris.reserve(idx.size() / 3 * 3);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      uint32_t a = base + idx[i], b = base + idx[i + 1], c = base + idx[i + 2];
      if (mirrorNode) tris.insert(tris.end(), {a, b, c});
      else tris.insert(tris.end(), {a, c, b});
    }
    if (nrm.empty()) {
      // Flat normals of this primitive's own triangles.
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vector3 a = out.vertices[tris[i]], b = out.vertices[tris[i + 1]], c = out.vertices[tris[i + 2]];
        // Uses the mirrored positions and the reordered corners together, so the normal faces the
        // triangle's front. It is not normalised yet: its length is twice the area, so a vertex
        // shared by several triangles gets an average weighted by area.
        Vector3 n = Vector3::Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) out.normals[tris[i + k]] += n;
      }
      // Starts at `base` to leave the normals of earlier primitives alone.
      for (size_t i = base; i < out.normals.size(); ++i) out.normals[i] = out.normals[i].Normalized();
    }
    // Submeshes and materials are pushed in step, so submesh i goes with material i. `tris` is
    // moved from and must not be used after this.
    out.submeshes.push_back(std::move(tris));
    std::shared_ptr<Material> mat;
    if (prim.material >= 0) {
      mat = MaterialAt(prim.material);
      if (!mat) return false;
    }
    out.materials.push_back(mat ? mat : Material::Default());
    return true;
  }

  // Expects an index of 0 or more. Each material is built at its first use and then shared by all
  // primitives that name it.
  std::shared_ptr<Material> MaterialAt(int index) {
    if (index >= static_cast<int>(m_.materials.size())) {
      error_ = "material " + std::to_string(index) + " does not exist";
      return nullptr;
    }
    if (materials_[index]) return materials_[index];
    const auto& gm = m_.materials[index];
    auto mat = std::make_shared<Material>();
    mat->name = gm.name.empty() ? "material " + std::to_string(index) : gm.name;
    const auto& pbr = gm.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
      mat->color = {ToDisplay(float(pbr.baseColorFactor[0])), ToDisplay(float(pbr.baseColorFactor[1])),
                    ToDisplay(float(pbr.baseColorFactor[2])), float(pbr.baseColorFactor[3])};
    // Smoothness is the reverse of roughness: 0.3 gives 0.7.
    mat->smoothness = std::clamp(1.0f - static_cast<float>(pbr.roughnessFactor), 0.0f, 1.0f);
    if (gm.emissiveFactor.size() == 3)
      mat->emissionColor = {ToDisplay(float(gm.emissiveFactor[0])), ToDisplay(float(gm.emissiveFactor[1])),
                            ToDisplay(float(gm.emissiveFactor[2])), 1};
    // Any other mode, such as OPAQUE, leaves the material's default render mode.
    if (gm.alphaMode == "MASK") mat->renderMode = MaterialRenderMode::Cutout;
    else if (gm.alphaMode == "BLEND") mat->renderMode = MaterialRenderMode::Transparent;
    mat->alphaCutoff = static_cast<float>(gm.alphaCutoff);
    mat->doubleSided = gm.doubleSided;
    if (pbr.baseColorTexture.index >= 0) {
      mat->mainTexture = TextureAt(pbr.baseColorTexture.index, "baseColorTexture");
      // A texture that is named but cannot be had fails the whole model; TextureAt has already set
      // the message.
      if (!mat->mainTexture) return nullptr;
    }
    if (gm.normalTexture.index >= 0) {
      mat->normalMap = TextureAt(gm.normalTexture.index, "normalTexture");
      if (!mat->normalMap) return nullptr;
      mat->normalScale = static_cast<float>(gm.normalTexture.scale);
    }
    // Stored only once complete, so a failed material never enters the list.
    materials_[index] = mat;
    return mat;
  }

  std::shared_ptr<Texture> TextureAt(int index, const char* what) {
    auto fail = [&](const std::string& msg) -> std::shared_ptr<Texture> {
      error_ = std::string(what) + ": " + msg;
      return nullptr;
    };
    if (index >= static_cast<int>(m_.textures.size())) return fail("texture " + std::to_string(index) + " does not exist");
    const auto& gt = m_.textures[index];
    if (gt.source < 0 || gt.source >= static_cast<int>(m_.images.size())) return fail("texture without an image");
    const auto& img = m_.images[gt.source];
    std::string key;
    // Embedded images have no file of their own, so the key is the model's path and the image
    // number, which keeps image 0 of two models apart.
    if (img.bufferView >= 0 || img.uri.empty() || IsDataUri(img.uri)) {
      key = modelPath_.string() + "#image" + std::to_string(gt.source);
    } else {
      // Normalising lets different spellings of one file share a key: "../tex/wood.png" seen from
      // models/a and from models/b both give models/tex/wood.png.
      fs::path p = (modelPath_.parent_path() / UrlDecode(img.uri)).lexically_normal();
      if (!Inside(p, root_)) return fail("image \"" + img.uri + "\" lies outside the asset folder");
      key = p.string();
    }
    std::shared_ptr<Texture> tex;
    {
      std::lock_guard<std::mutex> lock(CacheMutex());
      // A new key makes an empty entry, and an expired one behaves alike: lock() gives null and
      // the image is decoded.
      tex = TextureCache()[key].lock();
    }
    if (!tex) {
      if (img.image.empty()) return fail("image \"" + (img.uri.empty() ? img.name : img.uri) + "\" is missing or empty");
      // Decoding runs without the lock, so other loads are not held up. If two threads miss the
      // same key together, both decode it and the one stored last is what later loads find.
      tex = std::make_shared<Texture>();
      if (!tex->LoadImage(img.image))
        return fail("image \"" + (img.uri.empty() ? img.name : img.uri) + "\" is not a readable PNG or JPEG");
      tex->name = img.uri.empty() ? (img.name.empty() ? key : img.name) : fs::path(img.uri).stem().string();
      std::lock_guard<std::mutex> lock(CacheMutex());
      TextureCache()[key] = tex;
    }
    if (gt.sampler >= 0 && gt.sampler < static_cast<int>(m_.samplers.size())) {
      const auto& s = m_.samplers[gt.sampler];
      tex->filterPoint = s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST;
      tex->repeat = s.wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
      switch (s.minFilter) {  // no minFilter: our default (trilinear)
        case TINYGLTF_TEXTURE_FILTER_NEAREST:
        case TINYGLTF_TEXTURE_FILTER_LINEAR: tex->mipmaps = TextureMipmaps::None; break;
        case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
        case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST: tex->mipmaps = TextureMipmaps::Nearest; break;
        case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR:
        case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR: tex->mipmaps = TextureMipmaps::Trilinear; break;
        default: break;
      }
    }
    return tex;
  }

  const tinygltf::Model& m_;
  fs::path modelPath_, root_;
  // Belongs to the caller of Load and must outlive the Builder.
  std::string& error_;
  std::shared_ptr<Mesh> mesh_;
  // Runs parallel to the file's material list, null until MaterialAt fills a slot.
  std::vector<std::shared_ptr<Material>> materials_;
  // Set once any primitive brings the attribute; Build then keeps the array for the whole mesh.
  bool hasTangents_ = false, hasColors_ = false;
};

std::shared_ptr<Asset> LoadModelAsset(const AssetFile& f, const std::type_info&, std::string& error) {
  // Cuts the asset's relative path off the end of its full path, which must end with it:
  // "/data/assets/chairs/a.glb" less "chairs/a.glb" leaves "/data/assets/".
  std::string root = f.fullPath.substr(0, f.fullPath.size() - f.path.size());
  return GltfModel::Load(f.fullPath, root, error);
}

// Exists for its initialiser, which registers both extensions during static initialisation; the
// value itself is never read.
[[maybe_unused]] const bool registered = [] {
  AssetDatabase::RegisterLoader("gltf", LoadModelAsset);
  AssetDatabase::RegisterLoader("glb", LoadModelAsset);
  return true;
}();

}  // namespace

std::shared_ptr<Mesh> GltfModel::Load(const std::string& filePath, const std::string& rootDir, std::string& error) {
  std::error_code ec;
  fs::path path = fs::absolute(filePath, ec).lexically_normal();
  // With no root given, the model's own folder is the limit for the files it refers to. Both paths
  // are made absolute and normalised because Inside compares them as text.
  fs::path root = fs::absolute(rootDir.empty() ? path.parent_path() : fs::path(rootDir), ec).lexically_normal();
  if (!fs::is_regular_file(path, ec)) {
    error = "model file not found";
    return nullptr;
  }
  tinygltf::TinyGLTF loader;
  // Must be set before loading, since the library calls it for each image while it parses.
  loader.SetImageLoader(&KeepImageBytes, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  std::string ext = path.extension().string();
  // Lower-cased so that "CHAIR.GLB" is read as binary too. Any extension but .glb is parsed as
  // text glTF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  bool ok = ext == ".glb" ? loader.LoadBinaryFromFile(&model, &err, &warn, path.string())
                          : loader.LoadASCIIFromFile(&model, &err, &warn, path.string());
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    error = "not a readable glTF 2.0 model" + (err.empty() ? std::string() : ": " + err);
    return nullptr;
  }
  for (const auto& b : model.buffers) {
    if (b.uri.empty() || IsDataUri(b.uri)) continue;
    fs::path p = (path.parent_path() / UrlDecode(b.uri)).lexically_normal();
    if (!Inside(p, root)) {
      error = "buffer \"" + b.uri + "\" lies outside the asset folder";
      return nullptr;
    }
  }
  auto mesh = Builder(model, path, root, error).Build();
  if (mesh) mesh->name = path.stem().string();
  return mesh;
}

}  // namespace eng
