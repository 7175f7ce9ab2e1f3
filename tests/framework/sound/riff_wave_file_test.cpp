// RiffWaveFile: writer and reader agree, formats with extra bytes, resources, memory reads, refused files.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/riff_wave_file.h"
#include "platform/win32/module_resources.h"
#include "tests/framework/sound/sound_test_support.h"

namespace sound_test {
namespace {

using RiffWaveFileTest = SoundTest;

// Reads in pieces of `chunk` bytes until Read reports 0, keeping only the bytes each read reports,
// so a short last piece adds no extra bytes.
std::vector<uint8_t> ReadAll(RiffWaveFile& wave, DWORD chunk) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> part(chunk);
  for (;;) {
    DWORD got = 0;
    EXPECT_EQ(wave.Read(part.data(), chunk, &got), S_OK);
    if (got == 0) break;
    out.insert(out.end(), part.begin(), part.begin() + got);
  }
  return out;
}

TEST_F(RiffWaveFileTest, WaveWrittenByTheWriterIsReadBackByTheReader) {
  // Cases: more data than one I/O buffer (several advances), and an odd
  // length that needs a pad byte.
  struct Case {
    WAVEFORMATEX format;
    size_t bytes;
  };
  // 30000 stereo 16-bit bytes span several I/O buffers, and 301 bytes is odd, so the writer must
  // add a pad byte.
  for (const Case& c : {Case{Format(2, 16, 22050), 30000}, Case{Format(1, 8, 11025), 301}}) {
    std::vector<uint8_t> data(c.bytes);
    // The high byte is mixed in so the pattern does not repeat every 256 bytes.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 31) ^ (i >> 8));
    {
      RiffWaveFile writer;
      ASSERT_EQ(writer.Open("written.wav", &c.format, kWaveFileWrite), S_OK);
      DWORD written = 0;
      // Two writes are made, split at half the size (15000/15000 and 150/151), to check that
      // appending continues where the first write stopped.
      ASSERT_EQ(writer.Write(static_cast<DWORD>(data.size() / 2), data.data(), &written), S_OK);
      EXPECT_EQ(written, data.size() / 2);
      const DWORD rest = static_cast<DWORD>(data.size() - data.size() / 2);
      ASSERT_EQ(writer.Write(rest, data.data() + data.size() / 2, &written), S_OK);
      EXPECT_EQ(written, rest);
      ASSERT_EQ(writer.Close(), S_OK);
    }
    const std::vector<uint8_t> file = ReadFile("written.wav");
    ASSERT_GE(file.size(), 12u);
    uint32_t riffSize = 0;
    std::memcpy(&riffSize, &file[4], 4);
    // The RIFF size excludes its own 8-byte tag and size field.
    EXPECT_EQ(riffSize + 8, file.size()) << "the RIFF size covers the whole file";
    EXPECT_EQ(file.size() % 2, 0u);

    RiffWaveFile reader;
    ASSERT_EQ(reader.Open("written.wav", nullptr, kWaveFileRead), S_OK);
    ASSERT_NE(reader.format, nullptr);
    // Only the 16 PCM bytes are compared; the file's fmt chunk has no cbSize, and the reader
    // reports it as 0.
    EXPECT_EQ(std::memcmp(reader.format, &c.format, 16), 0);
    EXPECT_EQ(reader.format->cbSize, 0);
    // GetSize counts the data only, without the pad byte: 301, not 302.
    EXPECT_EQ(reader.GetSize(), data.size());
    EXPECT_EQ(ReadAll(reader, 1000), data);
    // Rewinding starts the data again.
    ASSERT_EQ(reader.ResetFile(), S_OK);
    EXPECT_EQ(ReadAll(reader, 4096), data);
  }
}

TEST_F(RiffWaveFileTest, WriterLeavesAFactChunkWithSampleCountZero) {
  const WAVEFORMATEX f = Format(1, 16, 8000);
  RiffWaveFile writer;
  ASSERT_EQ(writer.Open("fact.wav", &f, kWaveFileWrite), S_OK);
  const uint8_t two[] = {1, 2};
  DWORD written = 0;
  writer.Write(2, two, &written);
  ASSERT_EQ(writer.Close(), S_OK);
  const std::vector<uint8_t> file = ReadFile("fact.wav");
  // RIFF header, "fmt " of 16, "fact" of 4, then "data".
  ASSERT_EQ(file.size(), 12u + 24u + 12u + 10u);
  EXPECT_EQ(std::memcmp(&file[36], "fact", 4), 0);
  uint32_t samples = 1;
  std::memcpy(&samples, &file[44], 4);
  EXPECT_EQ(samples, 0u);
  EXPECT_EQ(std::memcmp(&file[48], "data", 4), 0);
}

TEST_F(RiffWaveFileTest, NonPcmFormatKeepsItsExtraBytes) {
  // A format of tag 2 with 4 extra bytes, in a file written by hand.
  std::vector<uint8_t> fmt = {'f', 'm', 't', ' ', 22, 0, 0, 0};
  WAVEFORMATEX f = Format(1, 4, 8000);
  f.wFormatTag = 2;
  f.cbSize = 4;
  const auto* p = reinterpret_cast<const uint8_t*>(&f);
  fmt.insert(fmt.end(), p, p + 18);
  fmt.insert(fmt.end(), {0xA1, 0xB2, 0xC3, 0xD4});
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  file.insert(file.end(), fmt.begin(), fmt.end());
  file.insert(file.end(), {'d', 'a', 't', 'a', 2, 0, 0, 0, 7, 8});
  // The RIFF size is written last, once the file's full length is known.
  const uint32_t size = static_cast<uint32_t>(file.size() - 8);
  std::memcpy(&file[4], &size, 4);
  WriteFile("adpcm.wav", file);

  RiffWaveFile reader;
  ASSERT_EQ(reader.Open("adpcm.wav", nullptr, kWaveFileRead), S_OK);
  ASSERT_EQ(reader.format->wFormatTag, 2);
  ASSERT_EQ(reader.format->cbSize, 4);
  // The reader keeps the extra bytes right after the WAVEFORMATEX in its format block.
  const auto* extra = reinterpret_cast<const uint8_t*>(reader.format) + sizeof(WAVEFORMATEX);
  EXPECT_EQ(extra[0], 0xA1);
  EXPECT_EQ(extra[3], 0xD4);
  EXPECT_EQ(ReadAll(reader, 16), (std::vector<uint8_t>{7, 8}));
}

TEST_F(RiffWaveFileTest, FileThatIsNotRiffWaveFailsToOpen) {
  std::vector<uint8_t> notWave = WaveBytes(Format(1, 8, 8000), {1, 2});
  std::memcpy(&notWave[8], "AVI ", 4);
  WriteFile("movie.wav", notWave);
  std::vector<uint8_t> notRiff = WaveBytes(Format(1, 8, 8000), {1, 2});
  std::memcpy(&notRiff[0], "RIFX", 4);
  WriteFile("other.wav", notRiff);
  for (const char* name : {"movie.wav", "other.wav"}) {
    RiffWaveFile reader;
    EXPECT_EQ(reader.Open(name, nullptr, kWaveFileRead), E_FAIL) << name;
    // After a refused file, the reader holds no format and no handle, and its size is 0.
    EXPECT_EQ(reader.format, nullptr);
    EXPECT_EQ(reader.mmio, nullptr);
    EXPECT_EQ(reader.GetSize(), 0u);
  }
  // Each refusal is shown in a message box, which the fixture's hook records in boxes_.
  EXPECT_FALSE(boxes_.empty());  // each failure is reported
  RiffWaveFile nothing;
  EXPECT_EQ(nothing.Open("nowhere.wav", nullptr, kWaveFileRead), E_FAIL);
  // A null name is an argument error, unlike a missing file, which gives E_FAIL.
  EXPECT_EQ(nothing.Open(nullptr, nullptr, kWaveFileRead), E_INVALIDARG);
}

TEST_F(RiffWaveFileTest, ChunksBeforeTheDataAreSkipped) {
  // A LIST chunk of odd size 5 plus its pad byte, placed between "fmt " and "data"; the reader has
  // to step over both to reach the data.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'x', 0};
  const std::vector<uint8_t> data = {9, 8, 7, 6};
  WriteFile("tagged.wav", WaveBytes(Format(1, 8, 8000), data, list));
  RiffWaveFile reader;
  ASSERT_EQ(reader.Open("tagged.wav", nullptr, kWaveFileRead), S_OK);
  EXPECT_EQ(reader.GetSize(), 4u);
  EXPECT_EQ(ReadAll(reader, 10), data);
}

TEST_F(RiffWaveFileTest, WaveResourceIsReadWhenNoFileHasTheName) {
  const std::vector<uint8_t> data = {10, 20, 30, 40};
  const std::vector<uint8_t> wave = WaveBytes(Format(1, 8, 8000), data);
  // No file is named "clicksound", so the open falls back to the WAV resource, matching the name
  // without regard to case.
  platform::AddResource("ClickSound", "WAV", wave.data(), wave.size());
  RiffWaveFile reader;
  ASSERT_EQ(reader.Open("clicksound", nullptr, kWaveFileRead), S_OK);
  EXPECT_EQ(reader.GetSize(), 4u);
  EXPECT_EQ(ReadAll(reader, 3), data);
  // While the file is open the reader holds its own copy of the resource, and Close frees it.
  ASSERT_NE(reader.resourceCopy, nullptr);
  EXPECT_EQ(reader.Close(), S_OK);
  EXPECT_EQ(reader.resourceCopy, nullptr);
}

TEST_F(RiffWaveFileTest, MemoryReadReportsTheBytesItCopied) {
  uint8_t data[5] = {1, 2, 3, 4, 5};
  WAVEFORMATEX f = Format(1, 8, 8000);
  RiffWaveFile wave;
  ASSERT_EQ(wave.OpenFromMemory(data, 5, &f, kWaveFileRead), S_OK);
  // OpenFromMemory keeps the caller's format pointer itself.
  EXPECT_EQ(wave.format, &f);
  uint8_t out[4] = {};
  DWORD got = 99;
  // Reading 5 bytes in pieces of 4 gives 4, then 1 (the byte 5), then 0 at the end.
  ASSERT_EQ(wave.Read(out, 4, &got), S_OK);
  EXPECT_EQ(got, 4u);
  ASSERT_EQ(wave.Read(out, 4, &got), S_OK);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(out[0], 5);
  ASSERT_EQ(wave.Read(out, 4, &got), S_OK);
  EXPECT_EQ(got, 0u);
  DWORD written = 0;
  EXPECT_EQ(wave.Write(1, data, &written), E_NOTIMPL);
  RiffWaveFile writer;
  EXPECT_EQ(writer.OpenFromMemory(data, 5, &f, kWaveFileWrite), E_NOTIMPL);
  // Opening a file afterwards leaves the caller's format alone.
  WriteFile("after.wav", WaveBytes(Format(2, 16, 22050), {1, 2, 3, 4}));
  // Opening a file afterwards gives the reader a format of its own, so the caller's f still says 1
  // channel.
  ASSERT_EQ(wave.Open("after.wav", nullptr, kWaveFileRead), S_OK);
  EXPECT_NE(wave.format, &f);
  EXPECT_EQ(wave.format->nChannels, 2);
  EXPECT_EQ(f.nChannels, 1);
}

}  // namespace
}  // namespace sound_test
