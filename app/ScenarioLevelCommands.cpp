// The level commands of the scenario runner: what a player does in a level (walk up to things,
// look at them, press the context buttons and other UI buttons, call operations, read and write
// settings) and the level's state for dump lines. The runner adds them right after its built-ins,
// so dump lines keep the same field order in every run.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/flow/CameraManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/interaction/TaskManager.h"
#include "game/interaction/TaskUIData.h"
#include "game/player/FirstPersonController.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Log.h"
#include "platform/data/Inspect.h"
#include "platform/data/Registry.h"
#include "platform/input/InputScript.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Text.h"

using nlohmann::json;

// [SECTION] level commands
// What a player does in a level: walk up to things, look at them, press the context buttons and
// other UI buttons; and the level's state for dump lines.

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;

// Builds the path from the object upwards by putting each parent's name in front, ending at the
// root. The click commands hand this text to the input script, so it has to be the full path.
std::string PathOf(const eng::GameObject* go) {
  std::string path;
  for (const eng::GameObject* g = go; g; g = g->parentObject())
    path = path.empty() ? std::string(g->name) : g->name + "/" + path;
  return path;
}

json Vec(eng::Vector3 v) { return json::array({v.x, v.y, v.z}); }

FirstPersonController* Player() {
  // The rig the game manager points at comes first, so a scene with several controllers gives the
  // one in play. A missing manager, player or component falls through to a search of the scene.
  if (GameManager* gm = GameManager::Instance())
    if (eng::Transform* p = gm->player.Get())
      if (auto* c = p->GetComponent<FirstPersonController>()) return c;
  return eng::FindObjectOfType<FirstPersonController>();
}

// The point to face on an object: the centre of its colliders, else its origin.
eng::Vector3 AimPoint(eng::GameObject* go) {
  bool any = false;
  eng::Bounds b;
  for (eng::Collider* c : go->GetComponentsInChildren<eng::Collider>()) {
    // Triggers and disabled colliders are left out because their boxes are not solid surfaces a
    // player could look at.
    if (c->isTrigger || !c->enabled()) continue;
    eng::Bounds cb = c->bounds();
    // A collider without any extent would still pull the box towards its own position. A flat one
    // passes, since one side above zero is enough.
    if (cb.extents.SqrMagnitude() <= 0) continue;
    // The first box is copied rather than merged, because merging into the default box would mix
    // in a position that belongs to no collider.
    if (!any) {
      b = cb;
      any = true;
    } else {
      // Adding two opposite corners covers the whole box. Boxes from 0 to 1 and from 3 to 4 along
      // x give 0 to 4, so the aim is at 2, between the parts.
      b.Encapsulate(cb.min());
      b.Encapsulate(cb.max());
    }
  }
  return any ? b.center : go->transform()->position();
}

bool BelongsTo(const eng::Collider* c, const eng::GameObject* target) {
  if (!c) return false;
  const eng::Transform* t = c->transform();
  if (t == target->transform() || t->IsChildOf(target->transform())) return true;
  // A collider elsewhere in the hierarchy still counts when the body it is attached to sits on the
  // target itself.
  const eng::Rigidbody* rb = c->attachedRigidbody();
  return rb && rb->gameObject() == target;
}

// Layers that block the view and the body: everything except the rig's own and held objects.
int BlockingMask(const FirstPersonController* fpc) {
  // Each step clears one layer's bit from a mask of all layers. The rig's layer has to go because
  // the probes may pass through the place where the player stands now; other objects on that layer
  // stop blocking too.
  int mask = ~(1 << PhysicsPickup::kHeldLayer);
  mask &= ~(1 << fpc->gameObject()->layer);
  return mask;
}

