// Scenario commands and dump fields of the game-facing ad hooks and the ads test panel.
//
//   ads-panel                      # open the test panel (through the loader, as its menu entry does)
//   ads-panel-press Toggle_Banner_Type   # press a panel button by operation or object name
//   expect hooks.panel.bannerLabel "Banner Type :  <color=green>SmartBanner </color>"
//   expect hooks.pauseOnShow Canvas/PausePanel
#include <string>

#include <nlohmann/json.hpp>

#include "ads/mediation/AddsCalling.h"
#include "ads/mediation/hooks/HideBanner.h"
#include "ads/mediation/hooks/NativeAdsController.h"
#include "ads/mediation/hooks/NativeAdsManager.h"
#include "ads/mediation/hooks/PauseOnShow.h"
#include "ads/mediation/hooks/TimelineAdsController.h"
#include "ads/mediation/testpanel/VelaAdsMenuItem.h"
#include "ads/mediation/testpanel/VelaAdsTest.h"
#include "app/ScenarioRunner.h"
#include "game/flow/Loading_Manager.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputScript.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;

constexpr const char* kPanelScene = "AdsTest";

// Climbs from the object to its root and puts each parent's name in front, giving for example
// Canvas/PausePanel. A null object gives an empty string.
std::string ObjectPath(const eng::GameObject* go) {
  std::string path;
  for (const eng::GameObject* g = go; g; g = g->parentObject())
    path = path.empty() ? std::string(g->name) : g->name + "/" + path;
  return path;
}

bool ActiveScene(const char* name) {
  eng::Scene* s = eng::SceneManager::GetActiveScene();
  return s && s->name() == name;
}

VelaAdsTest* Panel() { return eng::FindObjectOfType<VelaAdsTest>(); }

// A shown button of the panel whose object is called `name` or whose click calls `name`.
eng::Button* PanelButton(const std::string& name) {
  VelaAdsTest* p = Panel();
  if (!p) return nullptr;
  eng::Button* byOp = nullptr;
  // An exact object name wins at once, even if an earlier button already matched by operation. The
  // operation match is kept aside and returned when the whole list holds no such name.
  for (eng::Button* b : p->gameObject()->GetComponentsInChildren<eng::Button>()) {
    if (b->gameObject()->name == name) return b;
    for (const auto& c : b->onClick.persistentCalls()) {
      // The comparison looks at the end of the description, so Toggle_Banner_Type matches a call
      // whose text ends in VelaAdsTest.Toggle_Banner_Type, whatever stands before it. The size
      // test keeps the subtraction from wrapping round on a shorter description.
      const std::string tail = "VelaAdsTest." + name;
      const std::string& d = c.description;
      if (!byOp && d.size() >= tail.size() && d.compare(d.size() - tail.size(), tail.size(), tail) == 0) byOp = b;
    }
  }
  // Null when neither the name nor the operation matched; callers must test for it.
  return byOp;
}

R OpenPanel(Call& c) {
  if (c.calls == 1) {
    // The loader's call gives no result that is checked here, so a load that goes wrong on that
    // route shows up as the time limit below. The direct load reports failure at once.
    if (Loading_Manager* l = Loading_Manager::Instance()) l->Load_Scene(kPanelScene);
    else if (!eng::SceneManager::LoadScene(kPanelScene)) {
      c.error = "ads-panel: the test panel scene did not load";
      return R::Fail;
    }
    return R::Wait;
  }
  // Both tests are needed: the scene has to be the active one and its panel component has to be
  // findable, since the next script line may press a panel button.
  if (ActiveScene(kPanelScene) && Panel()) return R::Next;
  // This counts calls, not time: 60 * 30 = 1800 calls make the 30 s of the message at 60 calls a
  // second.
  if (c.calls > 60 * 30) {
    c.error = "ads-panel: the test panel did not open within 30 s";
    return R::Fail;
  }
  return R::Wait;
}

