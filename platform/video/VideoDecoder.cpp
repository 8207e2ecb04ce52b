/*
 * Pulls pictures and sound out of a media file with libav. Open must succeed first: it picks the
 * picture stream, checks its size and rate and sets up the decoder that NextFrame then drains and
 * feeds in turn. Rewind returns to the start by seeking, or by opening the file again. DecodeAudio
 * works on a demuxer and decoder of its own, so it does not move the picture position.
 */
#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/video/AvError.h"

namespace eng {

namespace {

// libav's closing calls take the address of a pointer so they can null it; here that is the
// deleter's own by-value copy.
struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

bool OpenFormat(const std::string& path, FormatPtr& out, std::string& error) {
  AVFormatContext* f = nullptr;
  int rc = avformat_open_input(&f, path.c_str(), nullptr, nullptr);
  if (rc < 0) {
    error = "cannot open the file (" + AvError(rc) + ")";
    return false;
  }
  // From here `out` owns the context, so a failure below still gets it closed. When the open call
  // itself fails, libav has already freed it.
  out.reset(f);
  rc = avformat_find_stream_info(f, nullptr);
  if (rc < 0) {
    error = "cannot read the streams (" + AvError(rc) + ")";
    return false;
  }
  return true;
}

bool OpenCodec(AVFormatContext* f, int stream, CodecPtr& out, std::string& error) {
  const AVCodec* codec = avcodec_find_decoder(f->streams[stream]->codecpar->codec_id);
  if (!codec) {
    error = "no decoder for its " + std::string(avcodec_get_name(f->streams[stream]->codecpar->codec_id));
    return false;
  }
  out.reset(avcodec_alloc_context3(codec));
  if (!out || avcodec_parameters_to_context(out.get(), f->streams[stream]->codecpar) < 0) {
    error = "cannot set up the decoder";
    return false;
  }
  out->thread_count = 1;  // the player's worker is the one extra thread
  int rc = avcodec_open2(out.get(), codec, nullptr);
  if (rc < 0) {
    error = "cannot open the decoder (" + AvError(rc) + ")";
    return false;
  }
  return true;
}

// One sample of any packed or planar format libav decoders give, as a 16-bit value.
int16_t SampleAt(const AVFrame* fr, AVSampleFormat fmt, int ch, int i, int channels) {
  const bool planar = av_sample_fmt_is_planar(fmt);
  // Planar formats keep one plane per channel, packed ones interleave: in stereo, sample 3 of
  // channel 1 is at index 3 * 2 + 1 = 7.
  const int idx = planar ? i : i * channels + ch;
  const uint8_t* base = planar ? fr->extended_data[ch] : fr->extended_data[0];
  double v = 0;
  switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8: v = (reinterpret_cast<const uint8_t*>(base)[idx] - 128) / 128.0; break;
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(base)[idx];
    case AV_SAMPLE_FMT_S32: v = reinterpret_cast<const int32_t*>(base)[idx] / 2147483648.0; break;
    case AV_SAMPLE_FMT_FLT: v = reinterpret_cast<const float*>(base)[idx]; break;
    case AV_SAMPLE_FMT_DBL: v = reinterpret_cast<const double*>(base)[idx]; break;
    default: return 0;
  }
  // Float samples may exceed full scale and would overflow 16 bits without the clamp. An 8-bit 255
  // becomes 127 / 128, then 32511.
  v = std::clamp(v, -1.0, 1.0);
  return static_cast<int16_t>(std::lround(v * 32767));
}

}  // namespace

