// Pixel checks on frames drawn offscreen under software GL. They look for robust properties
// (something drawn, a region changed, a colour dominates), never for exact images.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <stb_image.h>

#include "RenderTestSupport.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace rendertest;

namespace {

// A UI element at pixel rectangle (x, y, w, h) of an overlay canvas, top-left origin.
GameObject* UiRect(GameObject* canvas, const char* name, float x, float y, float w, float h) {
  GameObject* go = GameObject::CreateWith<RectTransform>(name);
  go->transform()->SetParent(canvas->transform(), false);
  RectTransform* rt = RT(go);
  rt->SetAnchorMin({0, 1});
  rt->SetAnchorMax({0, 1});
  rt->SetPivot({0, 1});
  rt->SetSizeDelta({w, h});
  rt->SetAnchoredPosition({x, -y});
  return go;
}

GameObject* OverlayCanvas() {
  GameObject* go = GameObject::CreateWith<RectTransform>("Canvas");
  go->AddComponent<Canvas>();
  return go;
}

Color Mean(const Frame& f, int x0, int y0, int x1, int y1) {
  Color s{0, 0, 0, 0};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Color c = f.At(x, y);
      s = {s.r + c.r, s.g + c.g, s.b + c.b, s.a + c.a};
    }
  float n = static_cast<float>((x1 - x0) * (y1 - y0));
  return {s.r / n, s.g / n, s.b / n, s.a / n};
}

}  // namespace

TEST_F(RenderTest, RoomIsDrawnNotBlank) {
  BuildRoom();
  Frame f = Render();
  ASSERT_EQ(f.w, kW);
  ASSERT_EQ(f.h, kH);
  EXPECT_GT(f.LumaVariance(), 0.002f);
  // The table stands in the middle, in front of the back wall: brown, not sky or wall.
  Color mid = Mean(f, kW / 2 - 4, kH / 2 + 4, kW / 2 + 4, kH / 2 + 12);
  EXPECT_GT(mid.r, mid.b + 0.05f);
}

TEST_F(RenderTest, EveryQualityLevelDrawsAndShadowsDarkenTheRoom) {
  BuildRoom();
  float mean[3];
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    QualitySettings::SetQualityLevel(level);
    Frame f = Render();
    EXPECT_GT(f.LumaVariance(), 0.002f);
    mean[level] = f.MeanLuma();
  }
  // Level 0 has no shadows; the others only ever take light away.
  EXPECT_LT(mean[1], mean[0] - 0.002f);
  EXPECT_LT(mean[2], mean[0] - 0.002f);
}

// A room's shadow map keeps 16 bits of depth, one that must reach a caster far up keeps 24: the
// picture is the same either way (but for a few texels on contact edges), and going back and
// forth between the two gives the same frames again.
TEST_F(RenderTest, ShadowsLookTheSameWhicheverDepthTheMapKeeps) {
  BuildRoom();
  QualitySettings::SetQualityLevel(1);
  Render();
  Frame near = Render();
  // A speck 150 m up towards the sun: nothing it shadows can be seen, but the map's depth
  // must now reach it.
  const Vector3 toSun = -Light::Sun()->direction().Normalized();
  GameObject* speck = Box("Speck", Vector3{0, 1, 0} + toSun * 150, {0.01f, 0.01f, 0.01f}, Material::FromColor({1, 1, 1}));
  Render();
  Frame far = Render();
  EXPECT_LT(far.CountDiff(near, 0, 0, kW, kH), kW * kH / 200);
  GameObject::DestroyImmediate(speck);
  Render();
  Frame back = Render();
  EXPECT_EQ(back.CountDiff(near, 0, 0, kW, kH, 0.01f), 0);
}

