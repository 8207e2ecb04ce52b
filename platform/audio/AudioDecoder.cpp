/*
 * Turns the bytes of a sound file into interleaved 16-bit samples in the machine's byte order.
 * DecodeFile reads the file and takes its extension, Decode checks the size and picks the format,
 * and one of two local decoders fills the output. Channel count and rate are kept as in the file,
 * since fitting a device is left to the player. A failure returns false with a message, and the
 * output must then be ignored because it may be partly filled.
 */
#include "platform/audio/AudioDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/storage/AtomicFile.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>
#pragma GCC diagnostic pop

namespace eng {
namespace {

constexpr int kMaxChannels = 8;
// An hour of sound at 48 kHz stereo: decoded data past that is a broken or hostile header.
constexpr size_t kMaxSamples = size_t{48000} * 2 * 3600;

bool DecodeWav(const std::vector<uint8_t>& bytes, PcmData& out, std::string& error) {
  // SDL reads straight from this memory without copying it, so the bytes must outlive the load
  // below.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // The 1 makes SDL close the reader on success and on failure alike, so no path here closes it.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
    error = std::string("not a readable WAV file: ") + SDL_GetError();
    return false;
  }
  bool ok = false;
  if (spec.channels < 1 || spec.channels > kMaxChannels || spec.freq <= 0) {
    error = "unsupported WAV layout (" + std::to_string(spec.channels) + " channels, " +
            std::to_string(spec.freq) + " Hz)";
  } else {
    SDL_AudioCVT cvt;
    // Only the sample format changes; channels and rate are the same on both sides.
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels,
                          spec.freq) < 0) {
      error = std::string("WAV sample format cannot be converted: ") + SDL_GetError();
    } else {
      // SDL converts in place and may need more room than the input takes, so the buffer is sized
      // by len_mult. For example, 1000 bytes of 8-bit sound end up as 2000 bytes of 16-bit sound.
      std::vector<uint8_t> work(static_cast<size_t>(len) * std::max(1, cvt.len_mult));
      std::memcpy(work.data(), buf, len);
      cvt.buf = work.data();
      cvt.len = static_cast<int>(len);
      if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = std::string("WAV conversion failed: ") + SDL_GetError();
      } else {
        // len_cvt is set only by a conversion; without one the input length is already the output
        // length.
        size_t outBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : len;
        out.channels = spec.channels;
        out.frequency = spec.freq;
        // Rounds down to whole frames: 1003 bytes of stereo are 501 samples, so 250 frames and 500
        // samples are kept.
        size_t frames = outBytes / sizeof(int16_t) / static_cast<size_t>(spec.channels);
        out.samples.resize(frames * static_cast<size_t>(spec.channels));
        std::memcpy(out.samples.data(), work.data(), out.samples.size() * sizeof(int16_t));
        ok = true;
      }
    }
  }
  // Reached by every path after a successful load, so the buffer SDL allocated is released on
  // errors too.
  SDL_FreeWAV(buf);
  return ok;
}

bool DecodeOgg(const std::vector<uint8_t>& bytes, PcmData& out, std::string& error) {
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, nullptr);
  if (!v) {
    error = "not a readable Ogg Vorbis file (error " + std::to_string(err) + ")";
    return false;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels < 1 || info.channels > kMaxChannels || info.sample_rate == 0) {
    stb_vorbis_close(v);
    error = "unsupported Ogg Vorbis layout";
    return false;
  }
  out.channels = info.channels;
  out.frequency = static_cast<int>(info.sample_rate);
  out.samples.clear();
  // Decode in blocks rather than trusting the stream's stated length.
  std::vector<short> block(4096 * static_cast<size_t>(info.channels));
  while (true) {
    // The size passed is the total count of shorts, but the answer is in frames per channel, hence
    // the multiplication when appending. Zero marks the end of the stream.
    int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, block.data(),
                                                          static_cast<int>(block.size()));
    if (frames <= 0) break;
    out.samples.insert(out.samples.end(), block.begin(), block.begin() + frames * info.channels);
    // Checked after each block, so memory can pass the limit by one block at most.
    if (out.samples.size() > kMaxSamples) {
      stb_vorbis_close(v);
      error = "Ogg Vorbis stream is longer than an hour";
      return false;
    }
  }
  stb_vorbis_close(v);
  return true;
}

}  // namespace

bool AudioDecoder::Decode(const std::vector<uint8_t>& bytes, const std::string& extIn, PcmData& out,
                          std::string& error) {
  std::string ext = extIn;
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // This limit also keeps the size within an int, which the casts in both decoders depend on.
  if (bytes.size() > kMaxFileBytes) {
    error = "sound file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  if (bytes.empty()) {
    error = "sound file is empty";
    return false;
  }
  out = PcmData{};
  if (ext == "wav") return DecodeWav(bytes, out, error);
  if (ext == "ogg") return DecodeOgg(bytes, out, error);
  error = "unsupported sound format \"" + ext + "\"";
  return false;
}

bool AudioDecoder::DecodeFile(const std::string& path, PcmData& out, std::string& error) {
  auto bytes = AtomicFile::ReadBytes(path, kMaxFileBytes);
  if (!bytes) {
    error = bytes.error();
    return false;
  }
  // The text after the last dot decides the format: "step.left.OGG" gives "OGG", which Decode
  // lowers to "ogg".
  size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  return Decode(*bytes, ext, out, error);
}

}  // namespace eng
