// The mesh painting package: strokes on a mask, exact incremental counts, the brush on a surface
// hit by its ray, and the coverage arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/paint/ChannelCounter.h"
#include "platform/paint/PaintBrush.h"
#include "platform/paint/PaintMath.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace {

using namespace eng;

struct PaintFixture : ::testing::Test {
  void SetUp() override {
    Engine::Shutdown();
    Physics::Install();
    Physics::ResetSettings();
    SceneManager::CreateEmptyScene("Paint");
  }
  void TearDown() override { Engine::Shutdown(); }

  // A surface with a mask of w x h texels, fully covered (alpha 1) unless told otherwise.
  static PaintableTexture* Surface(int w, int h, Color fill = {0.4f, 0.3f, 0.2f, 1}) {
    GameObject* go = GameObject::Create("Surface");
    // Fields first, then Awake, as a scene load does it.
    GameObject::SuspendLifecycle();
    auto* t = go->AddComponent<PaintableTexture>();
    t->width = w;
    t->height = h;
    t->fillColor = fill;
    GameObject::ResumeLifecycle(go);
    return t;
  }
  static ChannelCounter* Counter(PaintableTexture* t, float threshold = 0.5f) {
    auto* c = t->gameObject()->AddComponent<ChannelCounter>();
    c->threshold = threshold;
    c->interval = 0;
    c->Recount();
    return c;
  }
  static int Alpha(PaintableTexture* t, int x, int y) {
    return t->mask()->pixels()[(static_cast<size_t>(y) * t->width + x) * 4 + 3];
  }
  static PaintStroke Erase(Vector2 from, Vector2 to, float r, float hardness = 1) {
    PaintStroke s;
    s.from = from;
    s.to = to;
    s.radius = {r, r};
    s.hardness = hardness;
    s.mode = PaintBlendMode::Erase;
    return s;
  }
};

TEST_F(PaintFixture, AStrokeBetweenTwoFarApartHitsLeavesNoGap) {
  PaintableTexture* t = Surface(200, 100);
  ChannelCounter* c = Counter(t);
  ASSERT_EQ(c->total, 20000);
  ASSERT_EQ(c->countA, 20000);
  t->mask()->dirty = Texture::DirtyRect{0, 0, 0, 0, false};  // as the renderer leaves it after an upload
  // From 10% to 90% across in one stroke, radius 3 texels: every texel on the row is wiped.
  int changed = t->Stroke(Erase({0.1f, 0.5f}, {0.9f, 0.5f}, 0.015f));
  for (int x = 22; x < 178; ++x) EXPECT_EQ(Alpha(t, x, 50), 0) << "gap at x " << x;
  EXPECT_EQ(Alpha(t, 10, 50), 255);   // before the start, beyond the radius
  EXPECT_EQ(Alpha(t, 190, 50), 255);  // past the end
  EXPECT_EQ(Alpha(t, 100, 40), 255);  // above the stroke
  EXPECT_EQ(c->liveCountA(), 20000 - changed);
  EXPECT_EQ(t->CountAbove(c->cutoff()), c->liveCountA());
  // Only the changed rectangle goes to the GPU.
  const Texture::DirtyRect& d = t->mask()->dirty;
  EXPECT_FALSE(d.all);
  EXPECT_GE(d.x0, 17);
  EXPECT_LE(d.x1, 184);
  EXPECT_GE(d.y0, 45);
  EXPECT_LE(d.y1, 56);
}

TEST_F(PaintFixture, EraseThenPaintReturnsTheCount) {
  PaintableTexture* t = Surface(64, 64);
  ChannelCounter* c = Counter(t);
  t->Stroke(Erase({0.5f, 0.5f}, {0.5f, 0.5f}, 0.2f, 0.5f));
  int afterErase = c->liveCountA();
  EXPECT_LT(afterErase, 4096 - 200);  // a disc of radius ~13 texels, its soft edge partly kept
  PaintStroke p = Erase({0.5f, 0.5f}, {0.5f, 0.5f}, 0.25f);
  p.mode = PaintBlendMode::Paint;
  p.color = {1, 0, 0, 1};
  t->Stroke(p);
  EXPECT_EQ(c->liveCountA(), 4096);
  EXPECT_EQ(t->CountAbove(c->cutoff()), 4096);
  // The painted colour is what the mask shows there now.
  const auto& px = t->mask()->pixels();
  size_t centre = (32u * 64 + 32) * 4;
  EXPECT_EQ(px[centre], 255);
  EXPECT_EQ(px[centre + 1], 0);
}