// A carried (not parented) held object moves along with a teleported view, as it would have
// followed a walk.
struct CarryKeeper {
  // Stays empty when nothing is held, when the held object already rides under the view, or when
  // it has no body. Restore then does nothing, so callers need no test of their own.
  eng::Ref<eng::Rigidbody> body;
  // Position and rotation are kept relative to the view, so they hold good after it has moved. The
  // keeper therefore has to be made before the view is changed, and Restore called after it.
  eng::Vector3 localPos;
  eng::Quaternion localRot;
  explicit CarryKeeper(eng::Transform* view) {
    PhysicsPickup* pp = PhysicsPickup::Current();
    if (!pp || !pp->curObject || !view) return;
    eng::GameObject* held = pp->curObject.Get();
    if (held->transform()->IsChildOf(view)) return;  // rides with the camera already
    eng::Rigidbody* rb = pp->curBody.Get();
    if (!rb) return;
    body = rb;
    localPos = view->InverseTransformPoint(held->transform()->position());
    // Taking the view's rotation out here and putting it back in Restore keeps the offset. A view
    // at yaw 30 with the object at 50 stores 20; once the view is at 90, the object goes to 110.
    localRot = view->rotation().Inverse() * held->transform()->rotation();
  }
  void Restore(eng::Transform* view) {
    eng::Rigidbody* rb = body.Get();
    if (!rb || !view) return;
    eng::Vector3 p = view->TransformPoint(localPos);
    eng::Quaternion q = view->rotation() * localRot;
    // The transform and the physics body both get the new pose, so neither is left at the old
    // place.
    rb->transform()->SetPositionAndRotation(p, q);
    rb->SetPosition(p);
    rb->SetRotation(q);
    // Speed from before the jump would carry the object away from its new place.
    rb->SetVelocity({});
  }
};

// Finds a standing spot `dist` from the aim point (horizontally) with floor under it, room for
// the body and a clear view of the target; the side the player is on is tried first.
bool FindSpot(FirstPersonController* fpc, eng::GameObject* target, eng::Vector3 aim, float dist,
              eng::Vector3& feetOut) {
  eng::Transform* root = fpc->transform();
  eng::Transform* view = fpc->View();
  // Taken from the rig as it stands, so the probes below use the actual height of the view above
  // the feet.
  float eyeHeight = view->position().y - root->position().y;
  float floorY = root->position().y;
  int mask = BlockingMask(fpc);
  // Points from the target to the player, flattened so that height does not tilt the circle of
  // spots. A player straight above or below the target leaves no direction to normalise, and a
  // fixed one is used instead.
  eng::Vector3 away = root->position() - aim;
  away.y = 0;
  if (away.SqrMagnitude() < 1e-6f) away = {0, 0, -1};
  away = away.Normalized();
  bool found = false;
  // Integer division gives the fan: k = 0 is 0 degrees, 1 is +15, 2 is -15, and 23 is 12 * 15 =
  // 180. The 24 tries therefore go once round the circle without repeating a direction, and the
  // loop ends at the first spot that passes every test.
  for (int k = 0; k < 24 && !found; ++k) {
    // 0, +15, -15, +30, -30 ... degrees around the target.
    float step = 15.0f * static_cast<float>((k + 1) / 2) * (k % 2 ? 1.0f : -1.0f);
    eng::Vector3 dir = eng::Quaternion::AngleAxis(step, {0, 1, 0}) * away;
    eng::Vector3 feet = aim + dir * dist;
    feet.y = floorY;
    // Floor under the spot, at the level the player stands on now.
    eng::RaycastHit ground;
    // The ray starts at eye height and reaches 0.5 below the current floor, so it meets the
    // topmost blocking surface under the eye.
    eng::Vector3 top{feet.x, floorY + eyeHeight, feet.z};
    if (!eng::Physics::Raycast(top, {0, -1, 0}, ground, eyeHeight + 0.5f, mask,
                               eng::QueryTriggerInteraction::Ignore))
      continue;
    // A difference of up to 0.25 either way is accepted. A table top 0.8 up or a drop of 0.4 rules
    // the spot out; a low sill does not, and the feet are then set on it.
    if (std::fabs(ground.point.y - floorY) > 0.25f) continue;
    feet.y = ground.point.y;
    // Room for the body: nothing at knee, chest and head height.
    bool blocked = false;
    // With a radius of 0.3 the lowest sphere spans 0.15 to 0.75 above the feet, so a level floor
    // does not count as an obstacle. The next spans 0.7 to 1.3, overlapping it.
    for (float h : {0.45f, 1.0f, eyeHeight})
      if (eng::Physics::CheckSphere(feet + eng::Vector3{0, h, 0}, 0.3f, mask,
                                    eng::QueryTriggerInteraction::Ignore)) {
        blocked = true;
        break;
      }
    if (blocked) continue;
    // A clear line from the eye to the target: nothing but the target itself short of its
    // centre (a target made of triggers alone is not hit, and what lies behind it does not count).
    eng::Vector3 eye = feet + eng::Vector3{0, eyeHeight, 0};
    // The ray stops 0.05 short of the aim point: from 1.5 away it checks 1.45. A first hit on the
    // target's own collider is accepted, while one on anything else moves on to the next angle.
    eng::RaycastHit seen;
    eng::Ray r(eye, aim - eye);
    if (eng::Physics::Raycast(r, seen, std::max(0.0f, eng::Vector3::Distance(eye, aim) - 0.05f), mask,
                              eng::QueryTriggerInteraction::Ignore) &&
        !BelongsTo(seen.collider.Get(), target))
      continue;
    // Written on success alone; after a false result the caller's value is as it was and must not
    // be used.
    feetOut = feet;
    found = true;
  }
  return found;
}

