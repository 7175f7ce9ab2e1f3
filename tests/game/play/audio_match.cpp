// Reading the disk driver's output, the archive's samples and the music, and finding a sound in the output.
#include "tests/game/play/audio_match.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace game_play {
namespace {

// An unreadable file yields an empty vector because the failed stream produces no characters.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes in host byte order. Reading past the end gives 0, so an empty or truncated file
// reads as a count or offset of 0.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0;
  uint32_t v;
  std::memcpy(&v, &bytes[at], 4);
  return v;
}

// Linear interpolation onto kOutputRate. For example, from 22050 the length doubles, and output
// frame 3 sits at 1.5, halfway between in[1] and in[2]. The indices are clamped, so the last
// frames repeat the final sample.
std::vector<float> Resample(const std::vector<float>& in, int rate) {
  if (rate == kOutputRate || in.empty()) return in;
  const size_t count = static_cast<size_t>(static_cast<double>(in.size()) * kOutputRate / rate);
  std::vector<float> out(count);
  for (size_t i = 0; i < count; ++i) {
    const double at = static_cast<double>(i) * rate / kOutputRate;
    const size_t k = static_cast<size_t>(at);
    const double f = at - static_cast<double>(k);
    const float a = in[std::min(k, in.size() - 1)], b = in[std::min(k + 1, in.size() - 1)];
    out[i] = static_cast<float>(a + (b - a) * f);
  }
  return out;
}

// Averages groups of four frames: the search runs at a quarter of the rate.
std::vector<float> Quarter(const std::vector<float>& in, size_t from, size_t to) {
  // Fewer than four frames left before to are dropped, and a from at or past to gives an empty
  // result.
  std::vector<float> out;
  to = std::min(to, in.size());
  for (size_t i = from; i + 4 <= to; i += 4) out.push_back((in[i] + in[i + 1] + in[i + 2] + in[i + 3]) * 0.25f);
  return out;
}

}  // namespace

std::vector<float> ReadDiskAudio(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  // Each frame is 8 bytes holding two float32 values, left and right. A trailing partial frame is
  // dropped.
  std::vector<float> mono(bytes.size() / 8);
  for (size_t i = 0; i < mono.size(); ++i) {
    float lr[2];
    std::memcpy(lr, &bytes[i * 8], 8);
    mono[i] = (lr[0] + lr[1]) * 0.5f;
  }
  return mono;
}

std::vector<float> ArchiveSample(const std::string& dataFolder, const std::string& name) {
  const std::vector<uint8_t> index = ReadBytes(dataFolder + "/hdr");
  const std::vector<uint8_t> data = ReadBytes(dataFolder + "/rus");
  const uint32_t count = Word(index, 0);
  size_t at = 4;
  // Each entry holds a 64-byte zero-padded name, a word n at 64 and n words from 68, the first of
  // which is the sample number. Entries are skipped by 68 + 4n bytes. A sample word beyond the
  // index reads as 0.
  for (uint32_t e = 0; e < count && at + 68 <= index.size(); ++e) {
    const std::string entry(reinterpret_cast<const char*>(&index[at]),
                            strnlen(reinterpret_cast<const char*>(&index[at]), 64));
    const uint32_t n = Word(index, at + 64);
    const uint32_t sample = Word(index, at + 68);
    at += 68 + 4 * static_cast<size_t>(n);
    if (entry != name) continue;
    // The data's offset table starts at byte 4, and sample s spans from word s to word s + 1 of
    // that table.
    const uint32_t start = Word(data, 4 + 4 * static_cast<size_t>(sample));
    const uint32_t end = Word(data, 8 + 4 * static_cast<size_t>(sample));
    // The 12-byte header must fit and end must lie within the data, or the result is empty.
    if (start + 12 > end || end > data.size()) return {};
    // The first header word is the sample rate, and signed 16-bit frames follow the header. An odd
    // trailing byte is dropped.
    const int rate = static_cast<int>(Word(data, start));
    std::vector<float> pcm((end - start - 12) / 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
      int16_t v;
      std::memcpy(&v, &data[start + 12 + 2 * i], 2);
      pcm[i] = static_cast<float>(v) / 32768.0f;
    }
    return Resample(pcm, rate);
  }
  return {};
}

std::vector<float> MusicStart(const std::string& path, double seconds) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return {};
  const vorbis_info* info = ov_info(&file, -1);
  const int channels = info->channels;
  const int rate = static_cast<int>(info->rate);
  std::vector<float> mono;
  // wanted counts frames at the file's own rate. A read that crosses it is kept whole, so the
  // result can run slightly past seconds.
  const size_t wanted = static_cast<size_t>(seconds * rate);
  char buffer[8192];
  int section = 0;
  while (mono.size() < wanted) {
    // ov_read is asked for little-endian, 16-bit, signed samples. A return of 0 (end of file) or
    // below (error) stops the loop.
    const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got <= 0) break;
    const size_t frames = static_cast<size_t>(got) / (2 * channels);
    for (size_t f = 0; f < frames; ++f) {
      float sum = 0.0f;
      for (int c = 0; c < channels; ++c) {
        int16_t v;
        std::memcpy(&v, &buffer[(f * channels + c) * 2], 2);
        sum += static_cast<float>(v) / 32768.0f;
      }
      mono.push_back(sum / static_cast<float>(channels));
    }
  }
  ov_clear(&file);
  return Resample(mono, rate);
}

// Both inputs are averaged down to a quarter rate. length, from and to count full-rate frames.
// Each alignment scores dot / sqrt(patternEnergy x windowEnergy), which is volume-independent.
// Negative correlations never raise best above 0.
double BestMatch(const std::vector<float>& output, const std::vector<float>& sound, size_t length, size_t from,
                 size_t to) {
  const std::vector<float> pattern = Quarter(sound, 0, std::min(length, sound.size()));
  const std::vector<float> signal = Quarter(output, from, to);
  if (pattern.empty() || signal.size() < pattern.size()) return 0.0;
  double patternEnergy = 0.0;
  for (float v : pattern) patternEnergy += static_cast<double>(v) * v;
  if (patternEnergy <= 0.0) return 0.0;
  double best = 0.0;
  double windowEnergy = 0.0;
  for (size_t i = 0; i < pattern.size(); ++i) windowEnergy += static_cast<double>(signal[i]) * signal[i];
  for (size_t start = 0; start + pattern.size() <= signal.size(); ++start) {
    // The window energy slides: the frame leaving is subtracted and the frame entering is added,
    // instead of summing the whole window again.
    if (start > 0) {
      const double out = signal[start - 1], in = signal[start + pattern.size() - 1];
      windowEnergy += in * in - out * out;
    }
    // Near-silent windows are skipped so the division cannot blow up.
    if (windowEnergy <= 1e-9) continue;
    double dot = 0.0;
    for (size_t i = 0; i < pattern.size(); ++i) dot += static_cast<double>(signal[start + i]) * pattern[i];
    best = std::max(best, dot / std::sqrt(patternEnergy * windowEnergy));
  }
  return best;
}

}  // namespace game_play
