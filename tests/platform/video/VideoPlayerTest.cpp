// The video player on small videos written here through libav: preparing, pictures at their
// times, the end, looping, stopping, sound, UI targets, scene data and files it cannot play.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Registry.h"
#include "platform/data/SceneBuilder.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoWriter.h"

namespace {

using namespace eng;
namespace fs = std::filesystem;

constexpr double kStep = 0.005;  // seconds per engine frame: every picture slot is 20 frames at 10 fps
constexpr int kW = 64, kH = 48;

// One solid colour per picture, each far from the one before.
const std::vector<Color> kColours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                     {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 0, 1}};

// The process id keeps test runs at the same time out of each other's files. The path is worked
// out once and the folder is not created here, so writers call create_directories first.
fs::path Dir() {
  static fs::path d = fs::temp_directory_path() / ("vostrel-video-" + std::to_string(::getpid()));
  return d;
}

// A video of `frames` pictures at `fps`, picture i in kColours[i % 6], and `soundSeconds` of tone.
std::string WriteVideo(const std::string& name, int fps, int frames, double soundSeconds) {
  fs::create_directories(Dir());
  std::string path = (Dir() / name).string();
  VideoWriter w;
  VideoWriter::Options o;
  o.width = kW;
  o.height = kH;
  o.frameRate = fps;
  // A rate of 0 goes with writing no sound below, which gives a file without an audio track.
  o.sampleRate = soundSeconds > 0 ? 22050 : 0;
  std::string err;
  // ASSERT needs a function that returns void, so a failure is recorded here and the writing
  // carries on.
  EXPECT_TRUE(w.Open(path, o, err)) << err;
  for (int i = 0; i < frames; ++i) {
    // Four bytes per pixel in the order red, green, blue, alpha: 64 * 48 * 4 = 12288 bytes a
    // picture.
    std::vector<uint8_t> px(kW * kH * 4);
    Color c = kColours[i % kColours.size()];
    for (size_t p = 0; p < px.size(); p += 4) {
      px[p] = static_cast<uint8_t>(c.r * 255);
      px[p + 1] = static_cast<uint8_t>(c.g * 255);
      px[p + 2] = static_cast<uint8_t>(c.b * 255);
      px[p + 3] = 255;
    }
    EXPECT_TRUE(w.WriteFrame(px, err)) << err;
  }
  if (soundSeconds > 0) {
    std::vector<float> tone(static_cast<size_t>(soundSeconds * 22050));
    // A 440 Hz sine at half of full volume.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(6.2831853f * 440.f * i / 22050.f);
    EXPECT_TRUE(w.WriteSound(tone, err)) << err;
  }
  EXPECT_TRUE(w.Finish(err)) << err;
  return path;
}

// Compares colours loosely, because encoding and decoding do not give back exact values.
// Neighbours in kColours differ by a full 1.0 in at least one channel, so 0.12 cannot confuse a
// picture with the next. Alpha is ignored.
bool Near(Color a, Color b) {
  return std::fabs(a.r - b.r) < 0.12f && std::fabs(a.g - b.g) < 0.12f && std::fabs(a.b - b.b) < 0.12f;
}

