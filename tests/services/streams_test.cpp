// Music streams: the WAV header rules, raw PCM, whole-frame reads, and Ogg Vorbis decoding through YFile.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "services/sound/ogg_stream.h"
#include "services/sound/sound_sources.h"
#include "services/sound/sound_streams.h"
#include "tests/services/test_support.h"

namespace {

using services_test::Bytes;
using services_test::ConstantPcm16;
using services_test::MakeWav;
using services_test::ScratchDir;
using services_test::WriteFile;

// Writes v little-endian at b[at] and b[at + 1], low byte first, so Patch16(b, 20, 3) stores 03
// 00; the caller must keep at + 1 inside b.
void Patch16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Writes v as four little-endian bytes from b[at], so Patch32(b, 16, 18) stores 12 00 00 00 over
// the format block size.
void Patch32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A WAV whose format block claims 18 bytes and carries two extra bytes.
Bytes ExtendedFormatWav() {
  // The base file is 2 channels of 16 bits for 10 frames, which gives 40 data bytes after the
  // 44-byte header.
  Bytes wav = MakeWav(2, 16, 22050, ConstantPcm16(2, 10, 1));
  // In MakeWav's layout, bytes 16 to 19 hold the format block size. Inserting two bytes at 36 then
  // pushes the data tag to 38, so the header grows to 46 bytes.
  Patch32(wav, 16, 18);
  wav.insert(wav.begin() + 36, {0, 0});
  return wav;
}

// One header case; channels, bits and rate are only compared when opens is true.
struct WavCase {
  const char* what;
  Bytes file;
  bool opens;
  int channels, bits, rate;
};

TEST(WavStream, AcceptsOnlyTheCanonicalPcmHeaderOfAPlayableFormat) {
  const Bytes good = MakeWav(2, 16, 22050, ConstantPcm16(2, 10, 1));
  // Copies the good file and applies one change, so each refused case differs from a playable file
  // in a single field.
  auto with = [&good](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // Offsets follow MakeWav's header: 0 is the RIFF tag, 8 WAVE, 12 the format tag, 20 the format
  // code, 22 channels, 24 rate, 34 bits and 36 the data tag. The cut at 43 leaves the header one
  // byte short of 44.
  const WavCase cases[] = {
      {"stereo 16-bit", good, true, 2, 16, 22050},
      {"mono 8-bit", MakeWav(1, 8, 22050, Bytes(10, 0x80)), true, 1, 8, 22050},
      {"no data bytes", MakeWav(1, 16, 44100, {}), true, 1, 16, 44100},
      {"not RIFF", with([](Bytes& b) { b[0] = 'X'; }), false, 0, 0, 0},
      {"not WAVE", with([](Bytes& b) { b[8] = 'X'; }), false, 0, 0, 0},
      {"no fmt", with([](Bytes& b) { b[12] = 'X'; }), false, 0, 0, 0},
      {"compressed", with([](Bytes& b) { Patch16(b, 20, 3); }), false, 0, 0, 0},
      {"no data chunk", with([](Bytes& b) { b[36] = 'L'; }), false, 0, 0, 0},
      {"extended format block", ExtendedFormatWav(), false, 0, 0, 0},
      {"cut inside the header", Bytes(good.begin(), good.begin() + 43), false, 0, 0, 0},
      {"empty file", Bytes(), false, 0, 0, 0},
      {"no channels", with([](Bytes& b) { Patch16(b, 22, 0); }), false, 0, 0, 0},
      {"three channels", with([](Bytes& b) { Patch16(b, 22, 3); }), false, 0, 0, 0},
      {"24 bits", with([](Bytes& b) { Patch16(b, 34, 24); }), false, 0, 0, 0},
      {"rate 0", with([](Bytes& b) { Patch32(b, 24, 0); }), false, 0, 0, 0},
      {"rate 2^32-1", with([](Bytes& b) { Patch32(b, 24, 0xFFFFFFFFu); }), false, 0, 0, 0},
  };
  // Relative names such as music.wav land in the scratch folder, which is the working directory
  // here.
  ScratchDir dir;
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The same name is rewritten for each case, and WriteFile truncates, so no bytes of an earlier
    // case remain.
    WriteFile("music.wav", c.file);
    YWavStream stream;
    // Stderr is captured so that every refusal can be checked for a message that names the file.
    testing::internal::CaptureStderr();
    const bool opened = stream.Open("music.wav");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.opens);
    if (!c.opens) {
      EXPECT_NE(message.find("music.wav"), std::string::npos) << message;
      continue;
    }
    int channels = 0, bits = 0, rate = 0;
    stream.GetFormat(&channels, &bits, &rate);
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(bits, c.bits);
    EXPECT_EQ(rate, c.rate);
    // A successful open leaves the file at byte 44, the first data byte.
    EXPECT_EQ(stream.file->Tell(), 44u);
  }
}

