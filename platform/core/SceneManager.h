#pragma once
// Loading, unloading and activating scenes. Scene content comes from a SceneSource (the JSON
// loader in platform/data, or code in tests). Loads are applied at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AsyncOperation.h"

namespace eng {

class Scene;

enum class LoadSceneMode { Single, Additive };

// Parsed scene content, ready to be turned into objects.
struct PreparedScene {
  virtual ~PreparedScene() = default;
  std::string name;
  std::string path;
};

class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Reads and checks the scene; nullptr (with `error` set) when it cannot be loaded.
  virtual std::shared_ptr<PreparedScene> Prepare(const std::string& name, std::string& error) = 0;
  // Creates the objects of a prepared scene inside `into`.
  virtual bool Instantiate(const PreparedScene& p, Scene& into, std::string& error) = 0;
  // Names of every scene this source knows (for build indices).
  virtual std::vector<std::string> SceneNames() { return {}; }
};

class SceneManager {
 public:
  static void SetSource(SceneSource* src);
  static SceneSource* Source();
  // Scene names in build order; a scene's buildIndex is its place here.
  static void SetBuildList(std::vector<std::string> names);
  static int BuildIndexOf(const std::string& name);
  static std::string NameOfBuildIndex(int index);

  // Replaces (Single) or adds to (Additive) the loaded scenes at the end of this frame.
  static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads over frames. With allowSceneActivation false the operation holds at progress 0.9.
  static AsyncOperationPtr LoadSceneAsync(const std::string& name,
                                          LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static AsyncOperationPtr UnloadSceneAsync(const std::string& name);
  // Drops a requested load that has not been activated yet (one held back from activation
  // included): its operation completes without a scene. False when `op` is not pending.
  static bool CancelLoad(const AsyncOperationPtr& op);

  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* s);
  static int sceneCount();
  static Scene* GetSceneAt(int i);
  static Scene* GetSceneByName(const std::string& name);
  // The persistent scene of DontDestroyOnLoad objects (never unloaded by a Single load).
  static Scene* PersistentScene();
  // Every scene objects can live in: loaded ones, then the persistent one.
  static std::vector<Scene*> AllScenes();

  // Called after a scene has been loaded and its objects awoken.
  static void AddSceneLoaded(std::function<void(Scene*, LoadSceneMode)> cb);

  // Frame-loop plumbing.
  static void ProcessLoads();   // end of frame: advances async loads, applies activations
  static Scene* CreateEmptyScene(const std::string& name);  // tests and boot
  static void UnloadAll();      // engine shutdown
  static bool HasPendingLoads();
};

}  // namespace eng
