#pragma once
// Keeps a copy of a UI tree in step with the original: every object below this one that has a
// namesake at the same path below `source` shows and hides with it and takes its text. The
// office's monitor mirrors the mail list this way (lock veils, the selected row), drawing no
// second view of the scene.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace eng {

class UiMirror : public Component {
  VOSTREL_COMPONENT(UiMirror)
 public:
  Ref<GameObject> source;

  // Objects matched to a namesake (after the first frame).
  int pairs() const { return static_cast<int>(pairs_.size()); }

  void Start() override;
  void LateUpdate() override;

 private:
  struct Pair {
    Ref<GameObject> mine, theirs;
    Ref<Text> myText, theirText;
  };
  void Match(Transform* mine, Transform* theirs);
  std::vector<Pair> pairs_;
  bool matched_ = false;
};

}  // namespace eng