std::string Describe(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Gives each test a new engine and a player that does not start by itself, and counts the player's
// events and the logged errors. The two sample videos are encoded once for the suite and only read
// by the tests. A test sets the url, calls Play or Prepare, steps until the player is prepared and
// then uses RunFor to move playback on by an exact number of engine frames, so results do not hang
// on real time.
class VideoPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Six pictures at 10 fps last 0.6 s, matched by 0.6 s of sound.
    sixAtTen = WriteVideo("six-at-ten.mp4", 10, 6, 0.6);
    // Thirteen pictures at 25 fps last 0.52 s; this file has no sound.
    thirteenAtTwentyFive = WriteVideo("thirteen-at-25.mp4", 25, 13, 0);
  }
  static void TearDownTestSuite() { fs::remove_all(Dir()); }

  void SetUp() override {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Test");
    Audio::Init(false);
    go = GameObject::Create("Screen");
    player = go->AddComponent<VideoPlayer>();
    // Must be set before the first frame, as the tests choose the url and the moment to start
    // themselves.
    player->playOnAwake = false;
    player->prepareCompleted.AddListener([this] { ++prepared; });
    player->loopPointReached.AddListener([this] { ++ended; });
    player->errorReceived.AddListener([this] { ++errors; });
    // The listener captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    logId = Log::AddListener([this](LogLevel l, std::string_view line) {
      if (l == LogLevel::Error) errorLines.emplace_back(line);
    });
  }
  void TearDown() override {
    Log::RemoveListener(logId);
    Engine::Shutdown();
  }

  // One engine frame, once the worker has decoded what it can (the test's frames are not real
  // time, so without this the pictures could lag behind).
  void Step() {
    player->WaitUntilBuffered(10);
    Engine::Step(kStep);
  }
  // Frames until the player reports prepared (or failed).
  void StepUntilPrepared() {
    // The limit of 200 steps keeps a player that never reports from hanging the suite. The loop
    // looks at the running counters, so it does not step at all once `prepared` is non-zero; a
    // test that waits for another file sets it back to 0 first.
    for (int i = 0; i < 200 && !prepared && !errors; ++i) Step();
  }
  // Engine frames until `seconds` of playback have passed since the prepared frame.
  void RunFor(double seconds) {
    // Rounding is needed because a quotient such as 0.095 / 0.005 may come out just under 19, and
    // a plain cast would then lose a frame.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i) Step();
  }
  // Reads the centre pixel, which is enough for pictures of one solid colour. A player without a
  // texture reads as clear.
  Color Shown() const {
    Texture* t = player->texture();
    return t ? t->GetPixel(t->width() / 2, t->height() / 2) : Color::clear();
  }

  static inline std::string sixAtTen, thirteenAtTwentyFive;
  GameObject* go = nullptr;
  VideoPlayer* player = nullptr;
  int prepared = 0, ended = 0, errors = 0;
  int logId = 0;
  std::vector<std::string> errorLines;
};

TEST_F(VideoPlayerTest, PrepareReportsTheFilesFrameCountAndRateAndShowsNothingYet) {
  struct Case {
    std::string* file;
    int64_t frames;
    double fps;
  };
  for (Case c : {Case{&sixAtTen, 6, 10.0}, Case{&thirteenAtTwentyFive, 13, 25.0}}) {
    SCOPED_TRACE(*c.file);
    // StepUntilPrepared would return at once for the second file if the count from the first were
    // kept.
    prepared = 0;
    player->url = *c.file;
    player->Prepare();
    EXPECT_FALSE(player->isPrepared()) << "preparing runs on the worker";
    StepUntilPrepared();
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(player->isPrepared());
    EXPECT_EQ(player->frameCount(), c.frames);
    EXPECT_DOUBLE_EQ(player->frameRate(), c.fps);
    EXPECT_EQ(player->width(), kW);
    EXPECT_EQ(player->height(), kH);
    EXPECT_EQ(player->texture(), nullptr) << "nothing is shown before Play";
    EXPECT_FALSE(player->isPlaying());
    player->Prepare();  // the same file again: nothing new
    // Ten more frames give a second report the chance to show up.
    RunFor(0.05);
    EXPECT_EQ(prepared, 1);
  }
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(errorLines.empty());
}

