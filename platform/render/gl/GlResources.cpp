/*
 * Keeps the GPU side of meshes and textures in slot tables, creating, refreshing and freeing GL
 * objects as assets are used, changed and destroyed. A draw asks for an asset through Use or
 * Target, which find its slot by handle and owner, take a new one if there is none, and upload
 * when the version differs. Destruction takes a separate path: static hooks queue a handle and
 * address under a mutex, and ProcessReleases later deletes the GL objects and recycles the slots.
 * Apart from those hooks and the plain bookkeeping, the work here makes GL calls and needs the
 * context current on the calling thread.
 */
#include "platform/render/gl/GlResources.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

namespace eng::gl {

std::mutex GlResources::releaseMutex_;
// Each entry is a handle and the asset's address. The asset is gone by the time the entry is read,
// so the address is only compared with a slot's owner and not followed.
std::vector<std::pair<uint32_t, const void*>> GlResources::texReleases_;
std::vector<std::pair<uint32_t, const void*>> GlResources::meshReleases_;
GlResources* GlResources::live_ = nullptr;

GlResources::GlResources() {
  live_ = this;
  Texture::onGpuRelease = &OnTextureGone;
  Mesh::onGpuRelease = &OnMeshGone;
  const uint8_t px[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Needs the GL context still current. The queues are closed first, so an asset destroyed from here
// on leaves nothing behind; the queued entries can be dropped because the loops below delete what
// the slots hold.
GlResources::~GlResources() {
  {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    live_ = nullptr;
    texReleases_.clear();
    meshReleases_.clear();
  }
  Texture::onGpuRelease = nullptr;
  Mesh::onGpuRelease = nullptr;
  for (auto& m : meshes_) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
  }
  for (auto& t : textures_) {
    if (t.tex) glDeleteTextures(1, &t.tex);
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depthRb) glDeleteRenderbuffers(1, &t.depthRb);
  }
  if (white_) glDeleteTextures(1, &white_);
}

// [SECTION] releases

void GlResources::OnTextureGone(Texture* t) {
  // Only queues: this can run on a thread without a GL context, where a delete call would not
  // work. The lock also covers live_, so the test and the push cannot straddle the destructor's
  // clearing.
  std::lock_guard<std::mutex> lock(releaseMutex_);
  if (live_) texReleases_.push_back({t->gpuHandle, t});
}

void GlResources::OnMeshGone(Mesh* m) {
  std::lock_guard<std::mutex> lock(releaseMutex_);
  if (live_) meshReleases_.push_back({m->gpuHandle, m});
}

void GlResources::ProcessReleases() {
  // The queues are swapped out under the lock and worked off after it, so a thread dropping an
  // asset does not wait for GL deletions.
  std::vector<std::pair<uint32_t, const void*>> tex, mesh;
  {
    std::lock_guard<std::mutex> lock(releaseMutex_);
    tex.swap(texReleases_);
    mesh.swap(meshReleases_);
  }
  for (auto& [h, o] : tex) FreeTexture(h, o);
  for (auto& [h, o] : mesh) FreeMesh(h, o);
}

void GlResources::FreeTexture(uint32_t handle, const void* owner) {
  if (handle == 0 || handle > textures_.size()) return;
  GlTexture& g = textures_[handle - 1];
  // A copied asset carries its source's handle. Without this test, destroying the copy would free
  // the texture its source still draws with.
  if (g.owner != owner) return;
  if (g.tex) glDeleteTextures(1, &g.tex);
  if (g.fbo) glDeleteFramebuffers(1, &g.fbo);
  if (g.depthRb) glDeleteRenderbuffers(1, &g.depthRb);
  // Resetting the record also clears the owner, so an old handle to this slot no longer matches
  // once the slot is reused.
  g = GlTexture{};
  freeTextures_.push_back(handle - 1);
}

void GlResources::FreeMesh(uint32_t handle, const void* owner) {
  if (handle == 0 || handle > meshes_.size()) return;
  GlMesh& g = meshes_[handle - 1];
  if (g.owner != owner) return;
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ibo) glDeleteBuffers(1, &g.ibo);
  g = GlMesh{};
  freeMeshes_.push_back(handle - 1);
}

