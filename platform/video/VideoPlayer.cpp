/*
 * Plays a video file by splitting the work between a decoding thread and the per-frame Update,
 * joined by a Shared object made afresh for each run of the worker. The worker fills a short queue
 * with pictures already at their output size; Update advances a clock, takes the newest picture
 * that is due and hands a buffer back for reuse. Prepare, Play and Stop start or end the worker
 * and set flags, while the outcome of opening and decoding reaches listeners through Update. Code
 * that holds the shared mutex must not call Fail or StopWorker, since both lock it again.
 */
#include "platform/video/VideoPlayer.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Registry.h"

namespace eng {

namespace {

struct Frame {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  double seconds = 0;  // within its pass through the file
  int pass = 0;        // how many times the worker had started over before it
  // Counts pictures within one pass; the worker sets it back to 0 when it rewinds.
  int64_t index = 0;
};

std::string ResolvePath(const std::string& url) {
  std::string p = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  std::error_code ec;
  if (p.empty() || std::filesystem::path(p).is_absolute() || std::filesystem::exists(p, ec)) return p;
  std::string underAssets = AssetDatabase::Main().root() + "/" + p;
  return std::filesystem::exists(underAssets, ec) ? underAssets : p;
}

}  // namespace

// Everything the worker and the main thread share; only through `m`.
struct VideoPlayer::Shared {
  std::mutex m;
  // Signalled in both directions: the worker waits on it for queue space or `quit`,
  // WaitUntilBuffered for a full queue, the end or a failure.
  std::condition_variable cv;
  // Set by the main thread.
  std::string path;
  bool decodeAudio = true;
  bool quit = false;
  bool loop = false;
  int outW = 0, outH = 0;  // 0: the file's own size
  // Set by the worker.
  bool prepared = false;
  bool failed = false;
  bool ended = false;  // no more pictures will come
  std::string error;
  std::string soundError;
  VideoInfo info;
  // Moved in with the first picture and moved out once by Update.
  PcmData audio;
  std::deque<Frame> queue;
  std::vector<std::vector<uint8_t>> pool;  // picture buffers to reuse