// The shadow map is kept between frames: an unchanged frame comes out the same, and a caster
// that only throws a shadow (invisible itself) moves its shadow on the next frame.
TEST_F(RenderTest, KeptShadowMapFollowsAMovedCaster) {
  BuildRoom();
  GameObject* ghost = Box("Ghost", {-1.5f, 1.2f, 0}, {0.8f, 0.8f, 0.8f}, Material::FromColor({1, 1, 1}));
  ghost->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    QualitySettings::SetQualityLevel(level);
    ghost->transform()->SetLocalPosition({-1.5f, 1.2f, 0});
    Render();
    Frame a = Render(), b = Render();
    EXPECT_EQ(a.CountDiff(b, 0, 0, kW, kH, 0.01f), 0);
    ghost->transform()->SetLocalPosition({1.5f, 1.2f, 0});
    Frame c = Render();
    EXPECT_GT(c.CountDiff(b, 0, 0, kW, kH), kW * kH / 100);  // the shadow went elsewhere
    ghost->transform()->SetLocalPosition({-1.5f, 1.2f, 0});
    Frame d = Render();
    EXPECT_EQ(d.CountDiff(b, 0, 0, kW, kH, 0.01f), 0);  // and came back
    // Brought up to date in part, the map is the one a whole redraw gives: a caster hidden
    // under the floor changes nothing in the picture but makes the next map a whole one.
    ghost->transform()->SetLocalPosition({1.5f, 1.2f, 0});
    Frame e = Render();
    GameObject* hidden = Box("Hidden", {0, -0.5f, 0}, {0.2f, 0.2f, 0.2f}, Material::FromColor({1, 1, 1}));
    hidden->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    Frame g = Render();
    EXPECT_EQ(g.CountDiff(e, 0, 0, kW, kH, 0.01f), 0);
    GameObject::DestroyImmediate(hidden);
  }
}

// Two boxes in the dark, each within reach of its own point light only: each draw is given
// just the lights that reach it, so the second box must still get the second light's colour,
// and neither the other's. An untextured material shows its colour as a white texture would.
TEST_F(RenderTest, PointLightsLightWhatTheyReachAndNothingElse) {
  RenderSettings::ambientLight = Color(0, 0, 0, 1);
  QualitySettings::SetQualityLevel(1);
  Camera* cam = MakeCamera({0, 0, -6}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0, 0, 0, 1);
  Box("LeftBox", {-1.5f, 0, 0}, {1, 1, 1}, Material::FromColor({1, 1, 1}));
  Box("RightBox", {1.5f, 0, 0}, {1, 1, 1}, Material::FromColor({1, 1, 1}));
  auto point = [](Vector3 at, Color c) {
    GameObject* go = GameObject::Create("Point");
    go->transform()->SetPosition(at);
    Light* l = go->AddComponent<Light>();
    l->type = LightType::Point;
    l->color = c;
    l->intensity = 2;
    l->range = 1.6f;
    return l;
  };
  point({-1.5f, 0, -1.2f}, Color(1, 0, 0, 1));
  point({1.5f, 0, -1.2f}, Color(0, 1, 0, 1));
  Frame f = Render();
  // The boxes' front faces, around a third and two thirds across the frame.
  Color left = Mean(f, kW / 2 - 62, kH / 2 - 6, kW / 2 - 50, kH / 2 + 6);
  Color right = Mean(f, kW / 2 + 50, kH / 2 - 6, kW / 2 + 62, kH / 2 + 6);
  EXPECT_GT(left.r, 0.2f);
  EXPECT_LT(left.g, 0.02f);
  EXPECT_GT(right.g, 0.2f);
  EXPECT_LT(right.r, 0.02f);
}

TEST_F(RenderTest, ChangedTexturePixelsShowOnTheNextFrame) {
  auto tex = std::make_shared<Texture>(8, 8, Color::red());
  auto mat = Material::FromColor(Color::white(), "Unlit");
  mat->mainTexture = tex;
  Box("Panel", {0, 0, 0}, {3, 3, 1}, mat, "Quad");
  MakeCamera({0, 0, -3}, {0, 0, 0});
  Color c = Render().At(kW / 2, kH / 2);
  EXPECT_GT(c.r, 0.9f);
  EXPECT_LT(c.g, 0.1f);

  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tex->SetPixel(x, y, Color::green());
  // Unapplied changes stay on the CPU.
  EXPECT_GT(Render().At(kW / 2, kH / 2).r, 0.9f);
  tex->Apply();
  c = Render().At(kW / 2, kH / 2);
  EXPECT_LT(c.r, 0.1f);
  EXPECT_GT(c.g, 0.9f);

  // A region upload (the painting path) changes just that part.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, Color(0, 0, 1));
  tex->ApplyRegion(0, 0, 4, 8);
  Frame f = Render();
  Color left = f.At(kW / 2 - 30, kH / 2), right = f.At(kW / 2 + 30, kH / 2);
  EXPECT_GT(left.b, 0.9f);
  EXPECT_GT(right.g, 0.9f);
}

