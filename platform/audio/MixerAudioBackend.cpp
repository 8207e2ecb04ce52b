/*
 * Plays sounds on SDL2_mixer channels and hands out handles that stand for them. Start gets a
 * device-format copy of the clip from a cache, finds a free channel, plays and records a new
 * handle in that channel's slot. The other calls look the handle up and do nothing when it is
 * gone. Slots and mixer channels share their index, so the slot list must keep the size the mixer
 * reports. A sound that ended by the system's clock keeps its slot until the mixer has finished
 * it.
 */
#include "platform/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

// ALSA's own error printer writes eight lines to stderr when there is no sound card; the missing
// device is reported once, by us. SDL loads libasound itself, so the handler is set through the
// same shared library, when there is one.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrors() {
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) return;  // no ALSA: nothing prints
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&QuietAlsa);
  // The library stays loaded: SDL uses it and the handler lives in it.
}

// Rounds to the nearest mixer step after clamping: 0.7 of 128 is 89.6, which becomes 90.
int MixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
  SilenceAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
    error = std::string("no audio subsystem: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) < 0) {
    error = std::string("no audio device: ") + Mix_GetError();
    // Undoes the subsystem start above, since no object exists yet whose destructor would do it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
  // The device may not have the format asked for, so clips are converted to what is reported here.
  // channels_ is the speaker count, not the number of mixing channels.
  Mix_QuerySpec(&b->freq_, &b->format_, &b->channels_);
  b->mix_.resize(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)));
  return b;
}

MixerAudioBackend::~MixerAudioBackend() {
  // Playback must halt first, because channels read directly from the sample bytes the chunks
  // point into.
  Mix_HaltChannel(-1);
  for (auto& [id, c] : chunks_) Mix_FreeChunk(c.chunk);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudioBackend::Chunk* MixerAudioBackend::ChunkFor(const std::shared_ptr<AudioClip>& clip) {
  // The pointer stays valid while the entry exists, as an unordered_map does not move its elements
  // when it grows.
  if (auto it = chunks_.find(clip->id()); it != chunks_.end()) return &it->second;
  // Clips that are gone no longer need their device copy.
  for (auto it = chunks_.begin(); it != chunks_.end();)
    if (it->second.clip.expired()) {
      // Mix_FreeChunk also halts a channel still playing the chunk, so the bytes can go with the
      // entry.
      Mix_FreeChunk(it->second.chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  if (clip->data().empty()) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels()), clip->frequency(),
                        format_, static_cast<Uint8>(channels_), freq_) < 0) {
    Log::Error("Audio: clip " + clip->name + " cannot be converted for the device: " + SDL_GetError());
    return nullptr;
  }
  Chunk c;
  size_t len = clip->data().size() * sizeof(int16_t);
  // Converted in place, so there must be room for the largest stage. One second of 22050 Hz mono
  // is 44100 bytes and grows to about 176400 for 44100 Hz stereo.
  c.bytes.resize(len * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(c.bytes.data(), clip->data().data(), len);
  if (cvt.needed) {
    cvt.buf = c.bytes.data();
    cvt.len = static_cast<int>(len);
    if (SDL_ConvertAudio(&cvt) < 0) {
      Log::Error("Audio: clip " + clip->name + " conversion failed: " + SDL_GetError());
      return nullptr;
    }
    c.bytes.resize(static_cast<size_t>(cvt.len_cvt));
  }
  // The chunk borrows these bytes without copying, so the buffer must have its final size by now.
  c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
  if (!c.chunk) return nullptr;
  c.clip = clip;
  // Moving hands over the vector's storage, so the chunk's pointer stays right; a copy would leave
  // it pointing at freed memory.
  return &(chunks_[clip->id()] = std::move(c));
}

// Frees slots only after Release. A channel that fell silent earlier stays taken, because its
// owner still holds the handle.
void MixerAudioBackend::Reclaim() {
  for (size_t i = 0; i < mix_.size(); ++i)
    if (mix_[i].handle && mix_[i].draining && !Mix_Playing(static_cast<int>(i))) mix_[i] = Channel{};
}

int MixerAudioBackend::FreeChannel() {
  Reclaim();
  for (size_t i = 0; i < mix_.size(); ++i)
    if (!mix_[i].handle) return static_cast<int>(i);
  if (static_cast<int>(mix_.size()) >= kMaxChannels) return -1;
  // Doubling goes 32, 64, 128, 256 and then stops. The old size is the index of the first new
  // slot, and the check after it covers a mixer that did not grow.
  size_t first = mix_.size();
  mix_.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(mix_.size() * 2))));
  return first < mix_.size() ? static_cast<int>(first) : -1;
}

int MixerAudioBackend::ChannelOf(int handle) const {
  // Free slots hold 0, so looking up 0 would otherwise match one of them.
  if (handle <= 0) return -1;
  for (size_t i = 0; i < mix_.size(); ++i)
    if (mix_[i].handle == handle) return static_cast<int>(i);
  return -1;
}

int MixerAudioBackend::Start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) {
  if (!clip) return 0;
  Chunk* c = ChunkFor(clip);
  if (!c) return 0;
  int ch = FreeChannel();
  if (ch < 0) return 0;  // more sounds at once than anyone can hear apart
  // Set before playing, since the channel keeps the volume of its previous sound.
  Mix_Volume(ch, MixVolume(volume));
  if (Mix_PlayChannel(ch, c->chunk, loop ? -1 : 0) < 0) return 0;
  // The slot's own paused flag stays false, so lifting the global pause resumes this sound.
  if (globalPause_) Mix_Pause(ch);
  Channel& m = mix_[static_cast<size_t>(ch)];
  m = Channel{nextHandle_++, false, loop, false};
  if (nextHandle_ <= 0) nextHandle_ = 1;
  return m.handle;
}

void MixerAudioBackend::Stop(int handle) {
  int ch = ChannelOf(handle);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  // Clearing the slot makes the old handle stale, so it cannot touch the next sound on this
  // channel.
  mix_[static_cast<size_t>(ch)] = Channel{};
}

void MixerAudioBackend::Release(int handle) {
  int ch = ChannelOf(handle);
  if (ch < 0) return;
  // A looping channel never ends by itself; a one-time one may still hold a few milliseconds.
  if (mix_[static_cast<size_t>(ch)].looping) {
    Stop(handle);
    return;
  }
  mix_[static_cast<size_t>(ch)].draining = true;
}

void MixerAudioBackend::SetPaused(int handle, bool paused) {
  int ch = ChannelOf(handle);
  if (ch < 0) return;
  // Recorded even under the global pause: a sound unpaused then stays held, and SetGlobalPause
  // resumes it later.
  mix_[static_cast<size_t>(ch)].paused = paused;
  if (paused)
    Mix_Pause(ch);
  else if (!globalPause_)
    Mix_Resume(ch);
}

void MixerAudioBackend::SetVolume(int handle, float volume) {
  int ch = ChannelOf(handle);
  if (ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

void MixerAudioBackend::SetGlobalPause(bool paused) {
  globalPause_ = paused;
  for (size_t i = 0; i < mix_.size(); ++i) {
    if (!mix_[i].handle) continue;
    if (paused)
      Mix_Pause(static_cast<int>(i));
    else if (!mix_[i].paused)
      Mix_Resume(static_cast<int>(i));
  }
}

}  // namespace eng
