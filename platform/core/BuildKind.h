#pragma once
// Whether this run is a developer build: such a build shows tools a player never sees (the
// ads test panel's menu entry). The program sets it from its command line before the first scene.
namespace eng {

class BuildKind {
 public:
  static bool developer();
  static void SetDeveloper(bool on);
};

}  // namespace eng