TEST(WavStream, AnEmptyDataChunkLoopsOnceAndFillsSilence) {
  ScratchDir dir;
  WriteFile("empty.wav", MakeWav(2, 16, 22050, {}));
  auto* stream = new YWavStream();
  ASSERT_TRUE(stream->Open("empty.wav"));
  uint8_t probe[4];
  // With no data bytes, the first read already returns 0.
  EXPECT_EQ(stream->Read(probe, sizeof probe), 0);
  YStreamSource source(stream, YSoundSource::kLoop, 1);
  Bytes out(64, 0xEE);
  // On an empty looping stream, ReadLooped gives up after one rewind that yields nothing and
  // returns 0. The 0xEE prefill shows that all 64 bytes were written, with 16-bit silence, zero.
  EXPECT_EQ(source.ReadLooped(stream, out.data(), 64), 0);
  EXPECT_EQ(out, Bytes(64, 0));
  // The one rewind put the file back at the first data byte, so the position is again 44.
  EXPECT_EQ(stream->file->Tell(), 44u);
}

TEST(WavStream, BytesAfterTheDataChunkArePlayedAndRewindGoesBackTo44) {
  ScratchDir dir;
  Bytes wav = MakeWav(1, 8, 22050, Bytes(4, 0x90));
  wav.insert(wav.end(), {0xA0, 0xA0});  // a trailing chunk counts as sound
  WriteFile("tail.wav", wav);
  YWavStream stream;
  ASSERT_TRUE(stream.Open("tail.wav"));
  uint8_t out[16] = {};
  // 4 data bytes plus the 2 trailing bytes make 6, so reading does not stop at the size in the
  // data chunk.
  EXPECT_EQ(stream.Read(out, sizeof out), 6);
  EXPECT_EQ(out[5], 0xA0);
  // After the rewind the same 6 bytes come back, so the rewind starts at 44 and not at 0.
  EXPECT_TRUE(stream.Rewind());
  EXPECT_EQ(stream.Read(out, sizeof out), 6);
  // 8-bit silence is the middle value.
  stream.FillSilence(out, 4);
  EXPECT_EQ(out[3], 0x80);
}

TEST(PcmStream, EightBitSilencePastTheEndIsTheMiddleValue) {
  ScratchDir dir;
  // Pairs of bit depth and the silence byte expected for it: 0x80 at 8 bits, 0x00 at 16 bits.
  for (const auto& [bits, silence] : {std::pair{8, 0x80}, std::pair{16, 0x00}}) {
    SCOPED_TRACE(bits);
    // Four bytes make four mono frames at 8 bits and two frames at 16 bits, so both cases end on a
    // whole frame.
    WriteFile("short.pcm", Bytes(4, 0x90));
    // A raw stream has no header, so its format comes only from the constructor.
    auto* stream = new YPcmStream(1, bits, 22050);
    ASSERT_TRUE(stream->Open("short.pcm"));
    YStreamSource source(stream, 0, 1);  // not looping: the end is followed by silence
    Bytes out(16, 0xEE);
    // A source that does not loop returns 0 once the stream ends. The buffer then holds the 4 file
    // bytes followed by 12 bytes of silence.
    EXPECT_EQ(source.ReadLooped(stream, out.data(), 16), 0);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes(4, 0x90));
    EXPECT_EQ(Bytes(out.begin() + 4, out.end()), Bytes(12, static_cast<uint8_t>(silence)));
  }
}

TEST(PcmStream, PlaysAnyBytesInTheGivenFormatInWholeFrames) {
  ScratchDir dir;
  // 10 stereo 16-bit frames and half a frame more.
  Bytes data;
  // The bytes run 1 to 42. A stereo 16-bit frame is 4 bytes, so 40 bytes make 10 frames and 2
  // bytes are left over.
  for (int i = 0; i < 42; ++i) data.push_back(static_cast<uint8_t>(i + 1));
  WriteFile("music.pcm", data);
  auto* stream = new YPcmStream(2, 16, 22050);
  ASSERT_TRUE(stream->Open("music.pcm"));
  int channels = 0, bits = 0, rate = 0;
  stream->GetFormat(&channels, &bits, &rate);
  // Channels and bits are compared in one value: 2 * 10000 + 16 * 100 = 21600.
  EXPECT_EQ(channels * 10000 + bits * 100, 2 * 10000 + 16 * 100);
  EXPECT_EQ(rate, 22050);

  // Looped three times, the partial frame is dropped each time, so every
  // pass starts on a frame.
  YStreamSource source(stream, YSoundSource::kLoop, 1);
  // 120 bytes is exactly three passes of 40 bytes, so bytes 41 and 42 must never appear.
  Bytes out(120);
  // Unlike the runs that end in silence, a looping refill taken wholly from the stream returns
  // nonzero.
  EXPECT_EQ(source.ReadLooped(stream, out.data(), 120), 1);
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < 40; ++i) ASSERT_EQ(out[static_cast<size_t>(pass * 40 + i)], i + 1) << pass;
  EXPECT_TRUE(stream->Rewind());
  // Raw data has no header, so a rewind goes to offset 0 rather than 44.
  EXPECT_EQ(stream->file->Tell(), 0u);

  YPcmStream missing(2, 16, 22050);
  testing::internal::CaptureStderr();
  // Opening a file that does not exist fails and writes a non-empty message to stderr.
  EXPECT_FALSE(missing.Open("missing.pcm"));
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

