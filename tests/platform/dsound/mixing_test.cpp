// Sample conversion, resampling, volume and pan gains and focus muting of the offline mixer.
#include <cmath>
#include <cstring>

#include "platform/win32/internal/focus_listeners.h"
#include "tests/platform/dsound/dsound_fixture.h"

namespace dsound_test {
namespace {

using Mixing = DirectSoundTest;

struct ConversionCase {
  const char* name;
  int channels;
  int bits;
  std::vector<uint8_t> frame;
  float left;
  float right;
};

// Unsigned 8-bit samples convert as (byte - 128) / 128, so 0xC0 gives 64 / 128 = 0.5 and 0x00
// gives -1. Signed 16-bit samples convert as value / 32768, so 8192 gives 0.25.
TEST_F(Mixing, ConvertsUnsigned8BitAndSigned16BitSamples) {
  const ConversionCase cases[] = {
      {"8-bit mid is silence", 1, 8, {0x80}, 0.0f, 0.0f},
      {"8-bit top", 1, 8, {0xFF}, 127 / 128.0f, 127 / 128.0f},
      {"8-bit bottom", 1, 8, {0x00}, -1.0f, -1.0f},
      {"8-bit stereo", 2, 8, {0xC0, 0x40}, 0.5f, -0.5f},
      {"16-bit positive", 1, 16, Pcm16({16384}), 0.5f, 0.5f},
      {"16-bit negative", 1, 16, Pcm16({-32768}), -1.0f, -1.0f},
      {"16-bit stereo", 2, 16, Pcm16({8192, -16384}), 0.25f, -0.5f},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Four identical frames, so the blocks are at least 4 bytes.
    std::vector<uint8_t> data;
    for (int i = 0; i < 4; ++i) data.insert(data.end(), c.frame.begin(), c.frame.end());
    IDirectSoundBuffer* b = MakeWith(c.channels, c.bits, 44100, data);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The buffer runs at the device rate, so out[0] and out[1] are the left and right outputs of
    // buffer frame 0 with no resampling.
    std::vector<float> out = Pump(2);
    EXPECT_FLOAT_EQ(out[0], c.left);
    EXPECT_FLOAT_EQ(out[1], c.right);
    // Four frames were queued but only two were pumped, so without Stop the rest of this buffer
    // would be mixed into the next case's output.
    ASSERT_EQ(b->Stop(), DS_OK);
  }
}

TEST_F(Mixing, NewBuffersHoldSilence) {
  for (int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    IDirectSoundBuffer* b = Make(1, bits, 44100, 64);
    void* p1 = nullptr;
    DWORD n1 = 0;
    ASSERT_EQ(b->Lock(0, 64, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    // Silence is the midpoint of each format: 0x80 for unsigned 8-bit data and 0 for signed 16-bit
    // data.
    const uint8_t expected = bits == 8 ? 0x80 : 0x00;
    for (DWORD i = 0; i < n1; ++i) ASSERT_EQ(static_cast<uint8_t*>(p1)[i], expected) << i;
    ASSERT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // 64 bytes of 16-bit mono are 32 frames, so all 16 pumped frames lie inside the buffer and
    // must be exactly zero.
    for (float s : Pump(16)) ASSERT_EQ(s, 0.0f);
  }
}

TEST_F(Mixing, ResamplesLinearlyToTheDeviceRate) {
  struct Case {
    int rate;
    int devicePerBufferFrame;
  };
  // devicePerBufferFrame is the device rate over the buffer rate: 44100 / 22050 = 2 and 44100 /
  // 11025 = 4.
  for (Case c : {Case{22050, 2}, Case{11025, 4}}) {
    SCOPED_TRACE(c.rate);
    const std::vector<int> samples = {0, 4000, -4000, 8000, 0, 0};
    IDirectSoundBuffer* b = MakeWith(1, 16, c.rate, Pcm16(samples));
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<float> out = Pump(4 * c.devicePerBufferFrame);
    for (int i = 0; i < 4 * c.devicePerBufferFrame; ++i) {
      // Output frame i lies between source frames k and k + 1 at fraction t. At 22050 Hz, i = 3
      // gives k = 1, t = 0.5 and (4000 - 8000 * 0.5) / 32768 = 0. The trailing zeros keep
      // samples[k + 1] in range.
      const int k = i / c.devicePerBufferFrame;
      const float t = static_cast<float>(i % c.devicePerBufferFrame) / c.devicePerBufferFrame;
      const float expected = (samples[k] + (samples[k + 1] - samples[k]) * t) / 32768.0f;
      ASSERT_NEAR(out[2 * i], expected, 1e-6f) << i;
      ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
    }
    // The play cursor counts bytes, so four 16-bit mono frames advance it by 8 at either rate.
    EXPECT_EQ(PlayCursor(b), 8u);  // four buffer frames played
    ASSERT_EQ(b->Stop(), DS_OK);
  }
}

TEST_F(Mixing, VolumeIsHundredthsOfADecibel) {
  struct Case {
    LONG volume;
    float gain;
  };
  // Gain is 10^(volume / 2000), so -1000 gives about 0.316 and -6000 gives 0.001. At -10000 the
  // gain must be exactly 0, not 10^-5.
  const Case cases[] = {
      {0, 1.0f}, {-1000, static_cast<float>(std::pow(10.0, -0.5))}, {-2000, 0.1f}, {-6000, 0.001f}, {-10000, 0.0f}};
  IDirectSoundBuffer* b = MakeWith(1, 16, 44100, Pcm16(std::vector<int>(64, 16384)), DSBCAPS_CTRLVOLUME);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    std::vector<float> out = Pump(1);
    EXPECT_NEAR(out[0], 0.5f * c.gain, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f * c.gain, 1e-6f);
  }
  // Accepted volumes run from -10000 to 0, and one step past either end is refused.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
}

TEST_F(Mixing, PanAttenuatesTheOppositeChannel) {
  struct Case {
    LONG pan;
    float left;
    float right;
  };
  const float minus10dB = static_cast<float>(std::pow(10.0, -0.5));
  // Positive pan attenuates the left channel and negative pan the right, using the same decibel
  // rule as volume. The other channel keeps full gain, and ±10000 mutes the attenuated side.
  const Case cases[] = {{0, 1.0f, 1.0f},     {1000, minus10dB, 1.0f}, {-1000, 1.0f, minus10dB},
                        {-2000, 1.0f, 0.1f}, {10000, 0.0f, 1.0f},     {-10000, 1.0f, 0.0f}};
  IDirectSoundBuffer* b =
      MakeWith(1, 16, 44100, Pcm16(std::vector<int>(64, 16384)), DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    std::vector<float> out = Pump(1);
    EXPECT_NEAR(out[0], 0.5f * c.left, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f * c.right, 1e-6f);
  }
  // Volume and pan multiply.
  ASSERT_EQ(b->SetPan(-2000), DS_OK);
  ASSERT_EQ(b->SetVolume(-2000), DS_OK);
  std::vector<float> out = Pump(1);
  // Pan -2000 gives left 1 and right 0.1, and volume -2000 scales both by 0.1. That yields left
  // 0.5 * 0.1 = 0.05 and right 0.5 * 0.1 * 0.1 = 0.005.
  EXPECT_NEAR(out[0], 0.05f, 1e-6f);
  EXPECT_NEAR(out[1], 0.005f, 1e-6f);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
}

TEST_F(Mixing, VolumeAndPanNeedTheirControls) {
  const std::vector<uint8_t> level = Pcm16(std::vector<int>(64, 16384));
  // DSBCAPS_CTRL3D alone grants neither volume nor pan control.
  IDirectSoundBuffer* plain = MakeWith(1, 16, 44100, level, DSBCAPS_CTRL3D);
  EXPECT_EQ(plain->SetVolume(-1000), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(-1000), DSERR_CONTROLUNAVAIL);
  IDirectSoundBuffer* volumeOnly = MakeWith(1, 16, 44100, level, DSBCAPS_CTRLVOLUME);
  EXPECT_EQ(volumeOnly->SetPan(-1000), DSERR_CONTROLUNAVAIL);
  // The refused calls changed nothing: the 3-D buffer at the listener plays at full level.
  ASSERT_EQ(plain->Play(0, 0, 0), DS_OK);
  std::vector<float> out = Pump(1);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.5f);
}

TEST_F(Mixing, VoicesAddUpAndTheSumIsClamped) {
  IDirectSoundBuffer* a = MakeWith(1, 16, 44100, Pcm16(std::vector<int>(8, 16384)));
  IDirectSoundBuffer* b = MakeWith(1, 16, 44100, Pcm16(std::vector<int>(8, 8192)));
  IDirectSoundBuffer* c = MakeWith(1, 16, 44100, Pcm16(std::vector<int>(8, 16384)));
  ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Voices add without scaling: 0.5 + 0.25 = 0.75.
  EXPECT_FLOAT_EQ(Pump(1)[0], 0.75f);
  ASSERT_EQ(c->Play(0, 0, 0), DS_OK);
  // With a third voice the sum is 1.25, which is clamped to full scale.
  EXPECT_FLOAT_EQ(Pump(1)[0], 1.0f);
}

TEST_F(Mixing, WithoutFocusTheOutputIsSilentAndCursorsRunOn) {
  IDirectSoundBuffer* b = MakeWith(1, 16, 44100, Pcm16(std::vector<int>(100, 16384)));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_FLOAT_EQ(Pump(1)[0], 0.5f) << "the mixer must start focused";

  platform::NotifyFocusChanged(false);
  std::vector<float> out = Pump(40);
  platform::NotifyFocusChanged(true);
  for (float s : out) ASSERT_EQ(s, 0.0f);
  // One frame before focus was lost plus 40 during the loss make 41 frames of 2 bytes, or 82
  // bytes, still short of the 200-byte buffer's end.
  EXPECT_EQ(PlayCursor(b), 82u);
  EXPECT_FLOAT_EQ(Pump(1)[0], 0.5f);
}

TEST_F(Mixing, DuplicatesShareDataButNotTheirPlayState) {
  IDirectSoundBuffer* original = MakeWith(1, 16, 44100, Pcm16({100, 200, 300, 400}));
  IDirectSoundBuffer* copy = nullptr;
  ASSERT_EQ(ds_->DuplicateSoundBuffer(original, &copy), DS_OK);
  ASSERT_NE(copy, nullptr);
  // Once the duplicate is in buffers_, TearDown releases it along with the other buffers.
  buffers_.push_back(copy);

  ASSERT_EQ(original->Play(0, 0, 0), DS_OK);
  Pump(2);
  EXPECT_EQ(Status(copy), 0u);
  EXPECT_EQ(PlayCursor(copy), 0u);

  ASSERT_EQ(original->Stop(), DS_OK);
  // A sample written through the original is heard from the duplicate, so both read the same data.
  Write(original, 0, Pcm16({700}));
  ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
  EXPECT_FLOAT_EQ(Pump(1)[0], 700 / 32768.0f);

  IDirectSoundBuffer* none = nullptr;
  EXPECT_EQ(ds_->DuplicateSoundBuffer(nullptr, &none), DSERR_INVALIDPARAM);
  // On failure the out pointer stays null.
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace dsound_test