// Everything tied to one open file; Open replaces it whole. Members are destroyed in reverse
// order, so the codec goes before the format.
struct VideoDecoder::Impl {
  FormatPtr format;
  CodecPtr codec;
  int stream = -1;
  PacketPtr packet{av_packet_alloc()};
  FramePtr frame{av_frame_alloc()};
  SwsContext* sws = nullptr;
  int swsW = 0, swsH = 0, swsSrcW = 0, swsSrcH = 0, swsFmt = -1;
  bool flushing = false;  // the demuxer is done: the decoder gives what it still holds
  bool done = false;
  // Timestamp of the first picture that has one; the times given out count from it.
  int64_t firstPts = AV_NOPTS_VALUE;
  // Pictures delivered since opening or rewinding, used for the time when timestamps do not help.
  int64_t index = 0;
  ~Impl() { sws_freeContext(sws); }
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {}
// Defaulted here because unique_ptr needs the complete Impl to destroy it.
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path, std::string& error) {
  // The level is process-wide, so it also quiets libav's other users.
  av_log_set_level(AV_LOG_FATAL);  // our own error line says what failed
  impl_ = std::make_unique<Impl>();
  info_ = {};
  path_ = path;
  if (!OpenFormat(path, impl_->format, error)) return false;
  AVFormatContext* f = impl_->format.get();
  int s = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (s < 0) {
    error = "no picture stream";
    return false;
  }
  impl_->stream = s;
  AVStream* st = f->streams[s];
  // Checked before the codec is opened, so an oversized picture is refused before any decoder is
  // set up.
  if (st->codecpar->width <= 0 || st->codecpar->height <= 0 || st->codecpar->width > kMaxSide ||
      st->codecpar->height > kMaxSide) {
    error = "picture size " + std::to_string(st->codecpar->width) + "x" + std::to_string(st->codecpar->height) +
            " out of range";
    return false;
  }
  if (!OpenCodec(f, s, impl_->codec, error)) return false;
  info_.width = st->codecpar->width;
  info_.height = st->codecpar->height;
  AVRational rate = av_guess_frame_rate(f, st, nullptr);
  info_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
  // A rate of 0, the fallback above, is refused too: length and fallback times divide by the rate.
  if (!(info_.frameRate > 0 && info_.frameRate <= 1000)) {
    error = "no usable frame rate";
    return false;
  }
  info_.hasAudio = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
  info_.frameCount = st->nb_frames;
  if (info_.frameCount <= 0) {
    // The container keeps no count (Matroska, raw streams): count the picture packets once.
    FormatPtr counter;
    // A second context is read to its end, so the one supplying the pictures stays at the start.
    std::string e;
    if (!OpenFormat(path, counter, e)) {
      error = e;
      return false;
    }
    int64_t n = 0;
    PacketPtr p(av_packet_alloc());
    while (av_read_frame(counter.get(), p.get()) >= 0) {
      if (p->stream_index == s) ++n;
      av_packet_unref(p.get());
    }
    info_.frameCount = n;
  }
  if (info_.frameCount <= 0) {
    error = "no pictures";
    return false;
  }
  return true;
}

bool VideoDecoder::NextFrame(int w, int h, std::vector<uint8_t>& rgba, double& seconds, std::string& error) {
  Impl& m = *impl_;
  if (!m.codec || m.done) return false;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = "output size out of range";
    return false;
  }
  // The decoder is asked before it is fed, because one packet may yield no picture or several.
  // EAGAIN means it wants more input; the loop then sends one packet and asks again.
  for (;;) {
    int rc = avcodec_receive_frame(m.codec.get(), m.frame.get());
    if (rc == 0) break;
    if (rc == AVERROR_EOF) {
      // Stays set, so later calls return at once until Rewind or Open.
      m.done = true;
      return false;
    }
    if (rc != AVERROR(EAGAIN)) {
      error = "cannot decode a picture (" + AvError(rc) + ")";
      m.done = true;
      return false;
    }
    if (m.flushing) {  // EAGAIN after the flush packet: nothing more
      m.done = true;
      return false;
    }
    // Feed the decoder the next packet of the picture stream.
    for (;;) {
      rc = av_read_frame(m.format.get(), m.packet.get());
      if (rc < 0) {
        m.flushing = true;
        // A null packet starts draining: the decoder now hands out the pictures it held back for
        // reordering, then reports AVERROR_EOF.
        avcodec_send_packet(m.codec.get(), nullptr);
        break;
      }
      if (m.packet->stream_index != m.stream) {
        av_packet_unref(m.packet.get());
        continue;
      }
      rc = avcodec_send_packet(m.codec.get(), m.packet.get());
      // The decoder keeps its own reference to the data, so ours is dropped whether or not the
      // packet was accepted.
      av_packet_unref(m.packet.get());
      if (rc < 0 && rc != AVERROR(EAGAIN)) {
        // A damaged packet: skip it, as players do, and keep going.
        continue;
      }
      break;
    }
  }
  AVFrame* fr = m.frame.get();
  if (fr->width <= 0 || fr->height <= 0 || fr->width > kMaxSide || fr->height > kMaxSide) {
    av_frame_unref(fr);
    error = "a picture of a size out of range";
    m.done = true;
    return false;
  }
  // The scaler is kept between calls and rebuilt when the output size, source size or pixel format
  // changes, which can happen in mid-stream.
  if (!m.sws || m.swsW != w || m.swsH != h || m.swsSrcW != fr->width || m.swsSrcH != fr->height ||
      m.swsFmt != fr->format) {
    sws_freeContext(m.sws);
    m.sws = sws_getContext(fr->width, fr->height, static_cast<AVPixelFormat>(fr->format), w, h, AV_PIX_FMT_RGBA,
                           SWS_BILINEAR, nullptr, nullptr, nullptr);
    m.swsW = w, m.swsH = h, m.swsSrcW = fr->width, m.swsSrcH = fr->height, m.swsFmt = fr->format;
    if (!m.sws) {
      av_frame_unref(fr);
      error = "cannot convert its pictures";
      m.done = true;
      return false;
    }
  }
  rgba.resize(static_cast<size_t>(w) * h * 4);
  // Written bottom row first: a negative stride flips the picture into texture order.
  uint8_t* dst[4] = {rgba.data() + static_cast<size_t>(h - 1) * w * 4, nullptr, nullptr, nullptr};
  // For a 4 x 3 picture, writing starts at byte 2 * 4 * 4 = 32 with stride -16, so the rows from
  // the top land at 32, 16 and 0.
  int dstStride[4] = {-w * 4, 0, 0, 0};
  sws_scale(m.sws, fr->data, fr->linesize, 0, fr->height, dst, dstStride);
  int64_t pts = fr->best_effort_timestamp;
  AVRational tb = m.format->streams[m.stream]->time_base;
  // Timestamps count in units of the stream's time base: at 1/90000, a picture 3000 units after
  // the first is at 0.033 seconds.
  if (pts != AV_NOPTS_VALUE && m.firstPts == AV_NOPTS_VALUE) m.firstPts = pts;
  if (pts != AV_NOPTS_VALUE && tb.den > 0)
    seconds = static_cast<double>(pts - m.firstPts) * av_q2d(tb);
  else
    seconds = static_cast<double>(m.index) / info_.frameRate;
  // A timestamp before the first one would give a negative time; the picture's index over the
  // frame rate replaces it.
  if (!(seconds >= 0)) seconds = static_cast<double>(m.index) / info_.frameRate;
  ++m.index;
  av_frame_unref(fr);
  return true;
}