TEST_F(RenderTest, UiTextAndImageDrawOverTheScene) {
  BuildRoom();
  GameObject* canvas = OverlayCanvas();
  GameObject* label = UiRect(canvas, "Label", 10, 10, 200, 40);
  Text* text = label->AddComponent<Text>();
  text->fontSize = 24;
  text->color = Color::white();
  GameObject* icon = UiRect(canvas, "Icon", 250, 10, 40, 40);
  icon->AddComponent<Image>()->color = Color(1, 0, 1);

  text->SetText("");
  icon->SetActive(false);
  Frame bare = Render();
  icon->SetActive(true);
  Frame without = Render();
  text->SetText("Hello, Привет");
  Frame with = Render();
  // Glyph pixels inside the label's box, none outside it.
  EXPECT_GT(with.CountDiff(without, 10, 10, 210, 50), 150);
  EXPECT_EQ(with.CountDiff(without, 10, 60, 210, 100), 0);
  Color magenta = with.At(270, 30);
  EXPECT_GT(magenta.r, 0.95f);
  EXPECT_GT(magenta.b, 0.95f);
  EXPECT_LT(magenta.g, 0.05f);

  // Right-to-left text arrives in visual order with presentation forms: it draws too.
  text->SetText("\xEF\xBB\xB3\xEF\xBA\x8E\xEF\xBA\x91");  // presentation forms of Arabic letters
  Frame arabic = Render();
  EXPECT_GT(arabic.CountDiff(without, 10, 10, 210, 50), 40);

  // A fully transparent image draws nothing.
  icon->GetComponent<Image>()->color = Color(1, 0, 1, 0);
  EXPECT_EQ(Render().CountDiff(bare, 250, 10, 290, 50), 0);
}

TEST_F(RenderTest, CameraDrawsIntoRenderTextureShownByRawImage) {
  // A second camera sees a green cube into a target; the main camera sees only grey.
  Box("Green", {100, 0, 0}, {1, 1, 1}, Material::FromColor(Color::green(), "Unlit"));
  GameObject* rtCamGo = GameObject::Create("TargetCamera");
  rtCamGo->transform()->SetLocalPosition({100, 0, -2});
  Camera* rtCam = rtCamGo->AddComponent<Camera>();
  rtCam->clearFlags = CameraClearFlags::SolidColor;
  rtCam->backgroundColor = Color(0, 0, 0.5f);
  auto target = std::make_shared<RenderTexture>(64, 64, 24);
  rtCam->targetTexture = target.get();
  Camera* main = MakeCamera({0, 0, -5}, {0, 0, 0});
  main->clearFlags = CameraClearFlags::SolidColor;
  main->backgroundColor = Color(0.5f, 0.5f, 0.5f);

  GameObject* canvas = OverlayCanvas();
  GameObject* view = UiRect(canvas, "Video", 0, 0, 100, 100);
  view->AddComponent<RawImage>()->SetTexture(target);

  Frame f = Render();
  EXPECT_GE(target->renderCount, 1u);
  Color centre = f.At(50, 50), corner = f.At(3, 3), outside = f.At(200, 150);
  EXPECT_GT(centre.g, 0.9f);
  EXPECT_LT(centre.r, 0.1f);
  EXPECT_GT(corner.b, 0.4f);
  EXPECT_LT(corner.g, 0.1f);
  EXPECT_NEAR(outside.r, 0.5f, 0.02f);

  std::vector<uint8_t> rgba;
  ASSERT_TRUE(Renderer::ReadTexturePixels(*target, rgba));
  ASSERT_EQ(rgba.size(), 64u * 64 * 4);
  EXPECT_GT(rgba[(32 * 64 + 32) * 4 + 1], 230);  // green in the middle
}

TEST_F(RenderTest, OutlineRingsTheObjectOnlyWhileEnabled) {
  Box("Cube", {0, 0, 0}, {1, 1, 1}, Material::FromColor({0.3f, 0.3f, 0.3f}));
  Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  Outline* ol = GameObject::Find("Cube")->AddComponent<Outline>();
  ol->outlineColor = Color(1, 1, 0);
  ol->outlineWidth = 6;
  ol->SetEnabled(false);
  Frame plain = Render();
  ol->SetEnabled(true);
  Frame outlined = Render();
  // Yellow appears around the cube; its face stays as it was.
  int ring = outlined.CountDiff(plain, 0, 0, kW, kH);
  EXPECT_GT(ring, 100);
  EXPECT_EQ(outlined.CountDiff(plain, kW / 2 - 5, kH / 2 - 5, kW / 2 + 5, kH / 2 + 5), 0);
  ol->SetEnabled(false);
  EXPECT_EQ(Render().CountDiff(plain, 0, 0, kW, kH), 0);
}

