/*
 * Draws the simulated ads with the engine's own UI objects: a banner strip, a full-screen ad panel
 * and a state panel, all under one canvas that outlives scene changes. Sync drives it: it reads
 * the sandbox's state, has the object tree built when first wanted, then shows, hides and relabels
 * the three parts to match. The buttons change nothing here; they call the AdSandbox singleton,
 * and the next Sync shows the result. Handles to the objects, and a record of what the ad texts
 * say now, live in one static View that Build fills and Sync reads.
 */
#include "platform/sdk/adsandbox/AdSandboxView.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/sdk/adsandbox/AdSandbox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace eng::sdk {

namespace {

// What the full-screen panel shows: its texts change only when this does.
struct ShownKey {
  // Tells two shows apart when they share network and format.
  double openedAt = 0;
  AdNet net = AdNet::Max;
  AdFormat format = AdFormat::Interstitial;
  int seconds = 0;  // whole seconds left on the countdown, 0 once it may close
  // Exact comparison of the doubles is enough, because Sync copies openedAt from the shown ad and
  // never computes it.
  bool operator==(const ShownKey& o) const {
    return openedAt == o.openedAt && net == o.net && format == o.format && seconds == o.seconds;
  }
};

// An empty root means nothing is built yet, and both Build and Sync decide by it.
struct View {
  Ref<GameObject> root;
  Ref<Canvas> canvas;
  Ref<GameObject> panel, closeBtn, banner, state;
  Ref<Text> sponsor, title, subtitle, countdown, reward, closeLabel, bannerText, stateText;
  Ref<Image> creative, bannerImage;
  std::optional<ShownKey> shownKey;  // what the panel's texts show now
};

View& V() {
  static View v;
  return v;
}

// The cast is unchecked, so the object must have been created with a RectTransform, as Child and
// Build do.
RectTransform* Rect(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

// The anchors are fractions of the parent. Where they coincide, size is the child's own size;
// where they span the parent, size is added to that span, so {0, 0} fills it and a width of -80
// leaves the child 80 units narrower.
GameObject* Child(GameObject* parent, const char* name, Vector2 aMin, Vector2 aMax, Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::CreateWith<RectTransform>(name);
  go->transform()->SetParent(parent->transform(), false);
  RectTransform* rt = Rect(go);
  rt->SetAnchorMin(aMin);
  rt->SetAnchorMax(aMax);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return go;
}

Image* Fill(GameObject* go, Color c) {
  Image* i = go->AddComponent<Image>();
  i->color = c;
  return i;
}

Text* Label(GameObject* parent, const char* name, Vector2 aMin, Vector2 aMax, Vector2 pos, Vector2 size, int fontSize,
            TextAnchor align, Color c = Color::white()) {
  GameObject* go = Child(parent, name, aMin, aMax, pos, size);
  Text* t = go->AddComponent<Text>();
  t->fontSize = fontSize;
  t->alignment = align;
  t->color = c;
  // Labels lie on top of their buttons, so they must not take the pointer hits meant for them.
  t->raycastTarget = false;
  return t;
}

// The click handlers passed in capture nothing and look the sandbox up when pressed, so a button
// holds no pointer that could go stale.
GameObject* MakeButton(GameObject* parent, const char* name, Vector2 aMin, Vector2 aMax, Vector2 pos, Vector2 size,
                       Color c, const char* text, int fontSize, std::function<void()> click, Text** label = nullptr) {
  GameObject* go = Child(parent, name, aMin, aMax, pos, size);
  Fill(go, c);
  Button* b = go->AddComponent<Button>();
  b->onClick.AddListener(std::move(click));
  Text* t = Label(go, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0}, fontSize, TextAnchor::MiddleCenter);
  t->SetText(text);
  if (label) *label = t;
  return go;
}

// A steady colour per network, so a tester tells them apart at a glance.
Color NetworkColour(const std::string& name) {
  unsigned h = 2166136261u;
  // FNV-1a over the bytes, with unsigned wrap-around. The cast keeps characters above 127 from
  // being sign-extended, which would make the hash depend on the platform's char.
  for (char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
  // The three low bytes of the hash each set one channel within a middle range: a red byte of 0
  // gives 0.25 and one of 255 gives 0.75, while blue runs from 0.35 to 0.85.
  float r = 0.25f + 0.5f * ((h & 0xff) / 255.0f), g = 0.25f + 0.5f * (((h >> 8) & 0xff) / 255.0f),
        b = 0.35f + 0.5f * (((h >> 16) & 0xff) / 255.0f);
  return Color(r, g, b, 1);
}

// Makes the whole tree once, with every part hidden, and returns at once on later calls. False
// means there was no active scene; Sync then gives up for this call and tries again on the next.
bool Build() {
  View& v = V();
  if (v.root) return true;
  if (!SceneManager::GetActiveScene()) return false;
  v.shownKey.reset();  // new panel, no texts yet
  GameObject* root = GameObject::CreateWith<RectTransform>("AdSandboxCanvas");
  GameObject::DontDestroyOnLoad(root);
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = 32000;  // the SDK's screens cover everything the game draws
  CanvasScaler* cs = root->AddComponent<CanvasScaler>();
  cs->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  cs->referenceResolution = {1280, 720};
  cs->matchWidthOrHeight = 0.5f;
  v.root = Ref<GameObject>(root);
  v.canvas = Ref<Canvas>(canvas);

  // Banner strip (placed and sized in Sync).
  GameObject* banner = MakeButton(root, "Banner", {0.5f, 1}, {0.5f, 1}, {0, 0}, {320, 50}, Color(0.95f, 0.95f, 0.9f, 1), "", 16,
                                  [] { AdSandbox::Get().ClickBanner(); }, nullptr);
  // Pivot and anchor both sit at the top centre, so the strip hangs from the screen's top edge and
  // grows downwards when Sync changes its height.
  Rect(banner)->SetPivot({0.5f, 1});
  v.bannerImage = Ref<Image>(banner->GetComponent<Image>());
  v.bannerText = Ref<Text>(banner->GetComponentInChildren<Text>(true));
  v.bannerText.Get()->color = Color(0.1f, 0.1f, 0.15f, 1);
  // The strip's size varies with the banner spec, so the text is fitted to it between the two
  // limits below.
  v.bannerText.Get()->resizeTextForBestFit = true;
  v.bannerText.Get()->resizeTextMinSize = 8;
  v.bannerText.Get()->resizeTextMaxSize = 22;
  banner->SetActive(false);
  v.banner = Ref<GameObject>(banner);

  // Full-screen ad panel.
  GameObject* panel = Child(root, "AdPanel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Fill(panel, Color(0.06f, 0.07f, 0.1f, 1));
  v.sponsor = Ref<Text>(Label(panel, "Sponsor", {0, 1}, {0, 1}, {190, -40}, {340, 40}, 20, TextAnchor::MiddleLeft,
                              Color(0.7f, 0.7f, 0.75f, 1)));
  GameObject* creative = Child(panel, "Creative", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {760, 380});
  v.creative = Ref<Image>(Fill(creative, Color(0.3f, 0.4f, 0.6f, 1)));
  v.title = Ref<Text>(Label(creative, "Network", {0, 0.5f}, {1, 1}, {0, 0}, {0, 0}, 54, TextAnchor::MiddleCenter));
  v.subtitle = Ref<Text>(Label(creative, "Kind", {0, 0}, {1, 0.5f}, {0, 0}, {0, 0}, 28, TextAnchor::MiddleCenter));
  v.countdown = Ref<Text>(Label(panel, "Countdown", {1, 1}, {1, 1}, {-190, -40}, {300, 40}, 24, TextAnchor::MiddleRight));
  v.reward = Ref<Text>(Label(panel, "Reward", {0.5f, 0}, {0.5f, 0}, {0, 170}, {900, 40}, 26, TextAnchor::MiddleCenter,
                             Color(1, 0.85f, 0.3f, 1)));
  MakeButton(panel, "Install", {0.5f, 0}, {0.5f, 0}, {0, 90}, {320, 70}, Color(0.15f, 0.6f, 0.3f, 1), "INSTALL", 30,
             [] { AdSandbox::Get().ClickShown(); });
  Text* closeLabel = nullptr;
  GameObject* close = MakeButton(panel, "Close", {1, 1}, {1, 1}, {-60, -95}, {90, 50}, Color(0.2f, 0.2f, 0.25f, 1), "X", 26,
                                 [] {
                                   // The click checks the countdown itself, because the button's
                                   // visibility only reflects the last Sync.
                                   if (AdSandbox::Get().Countdown() <= 0) AdSandbox::Get().Close(false);
                                 },
                                 &closeLabel);
  v.closeBtn = Ref<GameObject>(close);
  v.closeLabel = Ref<Text>(closeLabel);
  panel->SetActive(false);
  v.panel = Ref<GameObject>(panel);

  // State panel (mediation debugger, integration check).
  GameObject* state = Child(root, "AdStatePanel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Fill(state, Color(0.02f, 0.02f, 0.05f, 0.93f));
  Label(state, "Title", {0, 1}, {1, 1}, {0, -40}, {-80, 50}, 30, TextAnchor::MiddleLeft)->SetText("Mediation debugger (sandbox)");
  // Shrunk by 160 and moved down by 30 about its centre, the report keeps 110 units free at the
  // top for the title and 50 at the bottom.
  v.stateText = Ref<Text>(Label(state, "Report", {0, 0}, {1, 1}, {0, -30}, {-80, -160}, 20, TextAnchor::UpperLeft));
  MakeButton(state, "Close", {1, 1}, {1, 1}, {-90, -40}, {140, 50}, Color(0.3f, 0.3f, 0.35f, 1), "Close", 24,
             [] { AdSandbox::Get().CloseStatePanel(); });
  state->SetActive(false);
  v.state = Ref<GameObject>(state);
  return true;
}

// Density-independent pixels to canvas units.
float DpToUnits(float dp) {
  // dp times dpi / 160 gives pixels, and dividing by the canvas scale gives units: 320 dp at 320
  // dpi is 640 pixels, or 320 units at scale 2.
  View& v = V();
  float scale = v.canvas ? v.canvas.Get()->scaleFactor() : 1;
  if (scale <= 0) scale = 1;
  // With no usable dpi, 160 makes one dp equal one pixel.
  float dpi = Screen::dpi() > 0 ? Screen::dpi() : 160;
  return dp * (dpi / 160.0f) / scale;
}

}  // namespace

GameObject* AdSandboxView::Root() { return V().root.Get(); }

void AdSandboxView::Sync(const AdSandbox& s) {
  View& v = V();
  const BannerState* banner = s.VisibleBannerState();
  // Built as soon as the game starts a network (while it boots), not in the frame the first ad
  // shows: that frame would make some 200 objects, components and strings.
  bool want = banner || s.shown() || s.StatePanelOpen() || s.AnyNetworkStarted();
  // Past this point the tree exists, so the branches below can use its handles. With no tree there
  // is nothing to hide either, so returning early loses nothing.
  if (!v.root) {
    if (!want || !Build()) return;
  }
  if (banner) {
    GameObject* b = v.banner.Get();
    RectTransform* rt = Rect(b);
    // The root's width is already in canvas units and needs no conversion, unlike the dp width of
    // a fixed banner.
    float w = banner->spec.adaptive ? Rect(v.root.Get())->size().x : DpToUnits(banner->spec.widthDp);
    rt->SetSizeDelta({w, DpToUnits(banner->spec.heightDp)});
    // Built in a kept buffer and set only when it changed: this runs every frame.
    static std::string label;
    // Two ints of at most 11 characters each, the "x" and the terminator need 24, so 40 is enough.
    char size[40];
    std::snprintf(size, sizeof size, "%dx%d", static_cast<int>(banner->spec.widthDp),
                  static_cast<int>(banner->spec.heightDp));
    label.assign("Ad  |  ").append(banner->networkName).append("  |  Vostrel sandbox banner ").append(size);
    Text* text = v.bannerText.Get();
    if (text->text() != label) text->SetText(label);
    if (!b->activeSelf()) b->SetActive(true);
  } else if (v.banner && v.banner.Get()->activeSelf()) {
    v.banner.Get()->SetActive(false);
  }

  if (const auto& ad = s.shown()) {
    GameObject* p = v.panel.Get();
    if (!p->activeSelf()) p->SetActive(true);
    // This runs every frame while the ad is up: the texts are set when what they show changes
    // (another ad, the countdown's whole second), so a shown ad builds no strings per frame.
    double left = s.Countdown();
    // Rounds up, so 4.2 seconds left reads 5 and 0 appears only at the end. The small subtraction
    // stops floating-point noise such as 5.0000001 from reading 6.
    int secs = left > 0 ? static_cast<int>(std::ceil(left - 1e-6)) : 0;
    ShownKey key{ad->openedAt, ad->net, ad->format, secs};
    if (!v.shownKey || !(*v.shownKey == key)) {
      // Compares everything but the seconds, and must run before shownKey is overwritten. When 5
      // becomes 4 for the same ad, only the countdown, close button and reward line are set again.
      const bool sameAd = v.shownKey && v.shownKey->openedAt == key.openedAt && v.shownKey->net == key.net &&
                          v.shownKey->format == key.format;
      v.shownKey = key;
      if (!sameAd) {
        v.sponsor.Get()->SetText(std::string("Ad  |  ") + (ad->net == AdNet::Max ? "AppLovin MAX" : "ironSource LevelPlay"));
        v.title.Get()->SetText(ad->info.networkName);
        v.creative.Get()->color = NetworkColour(ad->info.networkName);
        v.subtitle.Get()->SetText(ad->format == AdFormat::Rewarded ? "Rewarded video - test ad" : "Interstitial - test ad");
      }
      v.countdown.Get()->SetText(secs > 0 ? "Close in " + std::to_string(secs) : "");
      v.closeBtn.Get()->SetActive(secs <= 0);
      if (ad->format == AdFormat::Rewarded)
        v.reward.Get()->SetText(secs > 0 ? "Reward in " + std::to_string(secs) + " s" : "Reward earned - close to collect");
      else
        v.reward.Get()->SetText("");
    }
  } else {
    // Forgetting the key makes the next ad write all its texts, even if its key equals the last
    // one.
    v.shownKey.reset();
    if (v.panel && v.panel.Get()->activeSelf()) v.panel.Get()->SetActive(false);
  }

  if (s.StatePanelOpen()) {
    if (!v.state.Get()->activeSelf()) v.state.Get()->SetActive(true);
    // Set on every call while the panel is open, so the report follows the sandbox live.
    v.stateText.Get()->SetText(s.StateText());
  } else if (v.state && v.state.Get()->activeSelf()) {
    v.state.Get()->SetActive(false);
  }
}

}  // namespace eng::sdk
