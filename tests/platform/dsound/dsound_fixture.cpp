// Helpers shared by the DirectSound tests.
#include "tests/platform/dsound/dsound_fixture.h"

#include <cstdlib>
#include <cstring>

namespace dsound_test {

// Each sample is narrowed to signed 16 bits and written low byte first. For example, 16384 becomes
// 0x00, 0x40 and -1 becomes 0xFF, 0xFF.
std::vector<uint8_t> Pcm16(const std::vector<int>& samples) {
  std::vector<uint8_t> bytes;
  for (int s : samples) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(s));
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  return bytes;
}

// Lets tests pass a braced list such as {1, 2, 3, 4}.
std::vector<uint8_t> Pcm16(std::initializer_list<int> samples) { return Pcm16(std::vector<int>(samples)); }

// Builds a self-consistent PCM format. For example, Format(2, 16, 22050) gives a 4-byte block and
// 88200 bytes per second.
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

// The final 0 keeps any driver already set in the environment, so a run can choose another SDL
// driver.
void UseDummyDriverUnlessSet() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

void DirectSoundTest::SetUp() {
  UseDummyDriverUnlessSet();
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
  ASSERT_NE(ds_, nullptr);
  ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  // From here on only Pump advances the buffers.
  platform::audio::PumpForTest(0, nullptr);
}

void DirectSoundTest::TearDown() {
  // Releases every recorded buffer and then the DirectSound object. Only once all are gone should
  // the device be closed.
  for (IDirectSoundBuffer* b : buffers_) b->Release();
  buffers_.clear();
  if (ds_) ds_->Release();
  ds_ = nullptr;
  EXPECT_FALSE(platform::audio::IsDeviceOpenForTest()) << "a buffer was not released";
}

HRESULT DirectSoundTest::TryCreate(const WAVEFORMATEX* format, DWORD bytes, DWORD flags) {
  WAVEFORMATEX copy{};
  // The description points at a local copy, and a null format is passed on as null.
  if (format) copy = *format;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = format ? &copy : nullptr;
  IDirectSoundBuffer* buffer = nullptr;
  const HRESULT hr = ds_->CreateSoundBuffer(&desc, &buffer, nullptr);
  // A buffer returned alongside a failure is still recorded, so TearDown releases it.
  if (buffer) buffers_.push_back(buffer);
  if (FAILED(hr)) {
    EXPECT_EQ(buffer, nullptr);
  }
  return hr;
}

IDirectSoundBuffer* DirectSoundTest::Make(int channels, int bits, int rate, DWORD bytes, DWORD flags) {
  const WAVEFORMATEX f = Format(channels, bits, rate);
  EXPECT_EQ(TryCreate(&f, bytes, flags), DS_OK);
  // Returns the most recently recorded buffer.
  return buffers_.empty() ? nullptr : buffers_.back();
}

IDirectSoundBuffer* DirectSoundTest::MakeWith(int channels, int bits, int rate, const std::vector<uint8_t>& data,
                                              DWORD flags) {
  IDirectSoundBuffer* b = Make(channels, bits, rate, static_cast<DWORD>(data.size()), flags);
  // Fills from byte 0, and the buffer was sized to data, so it holds exactly those bytes.
  if (b) Write(b, 0, data);
  return b;
}

void Write(IDirectSoundBuffer* buffer, DWORD offset, const std::vector<uint8_t>& data) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(buffer->Lock(offset, static_cast<DWORD>(data.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
  // A lock that wraps the ring splits the data: the first n1 bytes go to part 1 and the rest to
  // part 2.
  ASSERT_EQ(n1 + n2, data.size());
  std::memcpy(p1, data.data(), n1);
  if (n2) std::memcpy(p2, data.data() + n1, n2);
  ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
}

DWORD DirectSoundTest::PlayCursor(IDirectSoundBuffer* buffer) {
  DWORD play = 0xDEADBEEF;
  // Passes null for the write cursor, so GetCurrentPosition must accept reading the play cursor
  // alone.
  EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
  return play;
}

DWORD DirectSoundTest::Status(IDirectSoundBuffer* buffer) {
  DWORD status = 0xDEADBEEF;
  EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
  return status;
}

std::vector<float> DirectSoundTest::Pump(int frames) {
  // Two floats per frame hold the interleaved stereo mix. 99.0 marks any float the mixer leaves
  // unwritten, a value no test expects.
  std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
  platform::audio::PumpForTest(frames, out.data());
  return out;
}

}  // namespace dsound_test