TEST_F(PaintFixture, CountsStayExactAgainstAFullRecountAfterManyStrokes) {
  PaintableTexture* t = Surface(128, 96);
  ChannelCounter* half = Counter(t, 0.5f);
  ChannelCounter* low = Counter(t, 0.1f);
  ChannelCounter* zero = Counter(t, 0.0f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-0.1f, 1.1f), r(0.005f, 0.15f), k(0, 1);
  for (int i = 0; i < 400; ++i) {
    PaintStroke s = Erase({u(rng), u(rng)}, {u(rng), u(rng)}, r(rng), k(rng));
    s.opacity = k(rng);
    s.radius.y = r(rng);
    if (i % 3 == 0) {
      s.mode = PaintBlendMode::Paint;
      s.color = {k(rng), k(rng), k(rng), k(rng)};
    }
    t->Stroke(s);
  }
  // Expected values from a scan of the bytes here, not from the texture's own counting.
  const auto& px = t->mask()->pixels();
  int above127 = 0, above25 = 0, above0 = 0;
  for (size_t i = 3; i < px.size(); i += 4) {
    above127 += px[i] > 127;
    above25 += px[i] > 25;
    above0 += px[i] > 0;
  }
  EXPECT_EQ(half->liveCountA(), above127);
  EXPECT_EQ(low->liveCountA(), above25);
  EXPECT_EQ(zero->liveCountA(), above0);
  EXPECT_GT(above127, 0);
  EXPECT_LT(above127, 128 * 96);
}

TEST_F(PaintFixture, TheCounterPublishesOnItsIntervalAndStopsWhenSwitchedOff) {
  PaintableTexture* t = Surface(10, 10);
  ChannelCounter* c = Counter(t);
  c->interval = 0.1f;
  Engine::Step(0.02);  // its first frame
  t->Stroke(Erase({0.5f, 0.5f}, {0.5f, 0.5f}, 0.3f));
  int live = c->liveCountA();
  ASSERT_LT(live, 100);
  EXPECT_EQ(c->countA, 100);
  for (int i = 0; i < 3; ++i) Engine::Step(0.02);
  EXPECT_EQ(c->countA, 100);  // 0.06 s: not yet
  for (int i = 0; i < 3; ++i) Engine::Step(0.02);
  EXPECT_EQ(c->countA, live);  // past 0.1 s
  c->SetEnabled(false);
  t->Clear({0, 0, 0, 1});
  EXPECT_EQ(c->liveCountA(), 100);
  EXPECT_EQ(c->countA, 100);  // a recount publishes at once
  t->Stroke(Erase({0.5f, 0.5f}, {0.5f, 0.5f}, 0.3f));
  for (int i = 0; i < 10; ++i) Engine::Step(0.02);
  EXPECT_EQ(c->countA, 100);  // switched off: not published
}

TEST_F(PaintFixture, TheMaskIsDrawnOverAPrivateCopyOfTheMaterialSlot) {
  auto shared = Material::FromColor({0, 0, 1, 1});
  GameObject* a = GameObject::Create("A");
  a->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cube");
  auto* ra = a->AddComponent<MeshRenderer>();
  ra->materials = {shared};
  auto* t = a->AddComponent<PaintableTexture>();
  ASSERT_NE(ra->material(), shared.get());
  EXPECT_EQ(ra->material()->overlayTexture.get(), t->mask());
  EXPECT_EQ(ra->material()->color, shared->color);
  EXPECT_EQ(shared->overlayTexture, nullptr);
  // Another material later (a finished surface) shows no mask.
  ra->SetMaterial(shared);
  EXPECT_EQ(ra->material()->overlayTexture, nullptr);
}