// Any number other than 1 means the second button, so the caller has to check the number first.
// Null comes back when there is no UI manager or the button reference is empty.
ActionBtn* ContextButton(int which) {
  UIManager* ui = UIManager::Instance();
  if (!ui) return nullptr;
  return which == 1 ? ui->itemPickDropBtn.Get() : ui->trashbinPickAndDropBtn.Get();
}

// A pointer click on a UI element, as a finger would do it; done once the input script is idle.
R PointerClick(Call& c, eng::GameObject* go, const std::string& what) {
  // The object is looked at on the first call alone. Later calls may pass null, which matters when
  // the click itself hides or destroys the button.
  if (c.calls == 1) {
    if (!go || !go->activeInHierarchy()) {
      c.error = what + " is not shown";
      return R::Fail;
    }
    if (!eng::InputScript::Click(PathOf(go))) {
      c.error = what + " cannot be clicked (not a UI element)";
      return R::Fail;
    }
    return R::Wait;
  }
  // Holding the script until the input has played out keeps the next command from running in the
  // middle of the click.
  return eng::InputScript::busy() ? R::Wait : R::Next;
}

json ParseArg(const std::string& s) {
  // Text that is valid JSON keeps its type: 5 becomes a number, true a boolean, [1,2] a list. A
  // plain word fails to parse and is passed as a string. To send the text 5, the script has to
  // supply it with JSON quotes.
  try {
    return json::parse(s);
  } catch (...) {
    return s;
  }
}

json SettingValue(const std::string& key) {
  using K = eng::SettingsStore::Kind;
  // The stored kind is asked first so that each value is read through its own getter. An absent
  // key gives null here, not the 0 an integer read would give.
  switch (eng::SettingsStore::KindOf(key)) {
    case K::Int: return eng::SettingsStore::GetInt(key);
    case K::Float: return eng::SettingsStore::GetFloat(key);
    case K::String: return eng::SettingsStore::GetString(key);
    case K::None: break;
  }
  return nullptr;
}

}  // namespace