size_t GlResources::TakeUploadBytes() {
  size_t b = uploaded_;
  uploaded_ = 0;
  return b;
}

// [SECTION] meshes

GlMesh* GlResources::FindMesh(const Mesh& m) {
  if (m.gpuHandle == 0 || m.gpuHandle > meshes_.size()) return nullptr;
  GlMesh& g = meshes_[m.gpuHandle - 1];
  return g.owner == &m ? &g : nullptr;
}

// Returns the record as it is when the version matches, otherwise rebuilds all vertex and index
// data. An existing slot keeps its GL names and only its buffers are refilled.
GlMesh* GlResources::Use(Mesh& m) {
  if (m.vertices.empty() || m.submeshes.empty()) return nullptr;
  GlMesh* g = FindMesh(m);
  if (g && g->version == m.version) return g;
  if (!g) {
    uint32_t slot;
    if (!freeMeshes_.empty()) {
      slot = freeMeshes_.back();
      freeMeshes_.pop_back();
    } else {
      slot = static_cast<uint32_t>(meshes_.size());
      meshes_.emplace_back();
    }
    g = &meshes_[slot];
    g->owner = &m;
    // Stored plus one so that 0 can mean "no slot": slot 0 gives handle 1, and the lookups
    // subtract one again.
    m.gpuHandle = slot + 1;
    glGenVertexArrays(1, &g->vao);
    glGenBuffers(1, &g->vbo);
    glGenBuffers(1, &g->ibo);
  }

  // Outline hulls need one normal per position, or split corners open gaps: average the
  // normals of vertices that share a position.
  const size_t n = m.vertices.size();
  std::vector<Vector3> smooth(n);
  {
    struct KeyHash {
      size_t operator()(const std::tuple<int, int, int>& k) const {
        return std::get<0>(k) * 73856093u ^ std::get<1>(k) * 19349663u ^ std::get<2>(k) * 83492791u;
      }
    };
    std::unordered_map<std::tuple<int, int, int>, Vector3, KeyHash> sum;
    auto key = [&](const Vector3& p) {
      // Positions are matched on a grid of 0.0001 units, so tiny rounding differences still meet:
      // x of 0.5 and 0.50004 both give 5000.
      return std::make_tuple(static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
                             static_cast<int>(std::lround(p.z * 1e4f)));
    };
    for (size_t i = 0; i < n; ++i) sum[key(m.vertices[i])] += i < m.normals.size() ? m.normals[i] : Vector3{};
    // At a cube corner the three face normals (1,0,0), (0,1,0) and (0,0,1) add up to (1,1,1), so
    // all three vertices there get about (0.577, 0.577, 0.577).
    for (size_t i = 0; i < n; ++i) smooth[i] = sum[key(m.vertices[i])].Normalized();
  }
  // Interleaved: position 3, normal 3, uv 2, smoothed normal 3, tangent 4, colour 4.
  constexpr size_t kFloats = 19;
  // Normal maps need tangents; meshes made in code (the built-in cube under a tiled wall) have none.
  thread_local std::vector<Vector4> made;
  const std::vector<Vector4>* tangents = &m.tangents;
  // The loop below reads a tangent for each vertex without a bounds check, so a list that is too
  // short is replaced as a whole rather than padded.
  if (m.tangents.size() < n) {
    Mesh::ComputeTangents(m, made);
    tangents = &made;
  }
  scratch_.resize(n * kFloats);
  // Starting from vertex 0 is possible because empty meshes returned at the top; starting from
  // zero would pull the origin into the box.
  Vector3 mn = m.vertices[0], mx = m.vertices[0];
  Vector2 uvMin{0, 0}, uvMax{0, 0};
  for (size_t i = 0; i < n; ++i) {
    const Vector3& p = m.vertices[i];
    Vector3 nn = i < m.normals.size() ? m.normals[i] : Vector3{0, 1, 0};
    Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2{};
    // The range starts at the first coordinate, not at 0, so a mesh whose u runs from 2 to 3 has a
    // span of 1 and not 3.
    if (i == 0) uvMin = uvMax = uv;
    uvMin = {std::min(uvMin.x, uv.x), std::min(uvMin.y, uv.y)};
    uvMax = {std::max(uvMax.x, uv.x), std::max(uvMax.y, uv.y)};
    Vector4 t = (*tangents)[i];
    Color c = i < m.colors.size() ? m.colors[i] : Color::white();
    float* d = &scratch_[i * kFloats];
    d[0] = p.x, d[1] = p.y, d[2] = p.z;
    d[3] = nn.x, d[4] = nn.y, d[5] = nn.z;
    d[6] = uv.x, d[7] = uv.y;
    d[8] = smooth[i].x, d[9] = smooth[i].y, d[10] = smooth[i].z;
    d[11] = t.x, d[12] = t.y, d[13] = t.z, d[14] = t.w;
    d[15] = c.r, d[16] = c.g, d[17] = c.b, d[18] = c.a;
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
  }
  std::vector<uint32_t> idx;
  g->submeshes.clear();
  for (auto& sm : m.submeshes) {
    uint32_t first = static_cast<uint32_t>(idx.size());
    for (uint32_t i : sm)
      if (i < n) idx.push_back(i);  // an index past the vertices would read garbage
    // Keeps whole triangles only: 8 indices give a count of 6 and the last 2 are cut off. A
    // submesh left with none is still recorded with count 0, so submesh numbers keep matching the
    // mesh's.
    uint32_t count = (static_cast<uint32_t>(idx.size()) - first) / 3 * 3;
    idx.resize(first + count);
    g->submeshes.push_back({first, count});
  }
  g->triangles = static_cast<int>(idx.size() / 3);
  g->boundsMin = mn;
  g->uvSpan = std::max(uvMax.x - uvMin.x, uvMax.y - uvMin.y);
  g->boundsMax = mx;
  // The vertex array must be bound before the index buffer, because it records that binding and
  // the attribute layout; a draw then needs only the vertex array.
  glBindVertexArray(g->vao);
  glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  // The stride is 19 floats, 76 bytes. The offsets below must follow the order the loop wrote: uv
  // begins at float 6 (byte 24), the tangent at 11 (byte 44), the colour at 15 (byte 60).
  const GLsizei stride = kFloats * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(11 * sizeof(float)));
  glEnableVertexAttribArray(6);
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(15 * sizeof(float)));
  // Unbound so that a later index buffer binding elsewhere does not replace the one recorded in
  // this mesh.
  glBindVertexArray(0);
  uploaded_ += scratch_.size() * sizeof(float) + idx.size() * sizeof(uint32_t);
  g->version = m.version;
  return g;
}