TEST_F(PaintFixture, StartImageIsScaledIntoTheMaskAndBadSizesAreClamped) {
  auto img = std::make_shared<Texture>(2, 1, Color{1, 0, 0, 1});
  img->SetPixel(1, 0, {0, 1, 0, 0});
  GameObject* go = GameObject::Create("S");
  GameObject::SuspendLifecycle();
  auto* t = go->AddComponent<PaintableTexture>();
  t->texture = img;
  t->width = 8;
  t->height = 2;
  auto* c = go->AddComponent<ChannelCounter>();
  GameObject::ResumeLifecycle(go);
  EXPECT_EQ(c->total, 16);
  EXPECT_EQ(c->countA, 8);  // the left half is opaque
  PaintableTexture* bad = nullptr;
  {
    GameObject* g = GameObject::Create("Bad");
    GameObject::SuspendLifecycle();
    bad = g->AddComponent<PaintableTexture>();
    bad->width = -5;
    bad->height = 100000;
    GameObject::ResumeLifecycle(g);
  }
  EXPECT_EQ(bad->mask()->width(), 1);
  EXPECT_EQ(bad->mask()->height(), 4096);
}

// [SECTION] the brush on a wall hit by its ray

struct BrushFixture : PaintFixture {
  GameObject* wall = nullptr;
  PaintableTexture* tex = nullptr;
  ChannelCounter* counter = nullptr;
  PaintBrush* brush = nullptr;
  Transform* eye = nullptr;
  void SetUp() override {
    PaintFixture::SetUp();
    // A 4 x 2 m wall 3 m ahead, facing the camera, with a 400 x 200 mask: 100 texels per metre.
    wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, 3});
    wall->AddComponent<BoxCollider>()->size = {4, 2, 0.1f};
    wall->AddComponent<PaintableMesh>();
    GameObject::SuspendLifecycle();
    tex = wall->AddComponent<PaintableTexture>();
    tex->width = 400;
    tex->height = 200;
    tex->fillColor = {0.5f, 0.4f, 0.3f, 1};
    counter = wall->AddComponent<ChannelCounter>();
    counter->interval = 0;
    GameObject::ResumeLifecycle(wall);
    GameObject* camObj = GameObject::Create("Camera");
    camObj->transform()->SetPosition({0, 1, 0});
    camObj->AddComponent<Camera>();
    brush = camObj->AddComponent<PaintBrush>();
    brush->radius = 0.05f;
    brush->hardness = 1;
    brush->mode = PaintBlendMode::Erase;
    eye = camObj->transform();
    Engine::Step(Time::fixedDeltaTime);
  }
  void LookAtWall(float x, float y) {
    eye->SetRotation(Quaternion::LookRotation((Vector3{x, y, 3 - 0.05f} - eye->position()).Normalized()));
    Engine::Step(1.0 / 60);
  }
  // The wall's -Z face is seen from the camera: its u runs against world x.
  int AlphaAt(float x, float y) {
    int tx = static_cast<int>((0.5f - x / 4) * 400), ty = static_cast<int>((y) / 2 * 200);
    return Alpha(tex, tx, ty);
  }
};

TEST_F(BrushFixture, AFastSweepAcrossTheWallLeavesAContinuousBandOfTheBrushWidth) {
  brush->SetPainting(true);
  LookAtWall(-1.5f, 1);
  LookAtWall(1.5f, 1);  // 3 m in one frame
  for (float x = -1.45f; x <= 1.45f; x += 0.05f) EXPECT_EQ(AlphaAt(x, 1), 0) << "at x " << x;
  // Radius 5 cm in world units: 4 cm off the line wiped, 7 cm off untouched.
  EXPECT_EQ(AlphaAt(0, 1.04f), 0);
  EXPECT_EQ(AlphaAt(0, 1.07f), 255);
  EXPECT_EQ(AlphaAt(0, 0.93f), 255);
  EXPECT_EQ(counter->liveCountA(), static_cast<int>(tex->CountAbove(counter->cutoff())));
  EXPECT_LT(counter->liveCountA(), 80000 - 3 * 100 * 9);
  Engine::Step(1.0 / 60);  // published on the counter's next frame
  EXPECT_EQ(counter->countA, counter->liveCountA());
}

