// Audio sources on the headless back-end: the state a player would hear, kept on real time.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Registry.h"

namespace {

using namespace eng;

constexpr double kFrame = 1.0 / 60;

class AudioSourceTest : public ::testing::Test {
 protected:
  // Each test starts from a shut-down engine, a new scene and the listener's static pause and
  // volume at their defaults, since statics outlive a single test. Init(false) picks the back-end
  // without a device. The clip is set last and playOnAwake is off, so nothing sounds until a test
  // asks for it.
  void SetUp() override {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    AudioListener::pause = false;
    AudioListener::volume = 1;
    Audio::Init(false);
    halfSecond = AudioClip::Silence("half", 0.5f);
    go = GameObject::Create("Speaker");
    src = go->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->clip = halfSecond;
  }
  // The pause flag is cleared here as well, because a failed ASSERT leaves a test before its own
  // reset.
  void TearDown() override {
    AudioListener::pause = false;
    Engine::Shutdown();
  }
  static void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame count. 0.3 s is 18 frames; plain truncation could
    // give 17 when the division lands just below 18.
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) Engine::Step(kFrame);
  }

  std::shared_ptr<AudioClip> halfSecond;
  // Plain pointers to objects the scene holds: both dangle once the object is destroyed or the
  // engine shut down.
  GameObject* go = nullptr;
  AudioSource* src = nullptr;
};

TEST_F(AudioSourceTest, PlayRunsForTheClipLengthThenStops) {
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  Run(0.3);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.3, 1e-3);
  // 0.3 + 0.25 = 0.55 s, a little past the clip's 0.5 s end.
  Run(0.25);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(Audio::activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, PlayAgainRestartsTheMainSound) {
  src->Play();
  Run(0.4);
  src->Play();
  EXPECT_NEAR(src->time(), 0.0, 1e-6);
  // 0.8 s after the first Play but only 0.4 s into the second, so an end time kept from the first
  // would have stopped the sound by now.
  Run(0.4);
  EXPECT_TRUE(src->isPlaying()) << "the restart must not inherit the first sound's end";
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWrapsItsTime) {
  src->loop = true;
  src->Play();
  Run(1.3);
  EXPECT_TRUE(src->isPlaying());
  // 1.3 s is two full rounds of 0.5 s plus 0.3 s: time() gives the place within the clip, not the
  // total played.
  EXPECT_NEAR(src->time(), 0.3, 1e-3);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->time(), 0);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndEndOnTheirOwn) {
  auto click = AudioClip::Silence("click", 0.2f);
  src->PlayOneShot(click);
  Run(0.1);
  src->PlayOneShot(click);
  src->PlayOneShot(click);
  EXPECT_EQ(src->oneShotCount(), 3);
  // Play was never called: running one-shots alone make the source count as playing.
  EXPECT_TRUE(src->isPlaying());
  Run(0.15);  // the first has ended, the other two have 0.05 s left
  EXPECT_EQ(src->oneShotCount(), 2);
  Run(0.1);
  EXPECT_EQ(src->oneShotCount(), 0);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsDoNotReplaceOrLoopWithTheMainSound) {
  src->loop = true;
  src->Play();
  src->PlayOneShot(AudioClip::Silence("click", 0.1f));
  // Twice the one-shot's length, so it would still be counted if it took over the source's loop
  // flag.
  Run(0.2);
  EXPECT_EQ(src->oneShotCount(), 0) << "one-shots never loop";
  EXPECT_TRUE(src->isPlaying());
  src->PlayOneShot(AudioClip::Silence("click", 0.1f));
  src->Play();  // restarting the main sound leaves one-shots alone
  EXPECT_EQ(src->oneShotCount(), 1);
  src->Stop();  // Stop ends everything
  EXPECT_EQ(src->oneShotCount(), 0);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsTimeUntilUnPause) {
  src->Play();
  src->PlayOneShot(AudioClip::Silence("swish", 0.4f));
  Run(0.2);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(src->isPaused());
  // Longer than what either sound has left (0.3 s of the main one, 0.2 s of the one-shot), so both
  // would be over if the pause did not hold them.
  Run(1.0);
  EXPECT_NEAR(src->time(), 0.2, 1e-3);
  EXPECT_EQ(src->oneShotCount(), 1);
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  // The main sound reaches 0.2 + 0.35 = 0.55 s and the one-shot is past its end too; isPlaying
  // would stay true if either were still running.
  Run(0.35);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, GlobalPauseHoldsEverySourceAndResumesThemTogether) {
  auto* other = GameObject::Create("Other")->AddComponent<AudioSource>();
  other->playOnAwake = false;
  other->clip = halfSecond;
  src->Play();
  other->Play();
  Run(0.1);
  // The global pause differs from a source's own Pause: time stands still in both, but here
  // isPlaying stays true.
  AudioListener::pause = true;
  Run(2.0);
  EXPECT_NEAR(src->time(), 0.1, 1e-3);
  EXPECT_NEAR(other->time(), 0.1, 1e-3);
  EXPECT_TRUE(src->isPlaying()) << "held, not over";
  // A sound started under the global pause waits as well.
  src->PlayOneShot(AudioClip::Silence("click", 0.05f));
  Run(0.5);
  EXPECT_EQ(src->oneShotCount(), 1);
  AudioListener::SetPause(false);
  // Both sources go on from 0.1 s and pass their 0.5 s end at 0.55 s. The 2.5 s spent under the
  // pause count for nothing.
  Run(0.45);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FALSE(other->isPlaying());
}

