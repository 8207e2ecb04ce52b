// On-screen controls fit the device: hidden on a desktop, shown on a touch screen or after a
// touch (switching only once the finger is up), and a context button that is a small label by the
// crosshair on the desktop and an on-screen button otherwise.
#include "UiTestSupport.h"

#include "platform/ui/DeviceControls.h"

using namespace eng;
using namespace uitest;

namespace {

struct DeviceFixture : UiFixture {
  GameObject* controls = nullptr;
  GameObject* stick = nullptr;
  GameObject* button = nullptr;
  GameObject* key = nullptr;
  DeviceControls* buttonLayout = nullptr;

  void Build() {
    controls = MakeRect("Controls", canvas, {0, 0}, {0, 0});
    stick = MakeRect("Stick", controls, {-400, -200}, {200, 200});
    button = MakeRect("Button", controls, {500, -250}, {240, 90});
    button->AddComponent<Image>()->color = {1, 0.5, 0, 1};
    key = MakeRect("Key", button, {0, 0}, {30, 30});
    auto* dc = controls->AddComponent<DeviceControls>();
    dc->touchObjects = {Ref<GameObject>(stick)};
    buttonLayout = button->AddComponent<DeviceControls>();
    buttonLayout->desktopObjects = {Ref<GameObject>(key)};
    buttonLayout->useDesktopRect = true;
    buttonLayout->desktopRect = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {28, -44}, {230, 40}};
    buttonLayout->useDesktopColor = true;
    buttonLayout->desktopColor = {0, 0, 0, 0.5f};
    // Made in code, the fields come after the component woke (scene data sets them before).
    dc->Apply();
    buttonLayout->Apply();
    Frames(1);
  }
  Vector2 ButtonSize() const { return RT(button)->sizeDelta(); }
};

}  // namespace

TEST_F(DeviceFixture, ADesktopHidesTheStickAndShowsKeyLabelsUntilAFingerLifts) {
  Build();
  EXPECT_FALSE(stick->activeSelf());
  EXPECT_TRUE(key->activeSelf());
  EXPECT_EQ(ButtonSize(), (Vector2{230, 40}));
  EXPECT_NEAR(RT(button)->anchoredPosition().x, 28, 1e-4f);
  EXPECT_EQ(button->GetComponent<Image>()->color, (Color{0, 0, 0, 0.5f}));

  // A finger goes down: nothing moves under it until it is lifted.
  Input::FeedTouch(3, TouchPhase::Began, {100, 100});
  Frames(1);
  EXPECT_FALSE(stick->activeSelf());
  EXPECT_EQ(ButtonSize(), (Vector2{230, 40}));
  Input::FeedTouch(3, TouchPhase::Ended, {100, 100});
  Frames(2);
  EXPECT_TRUE(stick->activeSelf());
  EXPECT_FALSE(key->activeSelf());
  EXPECT_EQ(ButtonSize(), (Vector2{240, 90})) << "the button it loaded as";
  EXPECT_NEAR(RT(button)->anchoredPosition().x, 500, 1e-4f);
  EXPECT_EQ(button->GetComponent<Image>()->color, (Color{1, 0.5f, 0, 1}));

  // A key press brings the desktop layout back.
  Input::FeedKey(KeyCode::W, true);
  Frames(1);
  Input::FeedKey(KeyCode::W, false);
  Frames(1);
  EXPECT_FALSE(stick->activeSelf());
  EXPECT_EQ(ButtonSize(), (Vector2{230, 40}));
}

TEST_F(DeviceFixture, ATouchScreenShowsTheStickFromTheStartAndGameCodeStillHidesTheButton) {
  Input::touchSupported = true;
  Build();
  EXPECT_TRUE(stick->activeSelf());
  EXPECT_FALSE(key->activeSelf());
  button->SetActive(false);  // nothing to pick: the game hides its button
  Frames(2);
  EXPECT_FALSE(button->activeSelf());
  Input::FeedKey(KeyCode::W, true);  // a keyboard on the tablet: the stick stays
  Frames(2);
  EXPECT_TRUE(stick->activeSelf());
}