TEST_F(RenderTest, WorldTextDrawsFacingTheCamera) {
  Camera* cam = MakeCamera({0, 0, -3}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  GameObject* go = GameObject::Create("FloatingText");
  TextMesh* tm = go->AddComponent<TextMesh>();
  tm->text = "+42";
  tm->characterSize = 5;  // half a unit per em
  tm->color = Color::white();
  Frame f = Render();
  int lit = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) lit += Frame::Luma(f.At(x, y)) > 0.5f;
  EXPECT_GT(lit, 200);
  // Anchored in its middle, so the ink sits around the centre of the view.
  Color centre = Mean(f, kW / 2 - 40, kH / 2 - 15, kW / 2 + 40, kH / 2 + 15);
  EXPECT_GT(centre.r, 0.1f);
}

TEST_F(RenderTest, ScreenshotWritesADecodablePng) {
  BuildRoom();
  std::string path = (std::filesystem::temp_directory_path() / "vostrel_render_test.png").string();
  std::filesystem::remove(path);
  ASSERT_TRUE(Renderer::Screenshot(path));
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  stbi_image_free(data);
  EXPECT_FALSE(Renderer::Screenshot("/nonexistent-dir/x.png"));
  std::filesystem::remove(path);
}

TEST_F(RenderTest, CopiesAndChangedMeshesGetTheirOwnGpuData) {
  MakeCamera({0, 0, -3}, {0, 0, 0})->clearFlags = CameraClearFlags::SolidColor;
  auto red = std::make_shared<Texture>(4, 4, Color::red());
  auto left = Material::FromColor(Color::white(), "Unlit");
  left->mainTexture = red;
  Box("Left", {-0.8f, 0, 0}, {1, 1, 1}, left, "Quad");
  Render();  // red is on the GPU now; a copy carries its handle
  auto copy = std::make_shared<Texture>(*red);
  copy->Fill(Color::green());
  auto right = Material::FromColor(Color::white(), "Unlit");
  right->mainTexture = copy;
  Box("Right", {0.8f, 0, 0}, {1, 1, 1}, right, "Quad");
  Frame f = Render();
  EXPECT_GT(f.At(kW / 2 - 60, kH / 2).r, 0.9f);
  EXPECT_GT(f.At(kW / 2 + 60, kH / 2).g, 0.9f);

  // A mesh changed in place (version bumped) is uploaded again.
  auto tri = std::make_shared<Mesh>(*Mesh::Primitive("Quad"));
  GameObject* go = Box("Changing", {0, 0, -1}, {1, 1, 1}, Material::FromColor(Color(0, 0, 1), "Unlit"), "Quad");
  go->GetComponent<MeshFilter>()->mesh = tri;
  EXPECT_GT(Render().At(kW / 2, kH / 2).b, 0.9f);
  for (auto& v : tri->vertices) v.x += 5;  // moved out of sight
  ++tri->version;
  EXPECT_LT(Render().At(kW / 2, kH / 2).b, 0.5f);

  // Dropping assets that are on the GPU is safe; their slots are freed on the next frame.
  go->GetComponent<MeshFilter>()->mesh.reset();
  tri.reset();
  right->mainTexture.reset();
  copy.reset();
  Render();
}

TEST_F(RenderTest, FrameReadoutShowsWhenAsked) {
  BuildRoom();
  Frame plain = Render();
  Renderer::SetShowFrameStats(true);
  Frame shown = Render();
  Renderer::SetShowFrameStats(false);
  EXPECT_GT(shown.CountDiff(plain, 0, 0, kW, 30), 200);  // the top strip
  EXPECT_EQ(shown.CountDiff(plain, 0, 60, kW, kH), 0);
  EXPECT_GT(Renderer::stats().frames, 0);
  EXPECT_GT(Renderer::stats().drawCalls, 5);
}