  static void Work(std::shared_ptr<Shared> s);
};

// The decoder lives on this thread's stack and decodes without the lock, which is held just to
// read settings and to hand over a picture, so the main thread does not wait out a decode.
void VideoPlayer::Shared::Work(std::shared_ptr<Shared> s) {
  // Below the main thread: woken by it on a busy machine, the worker would otherwise take the
  // main thread's processor for a whole picture's decode, and the frame would be late.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
  VideoDecoder dec;
  std::string err, path;
  bool wantSound;
  {
    std::lock_guard<std::mutex> lk(s->m);
    path = s->path;
    wantSound = s->decodeAudio;
  }
  // Takes the lock itself, so it must be called without it.
  auto fail = [&](const std::string& why) {
    std::lock_guard<std::mutex> lk(s->m);
    s->failed = true;
    s->error = why;
    s->cv.notify_all();
  };
  if (!dec.Open(path, err)) return fail(err);
  PcmData pcm;
  std::string soundError;
  // Broken sound does not fail the file: the samples are dropped and the reason travels on to
  // Update, which logs a warning.
  if (wantSound && dec.info().hasAudio && !dec.DecodeAudio(pcm, soundError)) pcm = {};
  int pass = 0;
  int64_t index = 0;
  bool first = true;
  for (;;) {
    std::vector<uint8_t> buf;
    int w, h;
    bool loop;
    {
      std::unique_lock<std::mutex> lk(s->m);
      // Only this thread adds to the queue, so the space seen here is still there when the picture
      // is pushed after decoding.
      s->cv.wait(lk, [&] { return s->quit || s->queue.size() < static_cast<size_t>(kQueueFrames); });
      if (s->quit) return;
      if (!s->pool.empty()) {
        buf = std::move(s->pool.back());
        s->pool.pop_back();
      }
      w = s->outW > 0 ? s->outW : dec.info().width;
      h = s->outH > 0 ? s->outH : dec.info().height;
      loop = s->loop;
    }
    double t = 0;
    err.clear();
    if (!dec.NextFrame(w, h, buf, t, err)) {
      // An error before the first picture fails the whole file; after that it counts as the end of
      // the pictures.
      if (first) return fail(err.empty() ? "no picture could be decoded" : err);
      // `index` is 0 again after a rewind, so a pass that yields no picture ends the worker
      // instead of rewinding forever.
      if (loop && index > 0 && dec.Rewind(err)) {
        ++pass;
        index = 0;
        continue;
      }
      std::lock_guard<std::mutex> lk(s->m);
      s->ended = true;
      s->cv.notify_all();
      return;
    }
    std::lock_guard<std::mutex> lk(s->m);
    // `quit` may have been set while the picture was being decoded.
    if (s->quit) return;
    s->queue.push_back(Frame{std::move(buf), w, h, t, pass, index++});
    // `prepared` is published under the same lock as the first picture, so whoever sees it also
    // finds the info, the sound and a picture to show.
    if (first) {
      first = false;
      s->info = dec.info();
      s->audio = std::move(pcm);
      s->soundError = soundError;
      s->prepared = true;
    }
    s->cv.notify_all();
  }
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { StopWorker(); }

// The settings are written without the lock because the thread does not exist yet; they must all
// be in place before it starts.
void VideoPlayer::StartWorker() {
  shared_ = std::make_shared<Shared>();
  shared_->path = ResolvePath(url);
  shared_->decodeAudio = !muteAudio;
  shared_->loop = isLooping;
  if (targetTexture && targetTexture->width() > 0 && targetTexture->height() > 0) {
    shared_->outW = targetTexture->width();
    shared_->outH = targetTexture->height();
  }
  preparedUrl_ = url;
  worker_ = std::thread(&Shared::Work, shared_);
}

// Can be called repeatedly or with no worker running. `quit` is set under the lock so that the
// worker cannot miss the wake-up between testing its condition and going to sleep.
void VideoPlayer::StopWorker() {
  if (shared_) {
    {
      std::lock_guard<std::mutex> lk(shared_->m);
      shared_->quit = true;
    }
    shared_->cv.notify_all();
  }
  // At most one picture's decode away: the worker looks at `quit` between pictures.
  if (worker_.joinable()) worker_.join();
  shared_.reset();
  // With no prepared file on record, the next Prepare opens the file again.
  preparedUrl_.clear();
}

void VideoPlayer::Prepare() {
  if (shared_ && preparedUrl_ == url && !failed_) return;
  StopWorker();
  preparedSeen_ = false;
  failed_ = false;
  lastError_.clear();
  info_ = {};
  clip_.reset();
  clock_ = 0;
  loops_ = 0;
  passOffset_ = 0;
  frame_ = -1;
  // This failure is reported at once, inside the call, whereas decoding failures arrive in a later
  // Update.
  if (url.empty()) return Fail("no file given");
  StartWorker();
}

void VideoPlayer::Play() {
  if (paused_) {
    paused_ = false;
    if (AudioSource* a = audioSource.Get()) a->UnPause();
    return;
  }
  if (playing_) return;
  if (preparedSeen_ && loops_ > 0) Stop();  // played to its end: from the start again
  Prepare();
  if (failed_) return;
  if (preparedSeen_) {
    playing_ = true;
    clock_ = 0;
    loops_ = 0;
    StartSound();
  } else {
    // Update starts the clock and the sound once the worker reports the file ready.
    playWhenPrepared_ = true;
  }
}

void VideoPlayer::Pause() {
  if (!playing_ || paused_) return;
  // Update leaves the clock alone while this is set, so no further picture falls due.
  paused_ = true;
  if (AudioSource* a = audioSource.Get()) a->Pause();
}

void VideoPlayer::Stop() {
  // Read before StopWorker, which clears shared_.
  bool wasBusy = shared_ || playing_;
  StopWorker();
  playing_ = paused_ = playWhenPrepared_ = false;
  preparedSeen_ = false;
  clock_ = 0;
  loops_ = 0;
  passOffset_ = 0;
  frame_ = -1;
  if (wasBusy && clip_)
    if (AudioSource* a = audioSource.Get()) a->Stop();
}

double VideoPlayer::time() const {
  double len = info_.length();
  // The clock runs on over all loops: at 25 s into a 10 s file with two loops done, this gives 5.
  return len > 0 ? clock_ - loops_ * len : clock_;
}

Texture* VideoPlayer::texture() const {
  if (frame_ < 0) return nullptr;
  return targetTexture ? targetTexture.get() : ownTexture_.get();
}

int VideoPlayer::bufferedFrames() const {
  if (!shared_) return 0;
  std::lock_guard<std::mutex> lk(shared_->m);
  return static_cast<int>(shared_->queue.size());
}

bool VideoPlayer::WaitUntilBuffered(double timeoutSeconds) const {
  if (!shared_) return true;
  std::unique_lock<std::mutex> lk(shared_->m);
  return shared_->cv.wait_for(lk, std::chrono::duration<double>(timeoutSeconds), [&] {
    return shared_->failed || shared_->ended || shared_->queue.size() >= static_cast<size_t>(kQueueFrames);
  });
}

// The state is reset and the worker joined before the event runs, so a handler may call Prepare or
// Play again.
void VideoPlayer::Fail(const std::string& why) {
  lastError_ = why;
  failed_ = true;
  playing_ = paused_ = playWhenPrepared_ = false;
  Log::Error("VideoPlayer: cannot play \"" + url + "\": " + why);
  StopWorker();  // a later Prepare of the same file tries again
  errorReceived.Invoke();
}

void VideoPlayer::StartSound() {
  if (!clip_ || muteAudio) return;
  AudioSource* a = audioSource.Get();
  if (!a) {
    a = gameObject()->AddComponent<AudioSource>();
    a->playOnAwake = false;
    // Kept for later loops and plays, so a source is added just once while it lives.
    audioSource = a;
  }
  a->clip = clip_;
  a->loop = false;  // the player starts it again at each loop, in step with the pictures
  a->Play();
}

void VideoPlayer::ShowFrame(std::vector<uint8_t>& rgba, int w, int h) {
  Texture* t = targetTexture.get();
  if (!t) {
    if (!ownTexture_) {
      ownTexture_ = std::make_shared<Texture>();
      ownTexture_->repeat = false;
    }
    t = ownTexture_.get();
  }
  // The swap below exchanges whole pixel buffers, so the texture must already have the picture's
  // size.
  if (t->width() != w || t->height() != h) t->Resize(w, h, Color::black());
  std::swap(t->pixels(), rgba);  // the old pixels go back to the worker as a buffer
  t->Apply();
  std::shared_ptr<Texture> shared = targetTexture ? targetTexture : ownTexture_;
  RawImage* ri = targetRawImage.Get();
  // The player's own object is searched only when neither UI target is set.
  if (!ri && !targetImage.Get()) ri = GetComponent<RawImage>();
  if (ri) {
    if (ri->mainTexture() != t) ri->SetTexture(shared);
    if (!ri->enabled()) ri->SetEnabled(true);
  }
  if (Image* im = targetImage.Get()) {
    // A sprite is tied to one texture and rectangle, so it is made anew when either changes and
    // otherwise reused.
    if (!sprite_ || sprite_->texture() != t || sprite_->rect.width != w || sprite_->rect.height != h)
      sprite_ = Sprite::Create(shared, Rect{0, 0, static_cast<float>(w), static_cast<float>(h)});
    if (im->sprite != sprite_) im->SetSprite(sprite_);
    if (!im->enabled()) im->SetEnabled(true);
  }
}

void VideoPlayer::Start() {
  if (playOnAwake && !url.empty()) Play();
}

void VideoPlayer::Update() {
  if (!shared_) return;
  Shared& s = *shared_;
  bool justPrepared = false, ended = false;
  std::string failure, soundError;
  Frame due;
  bool haveDue = false;
  PcmData pcm;
  {
    std::lock_guard<std::mutex> lk(s.m);
    // Refreshed each frame, so switching looping or resizing the target reaches the worker before
    // its next decode.
    s.loop = isLooping;
    if (targetTexture && targetTexture->width() > 0) {
      s.outW = targetTexture->width();
      s.outH = targetTexture->height();
    }
    if (s.failed) {
      failure = s.error;
    } else {
      if (s.prepared && !preparedSeen_) {
        // The clock is not advanced in the frame that first sees the file ready, so playback
        // begins at exactly 0 however long preparation took.
        preparedSeen_ = justPrepared = true;
        info_ = s.info;
        pcm = std::move(s.audio);
        soundError = s.soundError;
        if (playWhenPrepared_) {
          playWhenPrepared_ = false;
          playing_ = true;
          clock_ = 0;
          loops_ = 0;
        }
      } else if (playing_ && !paused_) {
        clock_ += Time::unscaledDeltaTime;
      }
      if (playing_ && !paused_) {
        const double len = info_.length();
        // The latest picture that is due; the ones it overtakes are dropped, not queued up.
        while (!s.queue.empty() && (s.queue.front().pass + passOffset_) * len + s.queue.front().seconds <= clock_ + 1e-9) {
          // An overtaken picture's buffer goes back to the pool. With a 10 s file, a picture at
          // 0.5 s of pass 1 is due when the clock reaches 10.5; the tiny tolerance absorbs
          // rounding.
          if (haveDue) s.pool.push_back(std::move(due.rgba));
          due = std::move(s.queue.front());
          s.queue.pop_front();
          haveDue = true;
        }
        ended = s.ended && s.queue.empty();
      }
    }
  }
  s.cv.notify_all();
  // Must come after the lock is released: Fail joins the worker, which may need the same mutex to
  // finish.
  if (!failure.empty()) return Fail(failure);
  if (justPrepared) {
    if (!soundError.empty()) Log::Warning("VideoPlayer: \"" + url + "\" plays without sound: " + soundError);
    if (!pcm.samples.empty() && pcm.channels > 0 && !muteAudio)
      clip_ = AudioClip::Create(url, std::move(pcm.samples), pcm.channels, pcm.frequency);
    if (playing_) StartSound();
  }
  // Shown outside the lock, so texture work does not hold up the worker.
  if (haveDue) {
    ShowFrame(due.rgba, due.w, due.h);
    frame_ = due.index;
    std::lock_guard<std::mutex> lk(s.m);
    s.pool.push_back(std::move(due.rgba));
  }
  if (justPrepared) prepareCompleted.Invoke();
  // Checked again because a prepareCompleted handler may have stopped or paused the player.
  if (!playing_ || paused_) return;
  const double len = info_.length();
  if (len <= 0 || clock_ < (loops_ + 1) * len - 1e-9) return;
  if (isLooping) {
    ++loops_;
    StartSound();
    if (ended) {  // the worker stopped at the end before looping was asked for: start it again
      StopWorker();
      StartWorker();
      // The new worker counts passes from 0. After one loop of a 10 s file the offset is 1, so its
      // picture at 0.5 s falls due at 10.5 on the running clock. `s` refers to the destroyed state
      // from here on and must not be used.
      passOffset_ = loops_;
    }
    loopPointReached.Invoke();
  } else if (ended) {
    // Without looping, the end needs both the clock past the length and the queue drained. The
    // raised count is how Play recognises a finished file and starts over.
    ++loops_;
    playing_ = false;
    loopPointReached.Invoke();
  }
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() { StopWorker(); }

REGISTER_COMPONENT(VideoPlayer)
    .field("url", &VideoPlayer::url)
    .field("playOnAwake", &VideoPlayer::playOnAwake)
    .field("isLooping", &VideoPlayer::isLooping)
    .field("targetTexture", &VideoPlayer::targetTexture)
    .field("targetRawImage", &VideoPlayer::targetRawImage)
    .field("targetImage", &VideoPlayer::targetImage)
    .field("audioSource", &VideoPlayer::audioSource)
    .field("muteAudio", &VideoPlayer::muteAudio)
    .field("prepareCompleted", &VideoPlayer::prepareCompleted)
    .field("loopPointReached", &VideoPlayer::loopPointReached)
    .field("errorReceived", &VideoPlayer::errorReceived)
    .op("Prepare", &VideoPlayer::Prepare)
    .op("Play", &VideoPlayer::Play)
    .op("Pause", &VideoPlayer::Pause)
    .op("Stop", &VideoPlayer::Stop);

}  // namespace eng
