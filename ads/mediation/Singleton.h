#pragma once
// A component type with one instance, found in the loaded scenes or made on first read:
//
//   class AppstoreHandler : public Singleton<AppstoreHandler> { VOSTREL_COMPONENT(AppstoreHandler) ... };
//   AppstoreHandler::Instance()->appstoreClosed();
//
// Once an instance has been destroyed (the application is quitting), Instance answers nullptr
// and makes no new one. T names itself with VOSTREL_COMPONENT (kTypeName).
#include <mutex>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

template <class T>
class Singleton : public eng::Component {
 public:
  static T* Instance() {
    if (applicationIsQuitting) {
      eng::Log::Warning(std::string("[Singleton] Instance '") + T::kTypeName +
                        "' already destroyed on application quit. Won't create again - returning null.");
      return nullptr;
    }
    std::lock_guard<std::mutex> hold(_lock);
    if (!_instance) {
      auto found = eng::FindObjectsOfType<T>();
      _instance = found.empty() ? nullptr : found.front();
      if (found.size() >= 2) {
        eng::Log::Error(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
            "Reopenning the scene might fix it.");
      } else if (found.empty()) {
        eng::GameObject* go = eng::GameObject::Create(std::string("~") + T::kTypeName);
        _instance = go->AddComponent<T>();
        eng::GameObject::DontDestroyOnLoad(go);
        eng::Log::Info(std::string("[Singleton] An instance of ") + T::kTypeName +
                       " is needed in the scene, so '" + go->name + "' was created with DontDestroyOnLoad.");
      } else {
        eng::Log::Info("[Singleton] Using instance already created: " + _instance->gameObject()->name);
      }
    }
    return _instance.Get();
  }

  void OnDestroy() override { applicationIsQuitting = true; }

  // Forgets the instance and the quitting state (tests that start over).
  static void ResetForTests() {
    _instance = nullptr;
    applicationIsQuitting = false;
  }

 protected:
  static inline eng::Ref<T> _instance;
  static inline std::mutex _lock;
  static inline bool applicationIsQuitting = false;
};