TEST_F(VideoPlayerTest, EachPictureShowsFromItsTimeUntilTheNextThenPlaybackEnds) {
  // White differs from the first picture's red, so the check after preparing proves that a picture
  // was written.
  auto target = std::make_shared<Texture>(kW, kH, Color::white());
  player->targetTexture = target;
  player->url = sixAtTen;
  // Play without Prepare is enough: the player prepares first and then starts.
  player->Play();
  StepUntilPrepared();
  ASSERT_EQ(prepared, 1);
  ASSERT_TRUE(player->isPlaying());
  EXPECT_EQ(player->texture(), target.get());
  EXPECT_TRUE(Near(Shown(), kColours[0])) << Describe(Shown());
  EXPECT_EQ(player->frame(), 0);
  // Picture i is due at i / 10 s: check each just before and just after.
  for (int i = 1; i < 6; ++i) {
    SCOPED_TRACE("picture " + std::to_string(i));
    // The first wait is 0.005 s longer, which puts the checks 5 ms either side of each change:
    // 0.095 and 0.105, then 0.195 and 0.205, and so on. None falls on the change itself, where
    // rounding could decide the result.
    RunFor(i == 1 ? 0.095 : 0.09);
    EXPECT_TRUE(Near(Shown(), kColours[i - 1])) << Describe(Shown()) << " at " << player->time();
    RunFor(0.01);
    EXPECT_TRUE(Near(Shown(), kColours[i])) << Describe(Shown()) << " at " << player->time();
    EXPECT_EQ(player->frame(), i);
  }
  // The last picture's slot ends at 0.6 s.
  RunFor(0.09);
  // Playback is now at 0.505 + 0.09 = 0.595 s, one frame short of the end; the next 0.01 s takes
  // it to 0.605.
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(ended, 0);
  RunFor(0.01);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(Near(Shown(), kColours[5])) << "the last picture stays";
  // The end must be reported once, not again on each frame after it.
  RunFor(0.3);
  EXPECT_EQ(ended, 1);
  // Play again starts from the first picture.
  player->Play();
  StepUntilPrepared();
  RunFor(0.02);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(Near(Shown(), kColours[0])) << Describe(Shown());
}

TEST_F(VideoPlayerTest, LoopingStartsOverAtTheEndAndReportsEachPass) {
  player->isLooping = true;
  player->url = sixAtTen;
  player->Play();
  StepUntilPrepared();
  // 0.595 s is still inside the last picture's slot, 0.5 to 0.6 s.
  RunFor(0.595);
  EXPECT_TRUE(Near(Shown(), kColours[5]));
  EXPECT_EQ(ended, 0);
  RunFor(0.01);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(Near(Shown(), kColours[0])) << Describe(Shown());
  // The total is now 0.705 s, which is 0.105 s into the second pass and so just inside picture 1.
  RunFor(0.1);
  EXPECT_TRUE(Near(Shown(), kColours[1])) << Describe(Shown());
  // At 1.205 s two passes of 0.6 s are over and the third is 5 ms old, so picture 0 shows again.
  RunFor(0.5);
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(player->loopCount(), 2);
  EXPECT_TRUE(Near(Shown(), kColours[0])) << Describe(Shown());
}

TEST_F(VideoPlayerTest, StopAndPauseHoldThePicture) {
  player->url = sixAtTen;
  player->Play();
  StepUntilPrepared();
  RunFor(0.25);
  ASSERT_TRUE(Near(Shown(), kColours[2]));
  player->Pause();
  // If the clock ran on during the pause, playback would be at 0.55 s and show picture 5.
  RunFor(0.3);
  EXPECT_TRUE(Near(Shown(), kColours[2])) << "paused";
  EXPECT_TRUE(player->isPaused());
  player->Play();
  // 0.25 s before the pause plus 0.1 s now is 0.35 s, in the slot of picture 3.
  RunFor(0.1);
  EXPECT_TRUE(Near(Shown(), kColours[3])) << "goes on from where it was held";
  Texture* t = player->texture();
  ASSERT_NE(t, nullptr);
  // The version stands for uploads to the texture, so an unchanged number means no new picture
  // arrived.
  uint32_t version = t->version;
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  // Longer than what was left of the video, so a player still running would have reached its end.
  RunFor(0.5);
  EXPECT_EQ(t->version, version) << "nothing uploads after Stop";
  EXPECT_EQ(ended, 0) << "a stop is not the end of the video";
  // Disabling the object stops it too.
  player->Play();
  StepUntilPrepared();
  go->SetActive(false);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, SoundPlaysThroughAnAudioSourceForTheTracksLength) {
  player->url = sixAtTen;
  player->Play();
  StepUntilPrepared();
  AudioSource* a = player->audioSource.Get();
  ASSERT_NE(a, nullptr) << "a source is added when none is set";
  EXPECT_TRUE(a->isPlaying());
  ASSERT_NE(a->clip, nullptr);
  EXPECT_NEAR(a->clip->length(), 0.6, 0.05);
  RunFor(0.3);
  // The sound has to keep pace with the engine's clock to within 0.02 s, which is four frames.
  EXPECT_NEAR(a->time(), 0.3, 0.02);
  player->Stop();
  EXPECT_FALSE(a->isPlaying());

  // Muted, or a file without sound: no source.
  GameObject* quiet = GameObject::Create("Quiet");
  auto* q = quiet->AddComponent<VideoPlayer>();
  q->playOnAwake = false;
  q->url = thirteenAtTwentyFive;
  q->Play();
  // StepUntilPrepared waits on the fixture's own player, so a second player needs its own loop
  // that waits on its buffer.
  for (int i = 0; i < 200 && !q->isPrepared(); ++i) {
    q->WaitUntilBuffered(10);
    Engine::Step(kStep);
  }
  EXPECT_TRUE(q->isPlaying());
  EXPECT_EQ(q->audioSource.Get(), nullptr);
}

