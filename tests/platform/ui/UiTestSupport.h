/*
 * Sets up and tears down the engine around each UI test and builds the objects it works on. SetUp
 * shuts down whatever ran before, installs the UI, opens an empty scene and only then creates the
 * canvas and the event system. Tests hang widgets under `canvas`, script pointer input and call
 * Frames to let the engine act on it.
 */
#pragma once
// A fresh engine with one overlay canvas and an event system, and small builders for UI trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiInstall.h"

namespace uitest {

using namespace eng;

// The cast is unchecked, so pass only objects made with CreateWith<RectTransform>, as MakeRect and
// MakeCanvas do.
inline RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

// A UI object under `parent` with the default centred anchors.
inline GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::CreateWith<RectTransform>(name);
  // A null parent is allowed and leaves the object without one.
  if (parent) go->transform()->SetParent(parent->transform(), false);
  RT(go)->SetSizeDelta(size);
  RT(go)->SetAnchoredPosition(pos);
  return go;
}

inline Button* MakeButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
  GameObject* go = MakeRect(name, parent, pos, size);
  go->AddComponent<Image>();
  return go->AddComponent<Button>();
}

struct UiFixture : ::testing::Test {
  GameObject* canvas = nullptr;
  EventSystem* events = nullptr;

  void SetUp() override {
    Engine::Shutdown();
    ui::Install();
    SceneManager::CreateEmptyScene("Test");
    canvas = MakeCanvas("Canvas", 0);
    GameObject* es = GameObject::Create("EventSystem");
    events = es->AddComponent<EventSystem>();
  }
  void TearDown() override { Engine::Shutdown(); }

  static GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name);
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
  }
  static void Frames(int n) {
    // The 1.0 matters: with integers, 1 / 60 would be 0 and no time would pass.
    for (int i = 0; i < n; ++i) Engine::Step(1.0 / 60);
  }
  // Presses and releases at a screen point over two frames.
  static void ClickAt(Vector2 p) {
    InputScript::ClickAt(p);
    Frames(2);
  }
};

}  // namespace uitest
