#pragma once
// A short celebration on a panel: each time the object is shown, `count` small coloured pieces
// burst out from its centre, fall and spin under gravity and fade within `lifetime` seconds of
// unscaled time (the game may be paused behind a complete panel), and `clip` plays once.
#include <memory>
#include <random>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace eng {

class ConfettiBurst : public Component {
  VOSTREL_COMPONENT(ConfettiBurst)
 public:
  int count = 40;
  float lifetime = 1.6f;
  float speed = 700;     // canvas units a second at the start
  float gravity = 1400;  // canvas units a second squared
  Vector2 pieceSize{14, 8};
  std::vector<Color> colors{{0.95f, 0.55f, 0.15f, 1}, {0.2f, 0.75f, 0.35f, 1}, {0.25f, 0.55f, 0.95f, 1},
                            {0.95f, 0.85f, 0.25f, 1}, {0.9f, 0.3f, 0.45f, 1}};
  std::shared_ptr<AudioClip> clip;
  float volume = 0.7f;

  // Pieces still flying.
  int live() const { return static_cast<int>(pieces_.size()); }
  // Starts a burst now (also done each time the object is shown).
  void Burst();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Piece {
    Ref<GameObject> go;
    Vector2 pos, vel;
    float spin, angle, age;
    Color color;
  };
  void Clear();
  std::vector<Piece> pieces_;
  std::minstd_rand rng_{12345};  // its own numbers: the game's random sequence stays as it was
};

}  // namespace eng
