// Helpers for the services tests.
#include "tests/services/test_support.h"

#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/dsound/audio_device.h"

namespace services_test {

// Truncates any existing file. A failure to open or write throws runtime_error naming the path.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Writes the characters as they are, with no terminator.
void WriteText(const std::string& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

// An unreadable or missing file gives an empty Bytes rather than an error.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps only the low 16 bits, low byte first, so 0x12345 is stored as 45 23.
void PutU16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Four bytes, low byte first, so 18 is stored as 12 00 00 00.
void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

namespace {

// Copies exactly four characters and no terminator, so tag must have at least four.
void PutTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

// Builds a 44-byte header. The RIFF size is 36 + data size, the length after the first 8 bytes.
// The format block is 16 bytes with code 1, integer PCM.
Bytes MakeWav(int channels, int bits, int rate, const Bytes& data) {
  Bytes out;
  // Bytes per frame: 2 channels at 16 bits give 4, so the byte rate at 22050 Hz is 88200. Mono
  // 8-bit gives 1.
  const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
  PutTag(out, "RIFF");
  PutU32(out, static_cast<uint32_t>(36 + data.size()));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, static_cast<uint32_t>(channels));
  PutU32(out, static_cast<uint32_t>(rate));
  PutU32(out, block * static_cast<uint32_t>(rate));
  PutU16(out, block);
  PutU16(out, static_cast<uint32_t>(bits));
  PutTag(out, "data");
  PutU32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes ConstantPcm16(int channels, int frames, int16_t value) {
  Bytes out;
  for (int i = 0; i < frames * channels; ++i) PutU16(out, static_cast<uint16_t>(value));
  return out;
}

// hdr holds the entry count, then for each entry a 64-byte zero-padded name, its variant count and
// that many consecutive sample numbers starting at firstSample.
void MakeArchive(const std::vector<ArchiveEntryPlan>& entries, const std::vector<ArchiveSamplePlan>& samples,
                 Bytes* hdr, Bytes* rus) {
  hdr->clear();
  PutU32(*hdr, static_cast<uint32_t>(entries.size()));
  for (const ArchiveEntryPlan& e : entries) {
    Bytes name(64, 0);
    std::copy(e.name.begin(), e.name.end(), name.begin());
    hdr->insert(hdr->end(), name.begin(), name.end());
    PutU32(*hdr, static_cast<uint32_t>(e.variantCount));
    for (int32_t k = 0; k < e.variantCount; ++k) PutU32(*hdr, static_cast<uint32_t>(e.firstSample + k));
  }
  rus->clear();
  // rus starts with a zero word before the offset table.
  PutU32(*rus, 0);
  // Offsets of every sample and of the end of the last one.
  uint32_t at = static_cast<uint32_t>(4 + 4 * (samples.size() + 1));
  for (const ArchiveSamplePlan& s : samples) {
    PutU32(*rus, at);
    at += static_cast<uint32_t>(12 + s.data.size());
  }
  // The final offset marks the end of the last sample, so each sample's size is the difference
  // between neighbouring offsets.
  PutU32(*rus, at);
  for (const ArchiveSamplePlan& s : samples) {
    PutU32(*rus, static_cast<uint32_t>(s.rate));
    PutU32(*rus, static_cast<uint32_t>(s.bits));
    PutU32(*rus, 0);
    rus->insert(rus->end(), s.data.begin(), s.data.end());
  }
}

// Encodes at VBR quality 0.4 into one logical stream with serial 1234. It writes the three header
// packets first, then the tone in 1024-frame chunks with the same value on every channel.
// Afterwards it frees the libvorbis and libogg state.
Bytes MakeOggSine(int channels, int rate, int frames, float frequency, float amplitude) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);

  Bytes out;
  ogg_page page;
  auto appendPage = [&out](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  while (ogg_stream_flush(&stream, &page) != 0) appendPage(page);

  const int chunk = 1024;
  for (int done = 0;; done += chunk) {
    // The last chunk may be partial. For 6000 frames, done = 5120 gives n = 880, and done = 6144
    // gives n = -144, which signals the end.
    const int n = std::min(chunk, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, n);
      for (int i = 0; i < n; ++i) {
        // The phase uses the absolute frame done + i, so the sine runs on across chunk boundaries.
        const float v = amplitude * std::sin(2.0f * 3.14159265f * frequency * static_cast<float>(done + i) /
                                             static_cast<float>(rate));
        for (int c = 0; c < channels; ++c) buffer[c][i] = v;
      }
      vorbis_analysis_wrote(&dsp, n);
    } else {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    }
    // Blocks are drained after every write; the final zero-length write releases the last blocks
    // and packets.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) appendPage(page);
      }
    }
    // Ends only after the end-of-stream pass has been drained.
    if (n <= 0) break;
  }
  while (ogg_stream_flush(&stream, &page) != 0) appendPage(page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<float> Pump(int frames) {
  // Two floats per frame, for the stereo frames the pump fills.
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  platform::audio::PumpForTest(frames, out.data());
  return out;
}

// An empty vector gives 0.
float Peak(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float v : samples) peak = std::max(peak, std::fabs(v));
  return peak;
}

}  // namespace services_test

namespace {

// Unit tests need no sound card: SDL's dummy driver unless a test chose another.
const bool kDummyAudio = [] { return setenv("SDL_AUDIODRIVER", "dummy", 0) == 0; }();

}  // namespace