TEST_F(VideoPlayerTest, UiTargetsShowThePictureOnceTheFirstIsDecoded) {
  GameObject* ui = GameObject::Create("Ui");
  auto* raw = ui->AddComponent<RawImage>();
  auto* img = ui->AddComponent<Image>();
  player->targetRawImage = raw;
  player->targetImage = img;
  player->url = sixAtTen;
  player->Play();
  // Right after Play no picture is decoded yet, and the target must stay empty until one is.
  EXPECT_EQ(raw->mainTexture(), nullptr);
  StepUntilPrepared();
  Texture* t = player->texture();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(raw->mainTexture(), t);
  ASSERT_NE(img->sprite, nullptr);
  // Both targets share the player's one texture instead of getting a copy each.
  EXPECT_EQ(img->sprite->texture(), t);
  EXPECT_EQ(img->sprite->rect.width, kW);
  // 0.15 s is the middle of picture 1's slot.
  RunFor(0.15);
  Color c = raw->mainTexture()->GetPixel(kW / 2, kH / 2);
  EXPECT_TRUE(Near(c, kColours[1])) << Describe(c);

  // With no target, a raw image on the player's own object shows it.
  GameObject* surface = GameObject::Create("Surface");
  auto* own = surface->AddComponent<RawImage>();
  auto* p = surface->AddComponent<VideoPlayer>();
  p->playOnAwake = false;
  p->url = sixAtTen;
  p->Play();
  for (int i = 0; i < 200 && !p->isPrepared(); ++i) {
    p->WaitUntilBuffered(10);
    Engine::Step(kStep);
  }
  EXPECT_EQ(own->mainTexture(), p->texture());
  // The comparison above would also hold for two null textures; this rules that out.
  EXPECT_NE(own->mainTexture(), nullptr);
}

TEST_F(VideoPlayerTest, PicturesAreScaledToTheTargetTexturesSize) {
  auto target = std::make_shared<Texture>(32, 32, Color::white());
  player->targetTexture = target;
  player->url = sixAtTen;
  player->Play();
  StepUntilPrepared();
  // The 64 x 48 pictures must fit the target; the target must not be resized to fit them.
  EXPECT_EQ(target->width(), 32);
  EXPECT_EQ(target->height(), 32);
  EXPECT_TRUE(Near(target->GetPixel(16, 16), kColours[0]));
}

