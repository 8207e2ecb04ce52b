// The main thread's share of playing a 720p promotional video (assets/promo, 3 s at 30 fps with
// sound) into a 1280x720 texture: the frame loop is paced at 60 Hz of wall time, as a device
// shows it, so the player's worker decodes alongside, and each engine frame's own time is taken.
//
// Baseline, interleaved round by round: the same frame loop and scene without a player, copying
// already-decoded pictures of the same video into the same texture (Apply included) whenever the
// file's next picture is due: the least any player must do on the main thread. Printed: each
// side's mean and worst per-frame cost as a share of the 16.7 ms budget, and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Texture.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kBudgetMs = 1000.0 / 60;
constexpr int kKeptPictures = 8;  // decoded ahead for the baseline, used round-robin

std::string VideoPath() { return std::string(VOSTREL_ASSETS) + "/promo/video_tidytiles.mp4"; }

// The main thread's own processor time: on a busy machine wall time also counts the spells the
// thread sat preempted, which is the machine's load, not the frame's work. Wall time is shown too.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Side {
  double sumMs = 0, worstMs = 0, sumWallMs = 0, worstWallMs = 0;
  long frames = 0;
  void Add(double ms, double wallMs) {
    sumMs += ms;
    worstMs = std::max(worstMs, ms);
    sumWallMs += wallMs;
    worstWallMs = std::max(worstWallMs, wallMs);
    ++frames;
  }
  double mean() const { return frames ? sumMs / frames : 0; }
  double meanWall() const { return frames ? sumWallMs / frames : 0; }
};

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Runs `frames` engine frames at 60 Hz of wall time; `work(i)` runs inside each timed frame.
template <class F>
void Paced(int frames, Side& side, F&& work) {
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i * kFrame)));
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    work(i);
    Engine::Step(kFrame);
    const double c1 = ThreadCpuMs();
    side.Add(c1 - c0, Ms(t0, Clock::now()));
  }
}

void BM_Video720pMainThreadVsCopyingDecodedPictures(benchmark::State& state) {
  Engine::Shutdown();
  SceneManager::CreateEmptyScene("Bench");
  Audio::Init(false);
  // The baseline's pictures, decoded before anything is timed.
  VideoDecoder dec;
  std::string err;
  if (!dec.Open(VideoPath(), err)) {
    state.SkipWithError(("cannot open " + VideoPath() + ": " + err).c_str());
    return;
  }
  const VideoInfo info = dec.info();
  std::vector<std::vector<uint8_t>> pictures(kKeptPictures);
  for (auto& p : pictures) {
    double t;
    if (!dec.NextFrame(info.width, info.height, p, t, err)) {
      state.SkipWithError("cannot decode the baseline's pictures");
      return;
    }
  }
  const int frames = static_cast<int>(info.length() / kFrame) + 30;  // the whole video and its end
  auto texture = std::make_shared<Texture>(info.width, info.height);
  GameObject* go = GameObject::Create("Screen");
  Side player, copy;
  int ended = 0, rounds = 0;
  long shownPictures = 0;
  for (auto _ : state) {
    ++rounds;
    // Player.
    VideoPlayer* vp = go->AddComponent<VideoPlayer>();
    vp->playOnAwake = false;
    vp->url = VideoPath();
    vp->targetTexture = texture;
    vp->loopPointReached.AddListener([&] { ++ended; });
    int64_t last = -1;
    Paced(frames, player, [&](int i) {
      if (i == 0) vp->Play();
      if (vp->frame() != last) ++shownPictures, last = vp->frame();  // the previous frame's picture
    });
    vp->Stop();
    GameObject::DestroyImmediate(vp);
    // Baseline: the same loop, pictures copied in at the file's rate.
    int shown = -1;
    Paced(frames, copy, [&](int i) {
      int due = std::min<int>(static_cast<int>(i * kFrame * info.frameRate), static_cast<int>(info.frameCount) - 1);
      if (due == shown) return;
      shown = due;
      const auto& p = pictures[static_cast<size_t>(due) % pictures.size()];
      std::memcpy(texture->pixels().data(), p.data(), p.size());
      texture->Apply();
    });
  }
  state.counters["player_ms_per_frame"] = player.mean();
  state.counters["copy_ms_per_frame"] = copy.mean();
  state.counters["player_budget_share"] = player.mean() / kBudgetMs;
  state.counters["player_worst_budget_share"] = player.worstMs / kBudgetMs;
  state.counters["x_copy"] = copy.mean() > 0 ? player.mean() / copy.mean() : 0;
  state.counters["player_wall_ms_per_frame"] = player.meanWall();
  state.counters["copy_wall_ms_per_frame"] = copy.meanWall();
  state.counters["videos_ended_per_round"] = static_cast<double>(ended) / rounds;
  // Of the file's pictures, how many reached the texture (the worker kept up when all did).
  state.counters["pictures_shown_share"] = static_cast<double>(shownPictures) / rounds / static_cast<double>(info.frameCount);
  std::printf(
      "video 720p, %ld frames a side, main thread processor time per frame: player %.3f ms = %.4f of the 16.7 ms "
      "budget (worst frame %.3f ms = %.3f), copying decoded pictures %.3f ms = %.4f (worst %.3f ms); player / copy "
      "= %.2f; wall time per frame: player %.3f ms (worst %.3f), copy %.3f ms (worst %.3f); goal: player under "
      "0.25 of the budget\n",
      player.frames, player.mean(), player.mean() / kBudgetMs, player.worstMs, player.worstMs / kBudgetMs,
      copy.mean(), copy.mean() / kBudgetMs, copy.worstMs, copy.mean() > 0 ? player.mean() / copy.mean() : 0,
      player.meanWall(), player.worstWallMs, copy.meanWall(), copy.worstWallMs);
  Engine::Shutdown();
}
BENCHMARK(BM_Video720pMainThreadVsCopyingDecodedPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