// Called explicitly instead of from a static initialiser, because C++ does not fix the order of
// those between source files and these entries need a fixed place.
void AddScenarioLevelCommands() {
  ScenarioRunner::RegisterCommand("go", 1, 2, "go PATH [DISTANCE]  -- place the player within reach of an object, facing it",
      [](Call& c) {
        if (c.calls > 1) return R::Next;  // one frame for the pick ray to see the new view
        eng::GameObject* target = eng::GameObject::Find(c.args[1]);
        FirstPersonController* fpc = Player();
        if (!target) {
          c.error = "go: no active object \"" + c.args[1] + "\"";
          return R::Fail;
        }
        if (!fpc) {
          c.error = "go: the scene has no player rig";
          return R::Fail;
        }
        // The failure message below spells this default out as text, so the two have to be changed
        // together.
        double dist = 1.4;
        if (c.args.size() > 2 && (!ScenarioRunner::ParseDouble(c.args[2], dist) || dist <= 0)) {
          c.error = "go: not a distance: " + c.args[2];
          return R::Fail;
        }
        eng::Vector3 aim = AimPoint(target);
        eng::Vector3 feet;
        // Everything that can fail comes before the rig is touched, so a failed go leaves the
        // player where they were.
        if (!FindSpot(fpc, target, aim, static_cast<float>(dist), feet)) {
          c.error = "go: no free spot " + (c.args.size() > 2 ? c.args[2] : std::string("1.4")) + " away from \"" + c.args[1] +
                    "\" with a clear view of it";
          return R::Fail;
        }
        // The order matters: record the carried object, move the body, turn towards the aim from
        // the new place, then put the object back against the final view.
        CarryKeeper carry(fpc->View());
        fpc->Teleport(feet, fpc->yaw());
        fpc->LookAt(aim);
        carry.Restore(fpc->View());
        return R::Wait;
      });
  ScenarioRunner::RegisterCommand("look", 1, 1, "look PATH  -- turn the view to an object", [](Call& c) {
    if (c.calls > 1) return R::Next;
    eng::GameObject* target = eng::GameObject::Find(c.args[1]);
    FirstPersonController* fpc = Player();
    if (!target || !fpc) {
      c.error = !target ? "look: no active object \"" + c.args[1] + "\"" : "look: the scene has no player rig";
      return R::Fail;
    }
    // Turning alone also swings the point where a carried object hangs, so it needs the same
    // keeper as a move.
    CarryKeeper carry(fpc->View());
    fpc->LookAt(AimPoint(target));
    carry.Restore(fpc->View());
    return R::Wait;
  });
  ScenarioRunner::RegisterCommand("look-dir", 2, 2, "look-dir YAW PITCH  -- turn the view to angles in degrees (pitch > 0 looks down)",
      [](Call& c) {
        if (c.calls > 1) return R::Next;
        double yaw = 0, pitch = 0;
        FirstPersonController* fpc = Player();
        // One test covers three failures. The message below looks at the rig first, so a missing
        // rig is reported even when the angles are wrong too.
        if (!ScenarioRunner::ParseDouble(c.args[1], yaw) || !ScenarioRunner::ParseDouble(c.args[2], pitch) || !fpc) {
          c.error = fpc ? "look-dir: angles must be numbers" : "look-dir: the scene has no player rig";
          return R::Fail;
        }
        CarryKeeper carry(fpc->View());
        fpc->SetLook(static_cast<float>(yaw), static_cast<float>(pitch));
        carry.Restore(fpc->View());
        return R::Wait;
      });
  ScenarioRunner::RegisterCommand("press", 1, 1, "press 1|2  -- click the first or second context button", [](Call& c) {
    // 0 marks a word that is neither 1 nor 2; it has to be refused here because ContextButton
    // would take it for the second button.
    int which = c.args[1] == "1" ? 1 : c.args[1] == "2" ? 2 : 0;
    if (!which) {
      c.error = "press: the button is 1 or 2, not " + c.args[1];
      return R::Fail;
    }
    ActionBtn* b = ContextButton(which);
    // A missing button is an error on the first call alone. Once the click is under way the button
    // may go, and PointerClick does not look at it again.
    if (!b && c.calls == 1) {
      c.error = "press: the scene has no context button " + c.args[1];
      return R::Fail;
    }
    return PointerClick(c, b ? b->gameObject() : nullptr,
                        which == 1 ? "the first context button" : "the second context button");
  });
  ScenarioRunner::RegisterCommand("click", 1, 1, "click PATH  -- click a UI element (a button) by its object path", [](Call& c) {
    // Searched for on the first call alone: the click may close the panel the button sits on, and
    // a later search would then fail a click that worked.
    eng::GameObject* go = c.calls == 1 ? eng::GameObject::Find(c.args[1]) : nullptr;
    if (c.calls == 1 && !go) {
      c.error = "click: no active object \"" + c.args[1] + "\"";
      return R::Fail;
    }
    return PointerClick(c, go, "\"" + c.args[1] + "\"");
  });
  ScenarioRunner::RegisterCommand("move", 3, 3, "move X Y SECONDS  -- hold a walking direction (x right, y forward)", [](Call& c) {
    // The arguments are parsed again on each call with the same outcome, but the hold is started
    // on the first call alone; starting it each time would keep renewing it.
    double x = 0, y = 0, s = 0;
    if (!ScenarioRunner::ParseDouble(c.args[1], x) || !ScenarioRunner::ParseDouble(c.args[2], y) || !ScenarioRunner::ParseDouble(c.args[3], s) || s < 0) {
      c.error = "move: expected X Y SECONDS";
      return R::Fail;
    }
    if (c.calls == 1) {
      eng::InputScript::HoldMove({static_cast<float>(x), static_cast<float>(y)}, static_cast<float>(s));
      return R::Wait;
    }
    return eng::InputScript::busy() ? R::Wait : R::Next;
  });
  ScenarioRunner::RegisterCommand("call", 2, -1,
      "call PATH [Type.]Op [ARGS...]  -- run a registered operation (arguments as JSON or plain words)",
      [](Call& c) {
        eng::GameObject* go = eng::GameObject::Find(c.args[1]);
        if (!go) {
          c.error = "call: no active object \"" + c.args[1] + "\"";
          return R::Fail;
        }
        std::string type, op = c.args[2];
        // Splits at the last dot, so A.B.Op means type A.B and operation Op. Without a dot the
        // type stays empty and the components are searched.
        if (size_t dot = op.rfind('.'); dot != std::string::npos) {
          type = op.substr(0, dot);
          op = op.substr(dot + 1);
        }
        json args = json::array();
        for (size_t i = 3; i < c.args.size(); ++i) args.push_back(ParseArg(c.args[i]));
        eng::Component* target = nullptr;
        if (!type.empty()) {
          // A named type is taken without asking whether it has the operation; CallOp reports that
          // through its error text.
          target = eng::data::FindComponentByType(go, type);
        } else {
          // The first component in list order that offers the operation gets the call, and
          // components without type information are passed over. When two offer the same name, the
          // script has to give the type to reach the second.
          for (auto& comp : go->components()) {
            const eng::data::TypeInfo* ti = eng::data::Registry::TypeOf(comp.get());
            if (ti && ti->FindOp(op)) {
              target = comp.get();
              break;
            }
          }
        }
        if (!target) {
          c.error = "call: no component of \"" + c.args[1] + "\" has " + c.args[2];
          return R::Fail;
        }
        std::string err;
        if (eng::data::CallOp(target, op, args, &err)) return R::Next;
        c.error = "call: " + err;
        return R::Fail;
      });
  ScenarioRunner::RegisterCommand("setting", 2, 4,
      "setting get KEY | setting set KEY VALUE [int|float|string] | setting delete KEY  -- the settings store",
      [](Call& c) {
        const std::string& verb = c.args[1];
        const std::string& key = c.args[2];
        // The argument count is part of each verb's test, so a get with a stray extra word ends at
        // the usage message and is not run.
        if (verb == "get" && c.args.size() == 3) {
          c.runner.Print(json{{"setting", key}, {"value", SettingValue(key)}}.dump());
          return R::Next;
        }
        if (verb == "delete" && c.args.size() == 3) {
          eng::SettingsStore::DeleteKey(key);
          return R::Next;
        }
        if (verb == "set" && c.args.size() >= 4) {
          const std::string& v = c.args[3];
          std::string kind = c.args.size() > 4 ? c.args[4] : "";
          long long i = 0;
          double d = 0;
          // With no kind named, the narrowest fit wins: 5 is stored as an integer, 3000000000 is
          // beyond the integer range and goes on to float, and a word ends as a string. Naming
          // string stores 5 as text.
          if ((kind.empty() || kind == "int") && ScenarioRunner::ParseInt(v, i) && i >= INT32_MIN && i <= INT32_MAX) {
            eng::SettingsStore::SetInt(key, static_cast<int>(i));
          } else if ((kind.empty() || kind == "float") && ScenarioRunner::ParseDouble(v, d)) {
            eng::SettingsStore::SetFloat(key, static_cast<float>(d));
          } else if (kind.empty() || kind == "string") {
            eng::SettingsStore::SetString(key, v);
          } else {
            // Reached when a kind was named and the value does not fit it, such as int with
            // 3000000000, or when the kind is not one of the three words.
            c.error = "setting: \"" + v + "\" is not a value of kind " + kind;
            return R::Fail;
          }
          return R::Next;
        }
        c.error = "usage: setting get KEY | setting set KEY VALUE [int|float|string] | setting delete KEY";
        return R::Fail;
      });

  ScenarioRunner::RegisterDumpField("scene", [](json& v) {
    eng::Scene* s = eng::SceneManager::GetActiveScene();
    v = s ? json(s->name()) : json(nullptr);
  });
  ScenarioRunner::RegisterDumpField("held", [](json& v) {
    GameManager* gm = GameManager::Instance();
    v = gm ? json(gm->isPicked) : json(nullptr);
  });
  // "held" above is the game manager's flag, while this asks the pickup component for the object.
  // They come from two sources, so a script can check that they agree.
  ScenarioRunner::RegisterDumpField("holding", [](json& v) {
    PhysicsPickup* pp = PhysicsPickup::Current();
    eng::GameObject* o = pp ? pp->curObject.Get() : nullptr;
    v = o ? json(o->name) : json(nullptr);
  });
  ScenarioRunner::RegisterDumpField("buttons", [](json& v) {
    v = json::array();
    // Both entries are written even when a button is missing, as not visible with an empty label,
    // so index 0 is the first button and index 1 the second in any scene.
    for (int which : {1, 2}) {
      ActionBtn* b = ContextButton(which);
      json e = json::object();
      e["visible"] = b && b->gameObject()->activeInHierarchy();
      eng::Text* label = b ? b->text_Child.Get() : nullptr;
      e["label"] = label ? label->text() : std::string();
      v.push_back(e);
    }
  });
  ScenarioRunner::RegisterDumpField("tasks", [](json& v) {
    v = json::array();
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    for (auto& r : ui->taskUIList) {
      TaskUIData* row = r.Get();
      // Rows that are not on screen are skipped, so an index in the dump counts shown rows and not
      // places in the UI list.
      if (!row || !row->gameObject()->activeInHierarchy()) continue;
      json e = json::object();
      eng::Text* d = row->taskDescriptionText.Get();
      eng::Text* p = row->taskProgressText.Get();
      e["description"] = d ? d->text() : std::string();
      e["progress"] = p ? p->text() : std::string();
      e["progressVisible"] = p && p->gameObject()->activeInHierarchy();
      e["ticked"] = row->isCompleted;
      v.push_back(e);
    }
  });
  ScenarioRunner::RegisterDumpField("panels", [](json& v) {
    v = json::array();
    // A null object is passed over like a hidden one, so the callers below can hand in references
    // that are not set.
    auto add = [&v](const char* name, eng::GameObject* go) {
      if (go && go->activeInHierarchy()) v.push_back(name);
    };
    if (UIManager* ui = UIManager::Instance()) {
      add("taskMainPanel", ui->taskMainPanel.Get());
      add("infoPanel", ui->infoPanel ? ui->infoPanel->gameObject() : nullptr);
      add("pausePanel", ui->pausePanel.Get());
      add("completePanel", ui->completePanel.Get());
      add("failedPanel", ui->failedPanel.Get());
    }
    if (TaskManager* tm = TaskManager::Instance()) {
      add("fader", tm->fader.Get());
      add("resultImg", tm->resultImg.Get());
    }
  });
  ScenarioRunner::RegisterDumpField("prompt", [](json& v) {
    UIManager* ui = UIManager::Instance();
    eng::Transform* panel = ui ? ui->infoPanel.Get() : nullptr;
    eng::Text* text = ui ? ui->infoText.Get() : nullptr;
    // The text component may keep its last words after the panel closes, so the panel must be
    // active for them to count. Null means no prompt, while an empty string is a prompt without
    // words.
    v = panel && text && panel->gameObject()->activeInHierarchy() ? json(text->text()) : json(nullptr);
  });
  ScenarioRunner::RegisterDumpField("player", [](json& v) {
    FirstPersonController* fpc = Player();
    if (!fpc) {
      v = nullptr;
      return;
    }
    v = json{{"position", Vec(fpc->transform()->position())}, {"yaw", fpc->yaw()}, {"pitch", fpc->pitch()}};
  });
  ScenarioRunner::RegisterDumpField("settings", [](json& v) {
    v = json::object();
    // The unlock keys read as 0 when absent; show them always.
    v["Mails"] = eng::SettingsStore::GetInt("Mails");
    v["UnlockedMails"] = eng::SettingsStore::GetInt("UnlockedMails");
    // Runs after the two fixed keys, so a stored one replaces its integer reading with the value
    // in its real kind.
    for (const std::string& k : eng::SettingsStore::Keys()) v[k] = SettingValue(k);
  });
}