R PressPanelButton(Call& c) {
  // The button is looked up and clicked on the first call alone. Later calls just wait for the
  // input script, so a press that hides the button or closes the panel does not turn into a
  // failure.
  if (c.calls == 1) {
    eng::Button* b = PanelButton(c.args[1]);
    if (!b) {
      // The same null result has two causes, so the panel is looked up again to name the right
      // one.
      c.error = Panel() ? "ads-panel-press: the panel has no shown button " + c.args[1]
                        : "ads-panel-press: the test panel is not open";
      return R::Fail;
    }
    // The click is given as a path rather than as the button itself, which is why the full path up
    // to the root is built.
    if (!eng::InputScript::Click(ObjectPath(b->gameObject()))) {
      c.error = "ads-panel-press: " + c.args[1] + " is not on screen";
      return R::Fail;
    }
    return R::Wait;
  }
  return eng::InputScript::busy() ? R::Wait : R::Next;
}

json Paths(const auto& comps) {
  json out = json::array();
  for (auto* c : comps) out.push_back(ObjectPath(c->gameObject()));
  return out;
}

std::string TextOf(eng::GameObject* go) {
  // A missing object and an object without a text both end as an empty string, so label fields
  // stay strings in the dump.
  eng::Text* t = go ? go->GetComponentInChildren<eng::Text>(true) : nullptr;
  return t ? t->text() : std::string();
}

json ColourOf(const eng::Graphic* g) {
  // Null tells a missing graphic apart from one whose colour is all zeros.
  if (!g) return nullptr;
  return json::array({g->color.r, g->color.g, g->color.b, g->color.a});
}

// The constant exists for its initialiser, which registers the commands and the dump field before
// main's work begins to use them.
[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterCommand("ads-panel", 0, 0, "ads-panel  -- open the ads test panel", &OpenPanel);
  ScenarioRunner::RegisterCommand("ads-panel-press", 1, 1,
                                  "ads-panel-press NAME  -- press the test panel's button for operation NAME (or named NAME)",
                                  &PressPanelButton);

  // "hooks": which hooks are live now, the native watches, and the test panel's read-outs.
  ScenarioRunner::RegisterDumpField("hooks", [](json& v) {
    v = json::object();
    v["pauseOnShow"] = Paths(eng::FindObjectsOfType<PauseOnShow>());
    json hide = json::array();
    for (HideBanner* h : eng::FindObjectsOfType<HideBanner>())
      hide.push_back({{"path", ObjectPath(h->gameObject())}, {"repeating", h->repeating()}});
    v["hideBanner"] = hide;
    v["nativeHosts"] = Paths(eng::FindObjectsOfType<NativeAdsController>());
    v["timelines"] = Paths(eng::FindObjectsOfType<TimelineAdsController>(true));
    if (NativeAdsManager* m = NativeAdsManager::Instance())
      v["nativeWatch"] = {{"checkBanner", m->CheckBanner}, {"checkNative", m->CheckNative}};
    else
      v["nativeWatch"] = nullptr;
    AddsCalling* f = AddsCalling::Instance();
    // Null means there is no facade, which a script can tell from false, the facade's own answer.
    v["canShowNativeAd"] = f ? json(f->CanShowNativeAd) : json(nullptr);
    VelaAdsMenuItem* item = eng::FindObjectOfType<VelaAdsMenuItem>(true);
    v["menuItem"] = item ? json(item->gameObject()->activeInHierarchy()) : json(nullptr);

    // The hook fields above are written whether or not the panel is open. Without a panel the rest
    // is a single null, so the read-outs below may use p freely.
    VelaAdsTest* p = Panel();
    if (!p) {
      v["panel"] = nullptr;
      return;
    }
    json panel = json::object();
    panel["lastPressed"] = p->lastPressed();
    eng::Text* status = p->JsonStatusText.Get();
    panel["jsonStatus"] = status ? status->text() : std::string();
    panel["jsonStatusColour"] = ColourOf(status);
    panel["idsMatchColour"] = ColourOf(p->IdsMatchStatusText.Get());
    panel["bannerLabel"] = TextOf(eng::GameObject::Find("Banner Type"));
    // Found by the operation or object name, as in ads-panel-press, because the label itself is
    // what is being read.
    eng::Button* native = PanelButton("NativeAdsController");
    panel["nativeLabel"] = native ? TextOf(native->gameObject()) : std::string();
    eng::GameObject* ids = p->AddIdsPanel.Get();
    // The panel reference must be set and its object active together with its parents; a missing
    // one reads as false.
    panel["idsShown"] = ids && ids->activeInHierarchy();
    panel["rows"] = p->rowTexts();
    v["panel"] = panel;
  });
  return true;
}();

}  // namespace