// [SECTION] textures

GlTexture* GlResources::Find(const Texture& t) {
  if (t.gpuHandle == 0 || t.gpuHandle > textures_.size()) return nullptr;
  GlTexture& g = textures_[t.gpuHandle - 1];
  return g.owner == &t ? &g : nullptr;
}

GlTexture& GlResources::NewTexture(Texture& t) {
  uint32_t slot;
  if (!freeTextures_.empty()) {
    slot = freeTextures_.back();
    freeTextures_.pop_back();
  } else {
    slot = static_cast<uint32_t>(textures_.size());
    textures_.emplace_back();
  }
  GlTexture& g = textures_[slot];
  g.owner = &t;
  t.gpuHandle = slot + 1;
  // A copied texture brings its source's version and dirty rectangle, which say nothing about this
  // empty slot. Both are reset so the first upload sends everything.
  t.gpuVersion = 0;
  t.dirty.all = true;
  glGenTextures(1, &g.tex);
  return g;
}

// Sends the dirty rectangle, the full image into existing storage, or the full image with new
// storage, in that order of preference. It leaves the texture bound on the active unit, so callers
// bind what they need afterwards.
void GlResources::Upload(Texture& t, GlTexture& g) {
  glBindTexture(GL_TEXTURE_2D, g.tex);
  const int w = t.width(), h = t.height();
  if (t.pixels().size() < static_cast<size_t>(w) * h * 4) {
    // Someone shrank the pixel buffer behind the texture's back: keep what the GPU has.
    Log::Error("Renderer: texture \"" + t.name + "\" has fewer pixels than its size; not uploaded");
    t.gpuVersion = t.version;
    return;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A fresh record has no content, so it counts as a different size and gets storage before any
  // partial update is tried.
  bool sameSize = g.width == w && g.height == h && g.hasContent;
  const bool region = sameSize && !t.dirty.all;
  if (region) {
    int x0 = t.dirty.x0, y0 = t.dirty.y0, x1 = t.dirty.x1, y1 = t.dirty.y1;
    if (x0 < x1 && y0 < y1) {
      // Rows of the rectangle lie a full image width apart in memory. With w = 256, x0 = 10 and y0
      // = 20 the data starts at byte (20 * 256 + 10) * 4 = 20520. The row length goes back to 0
      // afterwards, or later uploads would step wrongly.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
      glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                      t.pixels().data() + (static_cast<size_t>(y0) * w + x0) * 4);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      uploaded_ += static_cast<size_t>(x1 - x0) * (y1 - y0) * 4;
    }
  } else if (sameSize) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    uploaded_ += t.pixels().size();
  } else {
    // Row 0 of the pixels is the bottom row, which is where GL starts too.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    g.width = w;
    g.height = h;
    uploaded_ += t.pixels().size();
  }
  g.hasContent = true;
  // The halved copies follow every upload of the pixels (render targets never have any).
  const auto mips = dynamic_cast<RenderTexture*>(&t) ? TextureMipmaps::None : t.mipmaps;
  if (mips != TextureMipmaps::None) glGenerateMipmap(GL_TEXTURE_2D);
  // New storage sets the parameters even if the record's defaults happen to match the texture:
  // GL's own default minifying filter expects mipmaps, and a texture without them would not sample
  // properly.
  if (g.filterPoint != t.filterPoint || g.repeat != t.repeat || g.mipmaps != static_cast<uint8_t>(mips) || !sameSize) {
    GLint f = t.filterPoint ? GL_NEAREST : GL_LINEAR;
    GLint minf = f;
    if (mips == TextureMipmaps::Nearest) minf = t.filterPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    if (mips == TextureMipmaps::Trilinear) minf = t.filterPoint ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minf);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.filterPoint = t.filterPoint;
    g.repeat = t.repeat;
    g.mipmaps = static_cast<uint8_t>(mips);
  }
  t.gpuVersion = t.version;
  t.dirty = Texture::DirtyRect{0, 0, 0, 0, false};
}