TEST_F(VideoPlayerTest, SceneDataSetsTheFieldsAndPlayOnAwakeStartsIt) {
  SceneManager::CreateEmptyScene("Data");
  // The braces decide the JSON's shape: a list made up only of pairs that start with a string
  // becomes an object, and other lists become arrays. The extra pair around the "Promo" entry
  // makes "objects" an array of one; dropping it would turn the array into an object.
  nlohmann::json doc = {{"objects",
                         {{{"name", "Promo"},
                           {"components",
                            {{{"type", "RawImage"}},
                             {{"type", "VideoPlayer"}, {"url", sixAtTen}, {"isLooping", true}, {"muteAudio", true}}}}}}}};
  Scene* scene = SceneManager::CreateEmptyScene("FromData");
  data::SceneBuilder b(AssetDatabase::Main());
  b.AddScene(doc, "assets/scenes/FromData.json", *scene);
  b.Finish();
  ASSERT_TRUE(b.errors().empty()) << b.errors().front();
  // Comes after Finish and the error check, so the scene only goes on once it is known to have
  // loaded without errors.
  b.Resume();
  VideoPlayer* p = nullptr;
  for (GameObject* root : scene->GetRootGameObjects())
    if (root->name == "Promo") p = root->GetComponent<VideoPlayer>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isLooping);
  // The JSON leaves this field out, so its default of true is what starts playback; nothing here
  // calls Play.
  EXPECT_TRUE(p->playOnAwake);
  for (int i = 0; i < 200 && !p->isPrepared(); ++i) {
    p->WaitUntilBuffered(10);
    Engine::Step(kStep);
  }
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(p->frameCount(), 6);
  // The file does have sound, so it is muteAudio that keeps a source from being added.
  EXPECT_EQ(p->audioSource.Get(), nullptr);
}

TEST_F(VideoPlayerTest, AFileItCannotPlayLogsOneErrorAndShowsNothing) {
  fs::create_directories(Dir());
  std::ifstream in(sixAtTen, std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being read as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto write = [](const std::string& name, const std::vector<char>& b) {
    std::string p = (Dir() / name).string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(p, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    return p;
  };
  // A cut-off download loses the index at the file's end.
  std::string truncated = write("truncated.mp4", std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2));
  std::vector<char> noise(bytes.size());
  // A fixed formula gives the same bytes on each run: 13, then 7932 % 251 = 151, and so on.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  std::string garbage = write("noise.mp4", noise);
  std::string empty = write("empty.mp4", {});
  std::string text = write("page.mp4", std::vector<char>{'<', 'h', 't', 'm', 'l', '>', '4', '0', '4'});
  struct Case {
    std::string name, url;
  };
  for (const Case& c : {Case{"missing", (Dir() / "nowhere.mp4").string()}, Case{"truncated", truncated},
                        Case{"noise", garbage}, Case{"empty", empty}, Case{"html", text}, Case{"no url", ""}}) {
    SCOPED_TRACE(c.name);
    GameObject* g = GameObject::Create("Bad " + c.name);
    auto* raw = g->AddComponent<RawImage>();
    auto* p = g->AddComponent<VideoPlayer>();
    p->playOnAwake = false;
    auto target = std::make_shared<Texture>(8, 8, Color::white());
    p->targetTexture = target;
    p->targetRawImage = raw;
    p->url = c.url;
    int fails = 0, ready = 0;
    p->errorReceived.AddListener([&] { ++fails; });
    p->prepareCompleted.AddListener([&] { ++ready; });
    // The list belongs to the fixture and would otherwise still hold the line from the case
    // before.
    errorLines.clear();
    uint32_t version = target->version;
    p->Play();
    for (int i = 0; i < 50 && !fails; ++i) {
      p->WaitUntilBuffered(10);
      Engine::Step(kStep);
    }
    // Stepping on after the first failure shows whether the error is reported again.
    RunFor(0.05);
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->lastError().empty());
    // ASSERT rather than EXPECT, because the next check reads errorLines[0].
    ASSERT_EQ(errorLines.size(), 1u);
    // rfind with position 0 can only match at the start, so this tests the prefix and leaves the
    // reason after the colon open.
    EXPECT_EQ(errorLines[0].rfind("VideoPlayer: cannot play \"" + c.url + "\": ", 0), 0u) << errorLines[0];
    EXPECT_EQ(target->version, version) << "the target is not touched";
    EXPECT_TRUE(Near(target->GetPixel(4, 4), Color::white()));
    EXPECT_EQ(raw->mainTexture(), nullptr);
    EXPECT_EQ(p->texture(), nullptr);
  }
}

}  // namespace
