// libFuzzer target for the scene-data loader. The same bytes are read as a scene file, as a
// template (copied by a scene and instantiated under an object) and as a data asset, through
// the loader the game uses; anything must end in objects and error lines, never a crash. What
// was built then lives through a few frames and is torn down.
//
// The asset root is a scratch copy of a few real templates, data assets and textures, so that
// references in the input resolve to something. The platform's own component types (transform,
// mesh, UI, physics, tween...) register themselves; the data tests' types add one field of
// every kind.
#include <unistd.h>

#include "platform/data/Registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>

#include "TestTypes.h"
#include "platform/core/Engine.h"
#include "ScratchDir.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonSceneSource.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneBuilder.h"
#include "platform/render/Sprite.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

std::string g_root;

void Put(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "scene_fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

void CopyInto(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  if (ec) std::fprintf(stderr, "scene_fuzz: copying %s: %s\n", from.c_str(), ec.message().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Error lines are the expected outcome of nearly every input and printing them would be the
  // slowest part of a run; FUZZ_LOG=1 shows them, for looking into one input.
  if (!std::getenv("FUZZ_LOG")) Log::SetSink([](LogLevel, std::string_view) {});
  g_root = fuzz::MakeScratchDir("scene-fuzz");
  const fs::path src = VOSTREL_SOURCE_DIR;
  CopyInto(src / "assets/templates", g_root + "/templates");
  CopyInto(src / "assets/textures/menu", g_root + "/textures/menu");
  CopyInto(src / "tests/fixtures/data/assets/templates", g_root + "/templates");
  CopyInto(src / "tests/fixtures/data/assets/data", g_root + "/data");
  CopyInto(src / "tests/fixtures/data/assets/textures", g_root + "/textures");
  for (auto& d : {"/scenes", "/data", "/templates"}) fs::create_directories(g_root + d);
  for (auto& e : fs::directory_iterator(src / "assets/data"))
    if (e.is_regular_file()) fs::copy(e.path(), g_root + "/data/", fs::copy_options::skip_existing);
  static const char kUses[] =
      R"({"objects": [{"template": "FuzzTemplate"},
                      {"name": "Holder", "children": [{"template": "FuzzTemplate", "name": "Copy",
                                                       "position": [1, 2, 3]}]}]})";
  Put(g_root + "/scenes/UsesTemplate.json", kUses, sizeof kUses - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Put(g_root + "/scenes/Fuzz.json", data, size);
  Put(g_root + "/templates/FuzzTemplate.json", data, size);
  Put(g_root + "/data/FuzzAsset.json", data, size);

  // A database per input: assets are loaded once per database, and the input changes them.
  Engine::Shutdown();
  datatest::Journal().clear();
  AssetDatabase db(g_root);
  data::JsonSceneSource source(db);
  SceneManager::SetSource(&source);

  // As a scene, loaded the way the game loads one.
  SceneManager::LoadScene("Fuzz");
  for (int i = 0; i < 3; ++i) Engine::Step(1.0 / 60);

  // As a template: copied by a scene, then built under an object of it the way Instantiate does.
  SceneManager::LoadScene("UsesTemplate");
  Engine::Step(1.0 / 60);
  if (Prefab* p = db.LoadTemplate("FuzzTemplate")) {
    Scene* scene = SceneManager::GetActiveScene();
    if (!scene) scene = SceneManager::CreateEmptyScene("Untitled");
    Transform* parent = nullptr;
    if (GameObject* holder = GameObject::Find("Holder")) parent = holder->transform();
    data::SceneBuilder b(db);
    GameObject* root = b.AddTemplate(*p, scene, parent);
    if (root) root->transform()->SetPositionAndRotation({1, 0, 0}, Quaternion::identity());
    b.Finish();
    b.Resume();
  }
  for (int i = 0; i < 2; ++i) Engine::Step(1.0 / 60);

  // As a data asset.
  (void)db.Load("FuzzAsset", typeid(Asset));
  (void)db.Load("data/FuzzAsset", typeid(Sprite));

  Engine::Shutdown();
  SceneManager::SetSource(nullptr);
  return 0;
}