TEST(RenderNullTest, HeadlessRunsDrawNothingAndRefuseScreenshots) {
  // A process of its own would start here; this one has a GL back-end, so swap to null and back.
  Renderer::InitNull();
  EXPECT_FALSE(Renderer::usesGpu());
  EXPECT_STREQ(Renderer::backendName(), "null");
  Renderer::RenderFrame();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  EXPECT_FALSE(Renderer::ReadPixels(px, w, h));
  EXPECT_FALSE(Renderer::Screenshot("/tmp/vostrel_never.png"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/vostrel_never.png"));
  Renderer::InitOffscreen(kW, kH);
}

TEST_F(RenderTest, WorldSpaceCanvasDrawsInTheSceneBehindNearerObjects) {
  Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black();
  GameObject* canvas = GameObject::CreateWith<RectTransform>("WorldCanvas");
  Canvas* c = canvas->AddComponent<Canvas>();
  c->renderMode = RenderMode::WorldSpace;
  canvas->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  RT(canvas)->SetSizeDelta({200, 200});  // 2 x 2 world units at the origin
  GameObject* panel = GameObject::CreateWith<RectTransform>("Panel");
  panel->transform()->SetParent(canvas->transform(), false);
  RT(panel)->SetSizeDelta({200, 200});
  panel->AddComponent<Image>()->color = Color(0, 1, 0);
  Frame f = Render();
  EXPECT_GT(f.At(kW / 2, kH / 2).g, 0.9f);
  // A cube between the camera and the canvas hides it.
  Box("Blocker", {0, 0, -1.5f}, {0.3f, 0.3f, 0.3f}, Material::FromColor(Color::red(), "Unlit"));
  f = Render();
  EXPECT_GT(f.At(kW / 2, kH / 2).r, 0.9f);
  EXPECT_GT(f.At(kW / 2 + 25, kH / 2).g, 0.9f);
}

// A one-texel checker seen from far off: with mipmaps every pixel is the checker's mean grey;
// from its own pixels alone the frame picks single black or white texels. Changed pixels
// rebuild the halved copies too (a region upload included), or the far quad keeps old colours.
TEST_F(RenderTest, TexturesSeenFromAfarAreSampledFromMipmaps) {
  auto checker = [](TextureMipmaps mips) {
    auto t = std::make_shared<Texture>(256, 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) t->SetPixel(x, y, ((x + y) & 1) ? Color::white() : Color::black());
    t->mipmaps = mips;
    t->Apply();
    return t;
  };
  auto far = checker(TextureMipmaps::Trilinear), plain = checker(TextureMipmaps::None);
  auto matFar = Material::FromColor(Color::white(), "Unlit");
  matFar->mainTexture = far;
  auto matPlain = Material::FromColor(Color::white(), "Unlit");
  matPlain->mainTexture = plain;
  // Two quads of about 16 x 16 pixels each: 256 texels squeezed into 16.
  Box("Far", {-1.5f, 0, 0}, {2, 2, 1}, matFar, "Quad");
  Box("Plain", {1.5f, 0, 0}, {2, 2, 1}, matPlain, "Quad");
  MakeCamera({0, 0, -20}, {0, 0, 0});
  auto spread = [](const Frame& f, int cx) {
    float lo = 1, hi = 0;
    for (int y = kH / 2 - 4; y < kH / 2 + 4; ++y)
      for (int x = cx - 4; x < cx + 4; ++x) {
        float l = Frame::Luma(f.At(x, y));
        lo = std::min(lo, l);
        hi = std::max(hi, l);
      }
    return std::pair<float, float>{lo, hi};
  };
  Frame f = Render();
  // Quad centres 1.5 units either side of the middle, at about 7.8 pixels a unit (60 degrees
  // over 180 pixels, 20 units off); +x is to the right.
  const int farX = kW / 2 - 12, plainX = kW / 2 + 12;
  auto [elo, ehi] = spread(f, farX);
  auto [nlo, nhi] = spread(f, plainX);
  EXPECT_GT(elo, 0.3f);
  EXPECT_LT(ehi, 0.7f);
  EXPECT_GT(nhi - nlo, 0.4f);  // single texels, not their mean

  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) far->SetPixel(x, y, Color::red());
  far->ApplyRegion(0, 0, 256, 256);
  Color c = Render().At(farX, kH / 2);
  EXPECT_GT(c.r, 0.9f);
  EXPECT_LT(c.g, 0.1f);
}