bool VideoDecoder::Rewind(std::string& error) {
  Impl& m = *impl_;
  if (!m.format || !m.codec) return false;
  AVStream* st = m.format->streams[m.stream];
  int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  // The backward flag lands on a key frame at or before the start, where decoding can begin.
  int rc = av_seek_frame(m.format.get(), m.stream, start, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    // Some files cannot seek: open them again.
    int64_t firstPts = m.firstPts;
    // Open replaces impl_ and info_, and `m` dangles after it, so what must survive is copied out
    // first. Restoring firstPts keeps times on the same origin, and restoring info_ keeps what
    // callers have already read.
    std::string path = path_;
    VideoInfo keep = info_;
    if (!Open(path, error)) return false;
    info_ = keep;
    impl_->firstPts = firstPts;
    return true;
  }
  // Drops pictures still held from the old position and ends the drained state, in which the
  // decoder would accept no more packets.
  avcodec_flush_buffers(m.codec.get());
  m.flushing = false;
  m.done = false;
  m.index = 0;
  return true;
}

bool VideoDecoder::DecodeAudio(PcmData& out, std::string& error) {
  out = {};
  FormatPtr f;
  if (!OpenFormat(path_, f, error)) return false;
  int s = av_find_best_stream(f.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (s < 0) return true;
  CodecPtr c;
  if (!OpenCodec(f.get(), s, c, error)) return false;
  // Sound with more than two channels keeps its first two; they are not mixed down.
  const int channels = std::clamp(c->ch_layout.nb_channels, 1, 2);
  if (c->sample_rate <= 0 || c->sample_rate > 384000) {
    error = "sound at an unusable rate";
    return false;
  }
  out.channels = channels;
  // Samples keep the file's own rate; nothing is resampled.
  out.frequency = c->sample_rate;
  const size_t maxSamples = AudioDecoder::kMaxFileBytes / sizeof(int16_t);
  PacketPtr p(av_packet_alloc());
  FramePtr fr(av_frame_alloc());
  auto drain = [&]() {
    while (avcodec_receive_frame(c.get(), fr.get()) == 0) {
      const int have = fr->ch_layout.nb_channels;
      const AVSampleFormat fmt = static_cast<AVSampleFormat>(fr->format);
      // The cap is tested before each group of channels, so a stereo pair is not split. If a frame
      // has fewer channels than the track, its last one is repeated: for a mono frame, channel 1
      // reads min(1, 0) = 0.
      for (int i = 0; i < fr->nb_samples && out.samples.size() < maxSamples; ++i)
        for (int ch = 0; ch < channels; ++ch)
          out.samples.push_back(SampleAt(fr.get(), fmt, std::min(ch, have - 1), i, have));
      av_frame_unref(fr.get());
    }
  };
  while (av_read_frame(f.get(), p.get()) >= 0) {
    // The decoder is emptied after each accepted packet, so it has room for the next; a refused
    // packet is skipped.
    if (p->stream_index == s && avcodec_send_packet(c.get(), p.get()) >= 0) drain();
    av_packet_unref(p.get());
  }
  // Flushes out the samples the decoder still holds, without which the end of the track would be
  // cut off.
  avcodec_send_packet(c.get(), nullptr);
  drain();
  return true;
}

}  // namespace eng