struct OggCase {
  int channels;
  int rate;
};

TEST(OggStream, DecodesSixteenBitPcmOfTheFirstStreamAndRewinds) {
  ScratchDir dir;
  for (const OggCase& c : {OggCase{1, 11025}, OggCase{2, 44100}}) {
    SCOPED_TRACE(c.rate);
    // The expected byte count is frames * channels * 2: 6000 mono frames give 12000 bytes, and
    // stereo gives 24000.
    const int frames = 6000;
    WriteFile("music.ogg", services_test::MakeOggSine(c.channels, c.rate, frames, 440.0f, 0.5f));
    YOggStream stream;
    ASSERT_TRUE(stream.Open("music.ogg"));
    int channels = 0, bits = 0, rate = 0;
    stream.GetFormat(&channels, &bits, &rate);
    EXPECT_EQ(channels, c.channels);
    // Decoded output is always 16-bit, whatever the source.
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(rate, c.rate);

    Bytes all;
    uint8_t chunk[4096];
    // Reads until Read returns 0 or a negative value; only positive counts are appended.
    for (int r; (r = stream.Read(chunk, sizeof chunk)) > 0;) all.insert(all.end(), chunk, chunk + r);
    EXPECT_EQ(all.size(), static_cast<size_t>(frames * c.channels * 2));
    int16_t peak = 0;
    for (size_t i = 0; i + 1 < all.size(); i += 2)
      peak = std::max<int16_t>(peak, static_cast<int16_t>(all[i] | (all[i + 1] << 8)));
    EXPECT_NEAR(peak, 16384, 2500);

    ASSERT_TRUE(stream.Rewind());
    ASSERT_GT(stream.Read(chunk, 256), 0);
    // After a rewind, the first 256 bytes must match the start of the first full decode.
    EXPECT_EQ(std::memcmp(chunk, all.data(), 256), 0);
  }
}