// A render target without a record goes through Target, so that it gets its framebuffer too.
// Pixels changed on the CPU are uploaded here for both kinds, since Target returns early when the
// size is unchanged.
GLuint GlResources::Use(Texture* t) {
  if (!t || t->width() <= 0 || t->height() <= 0) return white_;
  GlTexture* g = Find(*t);
  if (auto* rt = dynamic_cast<RenderTexture*>(t)) {
    if (!g) g = Target(*rt);
    if (!g) return white_;
    if (t->gpuVersion != t->version) Upload(*t, *g);
    return g->tex;
  }
  if (!g) g = &NewTexture(*t);
  if (t->gpuVersion != t->version || !g->hasContent) Upload(*t, *g);
  return g->tex;
}

GlTexture* GlResources::Target(RenderTexture& rt) {
  GlTexture* g = Find(rt);
  if (!g) g = &NewTexture(rt);
  const int w = rt.width(), h = rt.height();
  if (w <= 0 || h <= 0) return nullptr;
  if (g->fbo && g->width == w && g->height == h) return g;
  // New or resized: storage starts from the CPU pixels (usually clear). The caller's
  // framebuffer stays bound.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  // Gives the colour texture storage at the new size before it is attached below.
  Upload(rt, *g);
  if (!g->fbo) glGenFramebuffers(1, &g->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->tex, 0);
  // A renderbuffer has a fixed size here, so a resize drops the old one; a new one is made only if
  // the target asks for depth.
  if (g->depthRb) {
    glDeleteRenderbuffers(1, &g->depthRb);
    g->depthRb = 0;
  }
  if (rt.depth > 0) {
    glGenRenderbuffers(1, &g->depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, g->depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g->depthRb);
  }
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  if (!rt.IsCreated()) rt.Create();
  return ok ? g : nullptr;
}

}  // namespace eng::gl
