/*
 * Encodes RGBA pictures and mono sound into an MP4 file, with all library state held in one Impl.
 * Open builds the encoders and streams and writes the header, and the write calls refuse to work
 * until that has succeeded. WriteFrame and WriteSound stamp their input with running counters,
 * send it to an encoder and let Drain move finished packets to the file. Finish has to come last:
 * it pushes out what the encoders still hold and writes the trailer.
 */
#include "platform/video/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "platform/video/AvError.h"

namespace eng {

struct VideoWriter::Impl {
  AVFormatContext* oc = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vs = nullptr;
  AVStream* as = nullptr;
  AVFrame* vframe = nullptr;
  AVFrame* aframe = nullptr;
  AVPacket* pkt = nullptr;
  SwsContext* sws = nullptr;
  // Counts pictures, in units of one frame's duration.
  int64_t nextVideoPts = 0;
  // Counts samples, in units of one sample's duration.
  int64_t nextAudioPts = 0;
  std::vector<float> pending;  // sound not yet a whole encoder frame
  bool headerWritten = false;
  bool finished = false;
  Options opt;

  // Also cleans up after an Open that failed halfway, as the free functions accept null pointers.
  // The order matters: the trailer needs the open file, and the file handle hangs on the format
  // context. Without Finish the trailer is still written, but sound left in `pending` is not.
  ~Impl() {
    if (oc && headerWritten && !finished) av_write_trailer(oc);
    if (oc && !(oc->oformat->flags & AVFMT_NOFILE)) avio_closep(&oc->pb);
    avformat_free_context(oc);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_frame_free(&vframe);
    av_frame_free(&aframe);
    av_packet_free(&pkt);
    sws_freeContext(sws);
  }

  // Moves every packet that is ready from encoder to file. EAGAIN means the encoder wants more
  // input and EOF that it has been flushed; both are the normal way out.
  bool Drain(AVCodecContext* c, AVStream* st, std::string& error) {
    for (;;) {
      int rc = avcodec_receive_packet(c, pkt);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        error = "encoding failed (" + AvError(rc) + ")";
        return false;
      }
      // The muxer may choose its own stream time base when the header is written. Picture 3 at
      // 1/30 s per tick becomes tick 1536 in a stream counting 1/15360 s.
      av_packet_rescale_ts(pkt, c->time_base, st->time_base);
      pkt->stream_index = st->index;
      // Takes over the packet's data and leaves `pkt` blank, so one packet serves the whole file.
      rc = av_interleaved_write_frame(oc, pkt);
      if (rc < 0) {
        error = "cannot write (" + AvError(rc) + ")";
        return false;
      }
    }
  }

