// Scratch folders, wave bytes and the dummy-driver device for the sound wrapper's tests.
#include "tests/framework/sound/sound_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/win32/message_box.h"

namespace sound_test {
namespace {

// Writes v little-endian, low byte first, as RIFF sizes require.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

// Builds a PCM format. For example, 2 channels of 16 bits at 22050 Hz give nBlockAlign 4 and
// nAvgBytesPerSec 88200; 24-bit mono gives nBlockAlign 3.
WAVEFORMATEX Format(int channels, int bits, int rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.wBitsPerSample = static_cast<WORD>(bits);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  return f;
}

// Builds a RIFF/WAVE image. The "fmt " chunk is always 16 bytes, so cbSize is never written;
// `extra` is copied raw between "fmt " and "data". An odd data length gets a pad byte, which the
// RIFF size counts and the data size does not.
std::vector<uint8_t> WaveBytes(const WAVEFORMATEX& format, const std::vector<uint8_t>& data,
                               const std::vector<uint8_t>& extra) {
  std::vector<uint8_t> body;
  PutTag(body, "WAVE");
  PutTag(body, "fmt ");
  Put32(body, 16);
  const auto* f = reinterpret_cast<const uint8_t*>(&format);
  body.insert(body.end(), f, f + 16);
  body.insert(body.end(), extra.begin(), extra.end());
  PutTag(body, "data");
  Put32(body, static_cast<uint32_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  if (data.size() & 1) body.push_back(0);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> Pcm16(const std::vector<int>& samples) {
  std::vector<uint8_t> bytes;
  for (int s : samples) {
    // Each sample is cut to 16 bits and stored low byte first; for example, -1000 becomes 0xFC18,
    // stored as 0x18, 0xFC.
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(s));
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  return bytes;
}

std::vector<uint8_t> BufferBytes(IDirectSoundBuffer* buffer, DWORD size) {
  void* p = nullptr;
  DWORD n = 0;
  // Copies as many bytes as Lock reports, which may be fewer than `size`, and unlocks with 0 bytes
  // written.
  EXPECT_EQ(buffer->Lock(0, size, &p, &n, nullptr, nullptr, 0), DS_OK);
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
  buffer->Unlock(p, 0, nullptr, 0);
  return bytes;
}

void SoundTest::SetUp() {
  // The last argument, 0, keeps any SDL_AUDIODRIVER already set in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  scratch_ = std::make_unique<test_support::TempFolder>("korvash-sound");
  // Entering the scratch folder makes the tests' relative file names resolve inside it.
  scratch_->Enter();
  root_ = scratch_->path();
  // Message boxes are recorded in boxes_ instead of being shown, so tests can check that failures
  // were reported.
  platform::SetMessageBoxHook([this](HWND, const char* text, const char*, UINT) { boxes_.push_back(text); });
}

void SoundTest::TearDown() {
  // The hook captures `this`, so it is cleared before the fixture goes away.
  platform::SetMessageBoxHook({});
  scratch_.reset();
}

std::string SoundTest::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(root_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return name;
}

std::vector<uint8_t> SoundTest::ReadFile(const std::string& name) const {
  std::ifstream in(root_ / name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SoundTest::InitializeManager() {
  // The primary format is stereo, 44100 Hz, 16-bit.
  ASSERT_EQ(manager_.Initialize(nullptr, DSSCL_PRIORITY, 2, 44100, 16), S_OK);
  // From here on only Pump advances the buffers.
  platform::audio::PumpForTest(0, nullptr);
}

// Returns `frames` interleaved stereo samples: left at even indices, right at odd ones.
std::vector<float> SoundTest::Pump(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  platform::audio::PumpForTest(frames, out.data());
  return out;
}

}  // namespace sound_test
