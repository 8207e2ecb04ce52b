// Decoding sound files and finding the game's sounds through the asset database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/data/AssetDatabase.h"
#include "platform/storage/AtomicFile.h"

namespace {

using namespace eng;

// Not from __FILE__: a compiler cache may turn it into a path relative to the build folder.
std::string HereData(const std::string& file) {
  return std::string(VOSTREL_TESTS) + "/platform/audio/data/" + file;
}

// The sounds gen_sounds writes; game scene data names them.
struct GameSound {
  // Both the key for the lookup and the stem of the expected path: "coin" has to come from
  // audio/coin.wav.
  const char* name;
  float seconds;
};

TEST(AudioClipTest, EveryGeneratedSoundLoadsByNameAsMono22kHz) {
  AssetDatabase db(VOSTREL_ASSETS);
  const GameSound sounds[] = {{"btn_click", 0.06f},      {"trash_thud", 0.35f},    {"garbage_whoosh", 0.55f},
                              {"task_complete", 0.9f},   {"level_complete", 2.2f}, {"bg_music", 20.0f},
                              {"paint_roller", 1.2f},    {"water_spray", 1.5f},    {"tile_place", 0.25f},
                              {"coin", 0.45f}};
  for (const GameSound& s : sounds) {
    std::string err;
    // The bare name is enough for the lookup, without folder or extension. The path check below
    // then shows which file was picked.
    auto* clip = db.Load<AudioClip>(s.name, &err);
    ASSERT_NE(clip, nullptr) << s.name << ": " << err;
    EXPECT_EQ(clip->name, s.name);
    EXPECT_EQ(clip->path, std::string("audio/") + s.name + ".wav");
    EXPECT_EQ(clip->channels(), 1) << s.name;
    EXPECT_EQ(clip->frequency(), 22050) << s.name;
    // The tolerance of 0.01 s is about 220 samples at 22050 Hz.
    EXPECT_NEAR(clip->length(), s.seconds, 0.01) << s.name;
    int peak = 0;
    // Widened to int before abs, since -32768 has no positive counterpart in 16 bits. It counts as
    // 32768 here and fails the upper limit below, just as 32767 does.
    for (int16_t v : clip->data()) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 3000) << s.name << " is (nearly) silent";
    EXPECT_LT(peak, 32767) << s.name << " clips";
  }
}

TEST(AudioClipTest, OggVorbisDecodes) {
  std::string err;
  // Loaded straight from a path, without the asset database; the clip's name is then the file name
  // without folder and extension.
  auto clip = AudioClip::LoadFile(HereData("tone.ogg"), err);
  ASSERT_NE(clip, nullptr) << err;
  EXPECT_EQ(clip->name, "tone");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  // Length is counted per channel. Taking the interleaved samples of both channels as one row
  // would give about 0.5 s.
  EXPECT_NEAR(clip->length(), 0.25, 0.01);
}

TEST(AudioClipTest, DamagedFilesAreErrorsNotCrashes) {
  auto ogg = AtomicFile::ReadBytes(HereData("tone.ogg"));
  ASSERT_TRUE(ogg);
  // Needs a test file of at least 60 bytes, as the end iterator is not checked against the size.
  std::vector<uint8_t> truncatedOgg(ogg->begin(), ogg->begin() + 60);
  std::string riffOnly = "RIFF\x24\x00\x00\x00WAVEfmt ";
  std::vector<uint8_t> badHeader(riffOnly.begin(), riffOnly.end());
  // A header that claims 200 channels.
  std::vector<uint8_t> wildChannels = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                       16,  0,   0,   0,   1,  0, 200, 0, 0x22, 0x56, 0, 0, 0x44, 0xac, 0, 0,
                                       2,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
  // `ext` goes to the decoder along with the bytes, so a case can pair content with the wrong
  // format, as "wav bytes as ogg" does.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* ext;
  } cases[] = {
      {"empty", {}, "wav"},
      {"text as wav", {'h', 'e', 'l', 'l', 'o'}, "wav"},
      {"cut wav header", badHeader, "wav"},
      {"200 channels", wildChannels, "wav"},
      {"cut ogg", truncatedOgg, "ogg"},
      {"wav bytes as ogg", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "ogg"},
      {"unknown extension", {1, 2, 3}, "mp3"},
  };
  // `pcm` and `err` are new for each case: a message left by an earlier failure can't satisfy the
  // check that this one explains itself.
  for (const Case& c : cases) {
    PcmData pcm;
    std::string err;
    EXPECT_FALSE(AudioDecoder::Decode(c.bytes, c.ext, pcm, err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
  }
}

TEST(AudioClipTest, MadeClipsReportTheirLayout) {
  // 44101 values in two channels make 22050 whole frames with one value left over. samples()
  // counts frames, so the length is 22050 / 44100 = 0.5 s.
  auto c = AudioClip::Create("stereo", std::vector<int16_t>(44100 + 1), 2, 44100);
  EXPECT_EQ(c->samples(), 22050) << "a dangling half frame is dropped";
  EXPECT_NEAR(c->length(), 0.5, 1e-6);
  // Two clips made separately get different ids.
  EXPECT_NE(c->id(), AudioClip::Silence("s", 1)->id());
}

}  // namespace