  // `samples` must hold a full nb_samples values.
  bool EncodeAudioFrame(const float* samples, std::string& error) {
    // The encoder may still hold a reference to the previous contents; this gives the frame a
    // buffer of its own before it is overwritten.
    if (av_frame_make_writable(aframe) < 0) return false;
    std::memcpy(aframe->data[0], samples, sizeof(float) * static_cast<size_t>(aframe->nb_samples));
    aframe->pts = nextAudioPts;
    nextAudioPts += aframe->nb_samples;
    int rc = avcodec_send_frame(audio, aframe);
    if (rc < 0) {
      error = "cannot encode sound (" + AvError(rc) + ")";
      return false;
    }
    return Drain(audio, as, error);
  }
};

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const std::string& path, const Options& options, std::string& error) {
  av_log_set_level(AV_LOG_FATAL);  // the encoders' statistics are noise; failures come back as `error`
  // Replacing an earlier Impl runs its destructor, which closes that file. When Open fails, the
  // new one stays without a header, so later writes report "not open".
  impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  m.opt = options;
  // YUV 4:2:0 stores colour at half size in both directions, hence the even width and height.
  if (options.width <= 0 || options.height <= 0 || options.width % 2 || options.height % 2 || options.frameRate <= 0) {
    error = "width and height must be even and positive, the rate positive";
    return false;
  }
  int rc = avformat_alloc_output_context2(&m.oc, nullptr, "mp4", path.c_str());
  if (rc < 0 || !m.oc) {
    error = "cannot make an MP4 file (" + AvError(rc) + ")";
    return false;
  }
  const AVCodec* vc = nullptr;
  if (!options.codec.empty()) {
    vc = avcodec_find_encoder_by_name(options.codec.c_str());
  } else {
    vc = avcodec_find_encoder_by_name("libx264");
    if (!vc) vc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  }
  if (!vc) {
    error = "no picture encoder " + options.codec;
    return false;
  }
  codecName_ = vc->name;
  m.video = avcodec_alloc_context3(vc);
  m.video->width = options.width;
  m.video->height = options.height;
  m.video->time_base = AVRational{1, options.frameRate};
  m.video->framerate = AVRational{options.frameRate, 1};
  m.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // At least one key frame per second of video.
  m.video->gop_size = options.frameRate;
  // Without B-frames, packets leave the encoder in display order.
  m.video->max_b_frames = 0;
  m.video->thread_count = 1;  // the same bytes on every machine
  // MP4 keeps the codec's setup data in the file header rather than in the stream; the flag only
  // works if set before the encoder is opened.
  if (m.oc->oformat->flags & AVFMT_GLOBALHEADER) m.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* vopts = nullptr;
  if (codecName_ == "libx264") {
    av_dict_set(&vopts, "preset", "veryfast", 0);
    // The default quality of 2 gives a CRF of 18.
    av_dict_set(&vopts, "crf", std::to_string(10 + 4 * options.quality).c_str(), 0);
  } else {
    m.video->flags |= AV_CODEC_FLAG_QSCALE;
    // The encoder expects the quantiser scaled to lambda units, and MPEG-4 quantisers run from 1
    // to 31.
    m.video->global_quality = FF_QP2LAMBDA * std::clamp(options.quality, 1, 31);
  }
  rc = avcodec_open2(m.video, vc, &vopts);
  av_dict_free(&vopts);
  if (rc < 0) {
    error = "cannot open the picture encoder (" + AvError(rc) + ")";
    return false;
  }
  m.vs = avformat_new_stream(m.oc, nullptr);
  // Copied after the encoder is opened, because opening fills in the setup data the header needs.
  avcodec_parameters_from_context(m.vs->codecpar, m.video);
  m.vs->time_base = m.video->time_base;
  m.vs->avg_frame_rate = m.video->framerate;

  if (options.sampleRate > 0) {
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!ac) {
      error = "no AAC encoder";
      return false;
    }
    m.audio = avcodec_alloc_context3(ac);
    m.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m.audio->sample_rate = options.sampleRate;
    av_channel_layout_default(&m.audio->ch_layout, 1);
    m.audio->bit_rate = 64000;
    m.audio->time_base = AVRational{1, options.sampleRate};
    if (m.oc->oformat->flags & AVFMT_GLOBALHEADER) m.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(m.audio, ac, nullptr);
    if (rc < 0) {
      error = "cannot open the sound encoder (" + AvError(rc) + ")";
      return false;
    }
    m.as = avformat_new_stream(m.oc, nullptr);
    avcodec_parameters_from_context(m.as->codecpar, m.audio);
    m.as->time_base = m.audio->time_base;
    m.aframe = av_frame_alloc();
    m.aframe->format = AV_SAMPLE_FMT_FLTP;
    m.aframe->sample_rate = options.sampleRate;
    av_channel_layout_copy(&m.aframe->ch_layout, &m.audio->ch_layout);
    // The encoder's frame size is known only once it is open; 1024 stands in when it reports none.
    m.aframe->nb_samples = m.audio->frame_size > 0 ? m.audio->frame_size : 1024;
    if (av_frame_get_buffer(m.aframe, 0) < 0) {
      error = "out of memory";
      return false;
    }
  }
  m.vframe = av_frame_alloc();
  m.vframe->format = AV_PIX_FMT_YUV420P;
  m.vframe->width = options.width;
  m.vframe->height = options.height;
  m.pkt = av_packet_alloc();
  if (av_frame_get_buffer(m.vframe, 0) < 0) {
    error = "out of memory";
    return false;
  }
  // Source and destination have the same size, so this converts only the pixel format.
  m.sws = sws_getContext(options.width, options.height, AV_PIX_FMT_RGBA, options.width, options.height,
                         AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  rc = avio_open(&m.oc->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) {
    error = "cannot write " + path + " (" + AvError(rc) + ")";
    return false;
  }
  av_dict_set(&m.oc->metadata, "encoder", "vostrel", 0);
  // Keeps library version strings out of the file, which would otherwise differ between builds.
  m.oc->flags |= AVFMT_FLAG_BITEXACT;
  rc = avformat_write_header(m.oc, nullptr);
  if (rc < 0) {
    error = "cannot write the header (" + AvError(rc) + ")";
    return false;
  }
  m.headerWritten = true;
  return true;
}

