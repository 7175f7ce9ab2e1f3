// The generated music through the game's Ogg stream: format, length, level, and a loop whose end runs into its start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "services/sound/ogg_stream.h"
#include "tests/support/data_folder.h"

namespace {

// Reads the stream to its end as 16-bit interleaved samples, in the ring-sized pieces the player asks for.
std::vector<int16_t> ReadToEnd(YOggStream& stream, size_t limitSamples) {
  std::vector<int16_t> pcm;
  std::vector<uint8_t> piece(44100 * 2);  // half of the 1-s stereo ring
  while (pcm.size() < limitSamples) {
    const int got = stream.Read(piece.data(), static_cast<uint32_t>(piece.size()));
    if (got <= 0) {
      EXPECT_EQ(got, 0) << "decoding error " << stream.lastError;
      break;
    }
    const size_t at = pcm.size();
    pcm.resize(at + static_cast<size_t>(got) / 2);
    std::memcpy(&pcm[at], piece.data(), static_cast<size_t>(got) & ~size_t(1));
  }
  return pcm;
}

double Rms(const std::vector<int16_t>& pcm, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += double(pcm[i]) * pcm[i];
  return std::sqrt(sum / double(count));
}

TEST(Music, DecodesThroughTheGamesOggStreamAndLoopsWithoutAClick) {
  const std::string data = test_support::DataFolder();
  if (data.empty()) GTEST_SKIP() << test_support::kNoDataMessage;
  YOggStream stream;
  ASSERT_TRUE(stream.Open((data + "/music.ogg").c_str()));
  int channels = 0, bits = 0, rate = 0;
  stream.GetFormat(&channels, &bits, &rate);
  ASSERT_EQ(channels, 2);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(rate % 2, 0) << "the ring is refilled in halves, which must hold whole frames";

  const std::vector<int16_t> pcm = ReadToEnd(stream, size_t(200) * 44100 * 2);
  ASSERT_EQ(pcm.size() % 2, 0u);
  const double seconds = double(pcm.size()) / 2 / rate;
  EXPECT_GE(seconds, 90.0);
  EXPECT_LE(seconds, 150.0);
  ASSERT_GT(pcm.size(), size_t(4) * 44100);
  int peak = 0;
  for (int16_t v : pcm) peak = std::max(peak, std::abs(int(v)));
  EXPECT_LE(peak, 32768 * 0.75) << "louder than -3 dBFS, with room for the codec";

  // At the end the player seeks back to sample 0: the stream must start over exactly.
  ASSERT_TRUE(stream.Rewind());
  const std::vector<int16_t> again = ReadToEnd(stream, 4096);
  ASSERT_GE(again.size(), 4096u);
  for (size_t i = 0; i < 4096; ++i) ASSERT_EQ(again[i], pcm[i]) << "sample " << i << " after the rewind";

  // Across the seam: the last frame runs into the first with a step no larger than 1 % of full scale, and no
  // larger than the music's own steps near the seam (a click stands out of them).
  const size_t frames = pcm.size() / 2;
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    auto at = [&](size_t frame) { return int(pcm[(frame % frames) * 2 + ch]); };
    const int seam = std::abs(at(0) - at(frames - 1));
    int largestNearby = 0;
    for (size_t f = frames - 2205; f < frames - 1; ++f)
      largestNearby = std::max(largestNearby, std::abs(at(f + 1) - at(f)));
    for (size_t f = 0; f < 2205; ++f) largestNearby = std::max(largestNearby, std::abs(at(f + 1) - at(f)));
    EXPECT_LT(seam, 328);
    EXPECT_LE(seam, largestNearby) << "the seam's step stands out of the music around it";
  }
  // Neither end fades or falls silent: the music plays straight through the loop.
  const double body = Rms(pcm, pcm.size() / 2, 44100 * 2);
  EXPECT_GT(Rms(pcm, 0, 2205 * 2), body * 0.1) << "the start is silent or faded in";
  EXPECT_GT(Rms(pcm, pcm.size() - 2205 * 2, 2205 * 2), body * 0.1) << "the end is silent or faded out";
}

}  // namespace