TEST(OggStream, BrokenFilesAreRefusedWithAMessage) {
  ScratchDir dir;
  const Bytes good = services_test::MakeOggSine(1, 22050, 4000, 300.0f, 0.3f);
  // The cases are an empty file, 100 bytes of one repeated value, the first 30 bytes of a valid
  // file, and a valid file with bytes 28 to 59 changed by XOR.
  const Bytes cases[] = {
      Bytes(),
      Bytes(100, 0x4F),
      Bytes(good.begin(), good.begin() + 30),  // cut inside the first page
      [&good] {
        Bytes b = good;
        for (size_t i = 28; i < 60 && i < b.size(); ++i) b[i] ^= 0x5A;  // a damaged identification header
        return b;
      }(),
  };
  for (const Bytes& file : cases) {
    SCOPED_TRACE(file.size());
    WriteFile("broken.ogg", file);
    YOggStream stream;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(stream.Open("broken.ogg"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("broken.ogg"), std::string::npos);
    // After a failed open the stream stays callable: openFailed is set, Read returns -1 and Rewind
    // returns false.
    EXPECT_TRUE(stream.openFailed);
    uint8_t out[16];
    EXPECT_EQ(stream.Read(out, sizeof out), -1);
    EXPECT_FALSE(stream.Rewind());
  }
}

TEST(OggStream, AFormatTheMixerCannotPlayIsRefused) {
  ScratchDir dir;
  WriteFile("six.ogg", services_test::MakeOggSine(6, 22050, 2000, 300.0f, 0.3f));
  YOggStream stream;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(stream.Open("six.ogg"));
  // The refusal message must give the channel count, here 6.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("6 channels"), std::string::npos);
}

TEST(OggStream, AFileCutShortEndsEarlyWithoutHarm) {
  ScratchDir dir;
  // Five seconds: many pages, so that a cut at the end loses only the last ones.
  const uint32_t frames = 5 * 22050;
  const Bytes good = services_test::MakeOggSine(2, 22050, static_cast<int>(frames), 300.0f, 0.3f);
  // The headers stay whole; the last pages lose their end.
  WriteFile("cut.ogg", Bytes(good.begin(), good.end() - 300));
  YOggStream stream;
  ASSERT_TRUE(stream.Open("cut.ogg"));
  uint8_t chunk[4096];
  size_t total = 0;
  // At most 10000 reads, so the loop ends even if Read never returns 0. Negative returns are
  // skipped, and reading goes on.
  for (int i = 0, r; i < 10000 && (r = stream.Read(chunk, sizeof chunk)) != 0; ++i)
    if (r > 0) total += static_cast<size_t>(r);
  // The total must fall short of 441000 bytes but stay above half of it, 220500 bytes.
  EXPECT_LT(total, frames * 4);
  EXPECT_GT(total, frames * 4 / 2) << "what comes before the cut still plays";
}

// Damage in the middle of the data: that refill ends in silence, and the
// next one plays on from the pages after the damage.
TEST(OggStream, DataBrokenInTheMiddlePlaysSilenceThenGoesOn) {
  ScratchDir dir;
  // Thirty seconds make many pages; 200 bytes in the middle break one.
  const uint32_t frames = 30 * 22050;
  Bytes ogg = services_test::MakeOggSine(2, 22050, static_cast<int>(frames), 300.0f, 0.3f);
  // Overwrites 200 bytes from the middle of the file with 0x55, which damages one page's worth of
  // data.
  for (size_t i = ogg.size() / 2; i < ogg.size() / 2 + 200; ++i) ogg[i] = 0x55;
  WriteFile("broken.ogg", ogg);
  auto* stream = new YOggStream();
  ASSERT_TRUE(stream->Open("broken.ogg"));
  YStreamSource source(stream, YSoundSource::kLoop, 1);  // as the music plays
  const uint32_t refill = 32768;
  int firstSilent = -1, silent = 0, wholeAfterSilence = 0;
  // 100 refills come to 3276800 bytes. That passes the end once, but the damage on the second pass
  // would lie near 2646000 + 1323000 bytes, so it is reached only once.
  for (int i = 0; i < 100; ++i) {
    Bytes out(refill, 0xEE);
    // A nonzero return means the whole refill came from the stream; such refills are counted only
    // after the first silent one.
    if (source.ReadLooped(stream, out.data(), refill)) {
      if (firstSilent >= 0) ++wholeAfterSilence;
      continue;
    }
    ++silent;
    if (firstSilent < 0) {
      firstSilent = i;
      EXPECT_EQ(out[refill - 1], 0) << "the broken refill ends in silence";
      EXPECT_EQ(out[refill - 2], 0);
    }
  }
  ASSERT_GE(firstSilent, 0) << "the damage is noticed";
  // Exactly one refill may come back short; a looping source never returns 0 otherwise.
  EXPECT_EQ(silent, 1) << "one broken refill; a loop never falls silent otherwise";
  // The first silent refill must start past a third of the stream, 882000 bytes. 26 * 32768 =
  // 851968 is too early, so firstSilent must be at least 27.
  EXPECT_GT(static_cast<uint64_t>(firstSilent) * refill, frames * 4u / 3) << "the damage lies in the middle";
  EXPECT_GE(wholeAfterSilence, 20) << "the music goes on after the damage";
}

TEST(OggCallbacks, WorkOnTheYFile) {
  ScratchDir dir;
  WriteFile("data.bin", Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  YFile file;
  // The 8-byte file holds the values 1 to 8.
  ASSERT_TRUE(file.Open("data.bin", 0));
  uint8_t out[8] = {};
  // Size 2 times count 3 is 6, and the callback reports 6 for the bytes read, so out[5] holds the
  // file's sixth byte.
  EXPECT_EQ(OggReadCallback(out, 2, 3, &file), 6u);
  EXPECT_EQ(out[5], 6);
  EXPECT_EQ(OggTellCallback(&file), 6);
  // Whence 2 counts from the end: -2 from the end of 8 bytes gives position 6, which the callback
  // returns.
  EXPECT_EQ(OggSeekCallback(&file, -2, 2), 6);
  // An offset of 2^40 from the start lies past the file and is refused with -1.
  EXPECT_EQ(OggSeekCallback(&file, 1LL << 40, 0), -1);
  EXPECT_EQ(OggCloseCallback(&file), 0);
  // After the close callback, Tell reports 0.
  EXPECT_EQ(OggTellCallback(&file), 0);
  EXPECT_TRUE(file.IsOpen());  // the stream closes it, not the callback
}

}  // namespace
