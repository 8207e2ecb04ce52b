#pragma once
// GPU copies of meshes and textures. An asset's gpuHandle is a slot here plus one; a slot
// remembers its owner, so a copied asset (which carries its source's handle) or a handle from
// an earlier context is recognised as not ours and uploaded afresh. Changed versions upload
// again (textures: only the dirty rectangle when that is all that changed). Destroyed assets
// queue their slots for release, freed at the start of the next frame.
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include "platform/core/Math.h"

namespace eng {
class Mesh;
class Texture;
class RenderTexture;
}  // namespace eng

namespace eng::gl {

struct GlMesh {
  const Mesh* owner = nullptr;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<std::pair<uint32_t, uint32_t>> submeshes;  // first index, count
  uint32_t version = 0;
  Vector3 boundsMin, boundsMax;
  float uvSpan = 1;  // the larger range of the texture coordinates (how often a texture repeats across)
  int triangles = 0;
};

struct GlTexture {
  const Texture* owner = nullptr;
  GLuint tex = 0;
  GLuint fbo = 0, depthRb = 0;  // render targets
  int width = 0, height = 0;
  bool filterPoint = false, repeat = true;
  uint8_t mipmaps = 0;  // TextureMipmaps of the last upload
  bool hasContent = false;
};

class GlResources {
 public:
  GlResources();
  ~GlResources();
  GlResources(const GlResources&) = delete;
  GlResources& operator=(const GlResources&) = delete;

  // The uploaded mesh (nullptr for an empty one).
  GlMesh* Use(Mesh& m);
  // A texture ready to sample; nullptr gives the 1x1 white texture.
  GLuint Use(Texture* t);
  // A render target's framebuffer (made or resized as needed); nullptr when it cannot be.
  GlTexture* Target(RenderTexture& rt);
  // The GPU record of a texture, nullptr when it has none.
  GlTexture* Find(const Texture& t);
  GLuint white() const { return white_; }

  // Frees what destroyed assets gave back.
  void ProcessReleases();
  // Bytes uploaded since the last call (stats).
  size_t TakeUploadBytes();

 private:
  GlMesh* FindMesh(const Mesh& m);
  GlTexture& NewTexture(Texture& t);
  void Upload(Texture& t, GlTexture& g);
  static void OnTextureGone(Texture* t);
  static void OnMeshGone(Mesh* m);
  void FreeTexture(uint32_t handle, const void* owner);
  void FreeMesh(uint32_t handle, const void* owner);

  // Deques: records handed out stay where they are while more are added.
  std::deque<GlMesh> meshes_;
  std::vector<uint32_t> freeMeshes_;
  std::deque<GlTexture> textures_;
  std::vector<uint32_t> freeTextures_;
  GLuint white_ = 0;
  size_t uploaded_ = 0;
  std::vector<float> scratch_;

  // Releases may come from any thread (an asset dropped by a worker).
  static std::mutex releaseMutex_;
  static std::vector<std::pair<uint32_t, const void*>> texReleases_, meshReleases_;
  static GlResources* live_;
};

}  // namespace eng::gl