TEST_F(BrushFixture, NothingIsPaintedWhileReleasedSwitchedOffOrOfAnotherGroup) {
  LookAtWall(0, 1);  // released
  EXPECT_EQ(counter->countA, 80000);
  brush->SetPainting(true);
  wall->GetComponent<PaintableMesh>()->SetEnabled(false);
  LookAtWall(0.5f, 1);
  EXPECT_EQ(counter->liveCountA(), 80000);
  wall->GetComponent<PaintableMesh>()->SetEnabled(true);
  tex->SetEnabled(false);
  LookAtWall(0.6f, 1);
  EXPECT_EQ(counter->liveCountA(), 80000);
  tex->SetEnabled(true);
  brush->group = 1;
  LookAtWall(0.7f, 1);
  EXPECT_EQ(counter->liveCountA(), 80000);
  brush->group = 0;
  LookAtWall(0.8f, 1);
  EXPECT_LT(counter->liveCountA(), 80000);
  // Released between two looks: the next stroke starts afresh, no line joins them.
  brush->SetPainting(false);
  LookAtWall(-1, 1);
  brush->SetPainting(true);
  LookAtWall(-1, 1);
  EXPECT_EQ(AlphaAt(0, 1), 255);
}

TEST_F(BrushFixture, AStrokeDoesNotJoinAcrossAFaceEdge) {
  // A 2 m cube: every face carries the whole 100 x 100 texture (50 texels per metre). Its front
  // and its side face lie close in the world but their texture coordinates jump.
  GameObject* cube = GameObject::Create("Cube");
  cube->transform()->SetPosition({10, 1, 10});
  cube->AddComponent<BoxCollider>()->size = {2, 2, 2};
  cube->AddComponent<PaintableMesh>();
  GameObject::SuspendLifecycle();
  PaintableTexture* t = cube->AddComponent<PaintableTexture>();
  t->width = t->height = 100;
  t->fillColor = {1, 1, 1, 1};
  GameObject::ResumeLifecycle(cube);
  Engine::Step(Time::fixedDeltaTime);
  brush->SetPainting(true);
  eye->SetPosition({12, 1, 8.5f});
  auto look = [&](Vector3 p) {
    eye->SetRotation(Quaternion::LookRotation((p - eye->position()).Normalized()));
    Engine::Step(1.0 / 60);
  };
  look({10.2f, 1, 9});   // front (-Z) face, u 0.4
  look({11, 1, 9.2f});   // side (+X) face, u 0.9
  EXPECT_EQ(Alpha(t, 40, 50), 0);
  EXPECT_EQ(Alpha(t, 90, 50), 0);
  EXPECT_EQ(Alpha(t, 65, 50), 255);  // joined, the row between would be wiped
  // On one face two hits are joined.
  look({11, 1, 9.8f});   // side face, u 0.6
  EXPECT_EQ(Alpha(t, 75, 50), 0);
}

// [SECTION] coverage arithmetic

TEST(PaintMathTest, RatioToWholePercentageAndSafeDivision) {
  struct Case {
    float ratio;
    float percent;
  } cases[] = {{0.5f, 50}, {0.505f, 50}, {0.49f, 49}, {0.4999f, 49}, {0.109f, 10}, {0.11f, 11},
               {0.29f, 29}, {1, 100}, {1.7f, 100}, {0, 0}, {-0.3f, 0}, {NAN, 0}};
  for (const Case& c : cases) EXPECT_EQ(PaintMath::RatioToPercentage(c.ratio), c.percent) << c.ratio;
  EXPECT_EQ(PaintMath::RatioToPercentage(0.12345f, 2), 12.34f);
  EXPECT_EQ(PaintMath::SafeDivide(3, 0), 0);
  EXPECT_EQ(PaintMath::SafeDivide(3, 4), 0.75f);
}

}  // namespace
