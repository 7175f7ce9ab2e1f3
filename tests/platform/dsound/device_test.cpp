// Buffer creation checks, the primary buffer, reference counts with the device's lifetime, and real SDL drivers.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/platform/dsound/dsound_fixture.h"

namespace dsound_test {
namespace {

using platform::audio::IsDeviceOpenForTest;

// Buffers made here are recorded in buffers_, so the fixture's TearDown releases them and then
// checks that the device closed.
class Creation : public DirectSoundTest {
 protected:
  // The primary buffer, released by TearDown.
  IDirectSoundBuffer* MakePrimary() {
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    // The primary is described by its flag alone, with no size and no format.
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    if (primary) buffers_.push_back(primary);
    return primary;
  }
};

// Each case sits at or just past a limit. Accepted values are 1 or 2 channels, 8 or 16 bits, rates
// 100 to 100000 inclusive, PCM only, and sizes from 4 bytes up to DSBSIZE_MAX.
TEST_F(Creation, RefusesFormatsAndSizesTheMixerDoesNotTake) {
  struct Case {
    const char* name;
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT expected;
  };
  WAVEFORMATEX adpcm = Format(1, 16, 22050);
  adpcm.wFormatTag = 2;
  const Case cases[] = {
      {"three channels", Format(3, 16, 22050), 4096, DSERR_BADFORMAT},
      {"24 bits", Format(2, 24, 22050), 4096, DSERR_BADFORMAT},
      {"rate 99", Format(1, 16, 99), 4096, DSERR_BADFORMAT},
      {"rate 100001", Format(1, 16, 100001), 4096, DSERR_BADFORMAT},
      {"not PCM", adpcm, 4096, DSERR_BADFORMAT},
      {"empty", Format(1, 8, 22050), 0, DSERR_BADFORMAT},
      {"below the minimum size", Format(1, 8, 22050), 3, DSERR_BADFORMAT},
      {"above the maximum size", Format(1, 8, 22050), DSBSIZE_MAX + 1, DSERR_BADFORMAT},
      {"rate 100", Format(1, 16, 100), 4096, DS_OK},
      {"rate 100000", Format(2, 16, 100000), 4096, DS_OK},
      {"minimum size", Format(2, 16, 22050), 4, DS_OK},
      {"8-bit stereo", Format(2, 8, 11025), 4096, DS_OK},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE names the case in any failure message, because all cases share one EXPECT.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TryCreate(&c.format, c.bytes, 0), c.expected);
  }
  const WAVEFORMATEX stereo = Format(2, 16, 22050);
  EXPECT_EQ(TryCreate(&stereo, 4096, DSBCAPS_CTRL3D), DS_OK) << "stereo 3-D buffers are mixed to mono";
  // A missing format is an invalid argument, not a bad format.
  EXPECT_EQ(TryCreate(nullptr, 4096, 0), DSERR_INVALIDPARAM);
}

TEST_F(Creation, MalformedFormatsAreInvalidArgumentsForBuffersAndThePrimary) {
  IDirectSoundBuffer* primary = MakePrimary();
  ASSERT_NE(primary, nullptr);
  // Copies a format and applies one change, so each malformed case differs from a valid stereo
  // format in a single field.
  auto with = [](WAVEFORMATEX f, auto change) {
    change(f);
    return f;
  };
  const WAVEFORMATEX good = Format(2, 16, 22050);
  const struct {
    const char* name;
    WAVEFORMATEX format;
  } cases[] = {
      {"no channels", Format(0, 16, 22050)},
      {"no bits", Format(1, 0, 22050)},
      {"12 bits", Format(1, 12, 22050)},
      {"rate 0", with(good, [](WAVEFORMATEX& f) { f.nSamplesPerSec = 0; })},
      {"block align of one channel", with(good, [](WAVEFORMATEX& f) { f.nBlockAlign = 2; })},
      {"block align too large", with(good, [](WAVEFORMATEX& f) { f.nBlockAlign = 8; })},
      {"no bytes per second", with(good, [](WAVEFORMATEX& f) { f.nAvgBytesPerSec = 0; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero or contradictory fields give E_INVALIDARG, unlike well-formed but unsupported formats.
    // For stereo 16-bit the block must be 4 bytes, so 2 and 8 both fail. The primary's SetFormat
    // applies the same check.
    EXPECT_EQ(TryCreate(&c.format, 4096, 0), E_INVALIDARG);
    EXPECT_EQ(primary->SetFormat(&c.format), E_INVALIDARG);
  }
  // Bytes per second that disagree with the rate are only a hint.
  const WAVEFORMATEX loose = with(good, [](WAVEFORMATEX& f) { f.nAvgBytesPerSec = 1; });
  EXPECT_EQ(TryCreate(&loose, 4096, 0), DS_OK);
  EXPECT_EQ(primary->SetFormat(&loose), DS_OK);
}

TEST_F(Creation, ASizeIsRoundedUpToWholeBlocks) {
  struct Case {
    int channels, bits;
    DWORD asked, expected;
  };
  // Sizes round up to whole blocks. Stereo 16-bit blocks are 4 bytes, so 44101 and 44103 become
  // 44104. Mono 16-bit 5 becomes 6. 8-bit mono needs no rounding, and 8-bit stereo 7 becomes 8.
  const Case cases[] = {
      {2, 16, 44101, 44104}, {2, 16, 44103, 44104}, {2, 16, 44104, 44104},
      {1, 16, 5, 6},         {1, 8, 44101, 44101},  {2, 8, 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    IDirectSoundBuffer* buffer = Make(c.channels, c.bits, 22050, c.asked);
    ASSERT_NE(buffer, nullptr);
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    // The entire-buffer lock reports the rounded size as a single part.
    ASSERT_EQ(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(bytes1, c.expected);
    EXPECT_EQ(bytes2, 0u);
    // The added bytes are silence like the rest.
    EXPECT_EQ(static_cast<uint8_t*>(part1)[bytes1 - 1], c.bits == 8 ? 0x80 : 0x00);
    // The buffer stays in buffers_, so TearDown releases it.
    buffer->Unlock(part1, bytes1, part2, bytes2);
  }
}

TEST_F(Creation, ChecksTheDescription) {
  WAVEFORMATEX format = Format(1, 16, 22050);
  DSBUFFERDESC desc{};
  // A size one byte short of the current description is refused.
  desc.dwSize = sizeof(desc) - 1;
  desc.dwBufferBytes = 4096;
  desc.lpwfxFormat = &format;
  // A non-null starting value shows that a failed call clears the out pointer.
  IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(ds_->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, nullptr, nullptr), DSERR_INVALIDPARAM);

  // The older, shorter description is accepted.
  desc.dwSize = sizeof(DSBUFFERDESC1);
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  // Recorded by hand because this call does not go through TryCreate.
  buffers_.push_back(buffer);

  // A primary buffer has neither a size nor a format of its own.
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  // The size and format left in desc from above make this primary request invalid.
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
  // Levels 0 and 5 are refused, while the fixture's DSSCL_PRIORITY is accepted.
  EXPECT_EQ(ds_->SetCooperativeLevel(nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds_->SetCooperativeLevel(nullptr, 5), DSERR_INVALIDPARAM);
}

TEST_F(Creation, ThePrimaryBufferRecordsItsFormatAndPlayState) {
  IDirectSoundBuffer* primary = MakePrimary();
  ASSERT_NE(primary, nullptr);

  const WAVEFORMATEX stereo = Format(2, 16, 22050);
  const WAVEFORMATEX wide = Format(2, 24, 22050);
  EXPECT_EQ(primary->SetFormat(&stereo), DS_OK);
  // 24 bits is well-formed but unsupported, so the primary reports DSERR_BADFORMAT rather than
  // E_INVALIDARG.
  EXPECT_EQ(primary->SetFormat(&wide), DSERR_BADFORMAT);
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(primary), DWORD{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING});
  // The primary was made without DSBCAPS_CTRLVOLUME, so volume control is unavailable.
  EXPECT_EQ(primary->SetVolume(0), DSERR_CONTROLUNAVAIL);
  // Playing the primary adds no sound of its own: with no secondary playing, the mix is silent.
  for (float s : Pump(8)) ASSERT_EQ(s, 0.0f);

  // Only the primary buffer's format can be set.
  IDirectSoundBuffer* secondary = Make(2, 16, 22050, 4096);
  EXPECT_EQ(secondary->SetFormat(&stereo), DSERR_INVALIDCALL);
}

// Uses no fixture, so this test holds every reference itself and can watch the device close.
TEST(DeviceLifetime, TheDeviceClosesWithTheLastReference) {
  UseDummyDriverUnlessSet();
  // Requires that no earlier test left the device open.
  ASSERT_FALSE(IsDeviceOpenForTest());
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  EXPECT_TRUE(IsDeviceOpenForTest());
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);

  WAVEFORMATEX format = Format(1, 16, 22050);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DSBCAPS_CTRL3D;
  desc.dwBufferBytes = 4096;
  desc.lpwfxFormat = &format;
  desc.guid3DAlgorithm = DS3DALG_NO_VIRTUALIZATION;
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  IDirectSound3DBuffer* spatial = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&spatial)), S_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  // Both interfaces share one count.
  EXPECT_EQ(buffer->AddRef(), 3u);
  EXPECT_EQ(buffer->Release(), 2u);

  // The sound library may release the device before its buffers.
  EXPECT_EQ(ds->Release(), 0u);
  // The DirectSound object's count reaches 0, yet the device stays open while any buffer still
  // holds a reference.
  EXPECT_TRUE(IsDeviceOpenForTest());
  EXPECT_EQ(buffer->Release(), 1u);
  EXPECT_TRUE(IsDeviceOpenForTest());
  DWORD status = 0;
  // A buffer that outlives its DirectSound object still answers calls.
  EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(spatial->Release(), 0u);
  // The last reference to the last buffer closes the device.
  EXPECT_FALSE(IsDeviceOpenForTest());

  // And it opens again for a new object.
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  EXPECT_TRUE(IsDeviceOpenForTest());
  ds->Release();
  // A lone DirectSound object closes the device as soon as it is released.
  EXPECT_FALSE(IsDeviceOpenForTest());
}

// Sets an environment variable for one scope and restores the old value.
class ScopedEnv {
 public:
  // The old value is copied because a later setenv may overwrite the storage that getenv returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  // Runs even when an ASSERT leaves the test early, so the variable is always restored.
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Stored as given, not copied, so the name must outlive the object, as the string literals used
  // here do.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(Drivers, NoDriverMeansNoDirectSound) {
  ASSERT_FALSE(IsDeviceOpenForTest());
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
  // A driver that cannot be opened is reported as DSERR_NODRIVER, and the out pointer is cleared.
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  EXPECT_FALSE(IsDeviceOpenForTest());
}

TEST(Drivers, TheDiskDriverWritesTheMix) {
  ASSERT_FALSE(IsDeviceOpenForTest());
  // The process id keeps parallel runs from sharing one file, and any leftover file is removed
  // first.
  const std::string path = testing::TempDir() + "korvash_dsound_disk_" + std::to_string(getpid()) + ".raw";
  std::remove(path.c_str());
  {
    // Both variables must be set before DirectSoundCreate opens the device. They are restored when
    // this block ends.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);

    // A 441 Hz square wave at half level, looping.
    std::vector<int> samples;
    for (int i = 0; i < 100; ++i) samples.push_back(i < 50 ? 16384 : -16384);
    const std::vector<uint8_t> bytes = Pcm16(samples);
    WAVEFORMATEX format = Format(1, 16, 44100);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    // DSBCAPS_CTRLVOLUME is requested, but the volume is never set, so the mix should keep the
    // buffer's 0.5 level.
    desc.dwFlags = DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = static_cast<DWORD>(bytes.size());
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    Write(buffer, 0, bytes);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    // Wait (bounded) until a few callbacks have been written since Play: on
    // a busy machine the device may already have written silence before.
    struct stat atPlay {};
    stat(path.c_str(), &atPlay);
    // Eight callbacks of stereo float frames beyond the size at Play: with 512 frames per
    // callback, that is 8 × 512 × 2 × 4 = 32768 bytes.
    const off_t wanted = atPlay.st_size + 8 * platform::audio::kCallbackFrames * 2 * sizeof(float);
    // At most 1000 waits of 10 ms, about 10 s. If the file never grows enough, the test reads
    // whatever is there.
    for (int i = 0; i < 1000; ++i) {
      struct stat st {};
      if (stat(path.c_str(), &st) == 0 && st.st_size >= wanted) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    buffer->Release();
    // Releasing the last references closes the device before the file is read back.
    ds->Release();
    EXPECT_FALSE(IsDeviceOpenForTest());
  }

  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<float> written;
  float chunk[1024];
  // Reads the file as 32-bit floats, 1024 at a time, until fread returns none.
  for (size_t n; (n = std::fread(chunk, sizeof(float), 1024, f)) > 0;) written.insert(written.end(), chunk, chunk + n);
  const size_t got = written.size();
  std::fclose(f);
  std::remove(path.c_str());
  ASSERT_GT(got, 0u);
  float peak = 0.0f;
  for (size_t i = 0; i < got; ++i) peak = std::fmax(peak, std::fabs(written[i]));
  // The largest magnitude should be the square wave's 0.5, so one buffer at its default volume is
  // passed through neither scaled nor clipped.
  EXPECT_NEAR(peak, 0.5f, 1e-3f);
}

}  // namespace
}  // namespace dsound_test
