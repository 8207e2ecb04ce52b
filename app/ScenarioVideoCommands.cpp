// Dump field of the video catalogue and every video player.
//
//   wait-until video.players.InHouseAd.playing true 10
//   expect video.prepared [0, 1, 2, 3]
#include <string>

#include <nlohmann/json.hpp>

#include "ads/promotion/IH_VideoAdsManager.h"
#include "app/ScenarioRunner.h"
#include "platform/core/Find.h"
#include "platform/core/Transform.h"
#include "platform/video/VideoPlayer.h"

namespace {

using nlohmann::json;

// The player's key: the name of the nearest ancestor that is not a plain widget, so the
// full-screen ad's surface reads "InHouseAd" and the catalogue's checker "InHousePromo".
std::string Key(eng::VideoPlayer* p) {
  eng::Transform* t = p->transform();
  for (eng::Transform* a = t; a; a = a->parent()) {
    const std::string& n = a->gameObject()->name;
    if (n != "VideoSurface" && n != "Picture" && n != "Window" && n != "Frame") return n;
  }
  return p->gameObject()->name;
}

[[maybe_unused]] const bool kRegistered = [] {
  // "video": the video catalogue (entries, files written, positions whose file plays) and each
  // video player by its placement; null without either.
  ScenarioRunner::RegisterDumpField("video", [](json& v) {
    IH_VideoAdsManager* m = IH_VideoAdsManager::Instance();
    auto players = eng::FindObjectsOfType<eng::VideoPlayer>(true);
    if (!m && players.empty()) {
      v = nullptr;
      return;
    }
    v = json::object();
    v["entries"] = m ? m->Apps.size() : 0;
    v["files"] = m ? m->downloadedFiles.size() : 0;
    v["prepared"] = m ? m->preparedVideos : std::vector<int>{};
    v["players"] = json::object();
    for (eng::VideoPlayer* p : players) {
      json j = json::object();
      j["url"] = p->url;
      j["prepared"] = p->isPrepared();
      j["playing"] = p->isPlaying();
      j["frame"] = p->frame();
      j["frameCount"] = p->frameCount();
      j["frameRate"] = p->frameRate();
      j["loops"] = p->loopCount();
      j["error"] = p->lastError();
      v["players"][Key(p)] = j;
    }
  });
  return true;
}();

}  // namespace