bool VideoWriter::WriteFrame(const std::vector<uint8_t>& rgba, std::string& error) {
  if (!impl_ || !impl_->headerWritten) {
    error = "not open";
    return false;
  }
  Impl& m = *impl_;
  const int w = m.opt.width, h = m.opt.height;
  if (rgba.size() != static_cast<size_t>(w) * h * 4) {
    error = "picture of the wrong size";
    return false;
  }
  if (av_frame_make_writable(m.vframe) < 0) {
    error = "out of memory";
    return false;
  }
  // Bottom row first in memory: a negative stride reads it top-down.
  const uint8_t* src[4] = {rgba.data() + static_cast<size_t>(h - 1) * w * 4, nullptr, nullptr, nullptr};
  // For a 4x2 picture, reading starts at byte 16 (row 1, the top) and steps back 16 bytes to row
  // 0.
  int srcStride[4] = {-w * 4, 0, 0, 0};
  sws_scale(m.sws, src, srcStride, 0, h, m.vframe->data, m.vframe->linesize);
  m.vframe->pts = m.nextVideoPts++;
  int rc = avcodec_send_frame(m.video, m.vframe);
  if (rc < 0) {
    error = "cannot encode a picture (" + AvError(rc) + ")";
    return false;
  }
  return m.Drain(m.video, m.vs, error);
}

bool VideoWriter::WriteSound(const std::vector<float>& samples, std::string& error) {
  if (!impl_ || !impl_->headerWritten) {
    error = "not open";
    return false;
  }
  Impl& m = *impl_;
  // Sound for a file without a sound track is accepted and dropped.
  if (!m.audio) return true;
  m.pending.insert(m.pending.end(), samples.begin(), samples.end());
  const size_t n = static_cast<size_t>(m.aframe->nb_samples);
  size_t at = 0;
  // Only whole encoder frames are sent. With frames of 1024 and 2500 samples pending, two go out
  // and 452 wait for the next call or Finish.
  for (; m.pending.size() - at >= n; at += n)
    if (!m.EncodeAudioFrame(m.pending.data() + at, error)) return false;
  m.pending.erase(m.pending.begin(), m.pending.begin() + static_cast<long>(at));
  return true;
}

bool VideoWriter::Finish(std::string& error) {
  if (!impl_ || !impl_->headerWritten) {
    error = "not open";
    return false;
  }
  Impl& m = *impl_;
  if (m.audio) {
    if (!m.pending.empty()) {
      // Fills the last partial frame with silence: 452 samples left over become 1024.
      m.pending.resize(static_cast<size_t>(m.aframe->nb_samples), 0.f);
      if (!m.EncodeAudioFrame(m.pending.data(), error)) return false;
      m.pending.clear();
    }
    // A null frame tells the encoder that no more input follows, so Drain then runs until EOF.
    avcodec_send_frame(m.audio, nullptr);
    if (!m.Drain(m.audio, m.as, error)) return false;
  }
  avcodec_send_frame(m.video, nullptr);
  if (!m.Drain(m.video, m.vs, error)) return false;
  int rc = av_write_trailer(m.oc);
  // Set even if the trailer failed, so the destructor does not write a second one.
  m.finished = true;
  if (rc < 0) {
    error = "cannot finish the file (" + AvError(rc) + ")";
    return false;
  }
  return true;
}

}  // namespace eng