TEST_F(AudioSourceTest, SoundsRunOnRealTimeWhileTheGameIsStopped) {
  src->Play();
  Time::timeScale = 0;
  // With the time scale at 0, game time stands still. A source that followed it would still be at
  // 0 and playing after these 36 frames.
  Run(0.6);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, MutedSourcesKeepTheirTime) {
  src->mute = true;
  src->Play();
  Run(0.25);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.25, 1e-3);
  src->mute = false;
  Run(0.3);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysOnEnableAndDisablingStops) {
  GameObject* g = GameObject::Create("Music");
  // Switched off before the source is added, so that clip and loop are set by the time it is
  // enabled. SetActive(true) is then what starts the music; playOnAwake keeps its default.
  g->SetActive(false);
  auto* music = g->AddComponent<AudioSource>();
  music->clip = halfSecond;
  music->loop = true;
  EXPECT_FALSE(music->isPlaying());
  g->SetActive(true);
  EXPECT_TRUE(music->isPlaying());
  g->SetActive(false);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(Audio::activeVoiceCount(), 0);
  music->Play();  // an inactive source stays silent
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioSourceTest, DestroyingTheObjectEndsItsSounds) {
  src->loop = true;
  src->Play();
  src->PlayOneShot(halfSecond);
  // One voice for the main sound and one for the one-shot, although both play the same clip.
  EXPECT_EQ(Audio::activeVoiceCount(), 2);
  // `go` and `src` dangle from here on; the test may only ask Audio about voices.
  GameObject::DestroyImmediate(go);
  EXPECT_EQ(Audio::activeVoiceCount(), 0);
  Run(0.1);  // the frame hook must not touch the freed source
}

TEST_F(AudioSourceTest, PlayWithoutClipOrOneShotWithoutClipDoNothing) {
  src->clip = nullptr;
  src->Play();
  src->PlayOneShot(nullptr);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(Audio::activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, SceneDataCanCallTheRegisteredOperations) {
  const data::TypeInfo* t = data::Registry::Find("AudioSource");
  ASSERT_NE(t, nullptr);
  for (const char* f : {"clip", "mute", "volume", "loop", "playOnAwake"}) {
    void* self = src;
    EXPECT_NE(t->FindField(f, self), nullptr) << f;
  }
  std::string err;
  // Operations are called by name with a JSON array of arguments, empty here as Play takes none.
  ASSERT_TRUE(data::CallOp(src, "Play", data::Json::array(), &err)) << err;
  EXPECT_TRUE(src->isPlaying());
  ASSERT_TRUE(data::CallOp(src, "Stop", data::Json::array(), &err)) << err;
  EXPECT_FALSE(src->isPlaying());
  EXPECT_NE(data::Registry::Find("AudioListener"), nullptr);
}

// The device path under SDL's dummy driver: the mixer opens, converts and plays, and the state
// is still the system's.
TEST_F(AudioSourceTest, DeviceBackEndKeepsTheSameState) {
  // Set before Init, because SDL reads the variable when it opens its audio. The value stays in
  // the environment for later tests in this process.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!Audio::Init(true)) GTEST_SKIP() << "SDL has no dummy audio driver here";
  // 5512 samples at 22050 Hz, about a quarter of a second.
  std::vector<int16_t> tone(22050 / 4);
  // A sawtooth that repeats every 50 samples and runs from -10000 to 9600, well inside 16 bits.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
  auto clip = AudioClip::Create("tone", tone, 1, 22050);
  src->clip = clip;
  src->Play();
  for (int i = 0; i < 40; ++i) src->PlayOneShot(clip);  // more than the first channel block
  EXPECT_EQ(src->oneShotCount(), 40);
  AudioListener::SetPause(true);
  // Twice the clip's length under the global pause: the sounds must be held here as they are
  // without a device. The 0.3 s after the pause then outlasts all of them.
  Run(0.5);
  EXPECT_TRUE(src->isPlaying());
  AudioListener::SetPause(false);
  Run(0.3);
  EXPECT_FALSE(src->isPlaying());
  Audio::Shutdown();
  EXPECT_FALSE(Audio::deviceOpen());
}

}  // namespace

namespace {

// A sound card that is not there: ALSA's own printer stays quiet (it wrote eight lines to
// stderr), and the one line about it is ours, at information level. Runs in a child, whose
// stderr is a pipe.
TEST(AudioDeviceMissing, NoCardIsOneInformationLineAndNoAlsaOutput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    // Descriptor 2 itself is redirected, since the ALSA library writes to stderr directly and not
    // through the engine's log.
    dup2(fds[1], 2);
    // The last argument overwrites a value that is already there; the child may inherit "dummy"
    // from an earlier test.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "hw:97,0", 1);  // a card no machine has
    // Without a sink of its own the log goes to stderr, and so into the pipe. Forcing it on lets
    // the information line through.
    eng::Log::SetSink(nullptr);
    eng::Log::SetForceOn(true);
    bool opened = eng::Audio::Init(true);
    eng::Audio::Shutdown();
    // _exit ends the child at once, without the exit handlers and test reporting it copied from
    // the parent. Code 3 tells the parent that a device did open.
    _exit(opened ? 3 : 0);
  }
  // The parent has to close its copy of the write end, or read would never see the end of the data
  // and the loop below would hang.
  close(fds[1]);
  std::string err;
  char buf[4096];
  // Read to the end before waitpid: a child that filled the pipe would block on its write while
  // the parent waited for it to exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // False when a signal ended the child, so a crash during Init or Shutdown fails the test.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "the alsa driver opened a device here";
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  EXPECT_NE(err.find("I Audio: "), std::string::npos) << err;
  EXPECT_NE(err.find("sounds run silently"), std::string::npos) << err;
}

}  // namespace
